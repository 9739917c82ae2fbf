#pragma once
// Where the recognition layer runs its blocking work (downloads, model
// loading, recognition): a function that runs a work item on some thread
// other than the caller's. The default starts a detached thread per item.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace tolvane {

using WorkQueue = std::function<void(std::function<void()>)>;

inline void runOnDetachedThread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

// `queue`, or detached threads when it is empty.
inline WorkQueue orDetachedThreads(WorkQueue queue) {
  return queue ? std::move(queue) : WorkQueue(runOnDetachedThread);
}

// Runs `work` on `queue`; its result or exception reaches the future exactly
// once, also when the queue refuses the item.
template <typename T, typename Work>
std::future<T> runQueued(const WorkQueue& queue, Work work) {
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> future = promise->get_future();
  auto item = [promise, work = std::move(work)]() mutable {
    std::exception_ptr failure;
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
      return;
    } catch (...) {
      failure = std::current_exception();
    }
    // Handed on after the catch block has ended, and moved: this thread then
    // holds no reference to the exception, so it never destroys it behind the
    // waiting thread's back.
    promise->set_exception(std::move(failure));
  };
  try {
    queue(std::move(item));
  } catch (...) {
    try {
      promise->set_exception(std::current_exception());
    } catch (const std::future_error&) {
      // The item ran before the queue failed: its outcome stands.
    }
  }
  return future;
}

// A future that is ready with `value`.
template <typename T>
std::future<T> readyFuture(T value) {
  std::promise<T> promise;
  promise.set_value(std::move(value));
  return promise.get_future();
}

inline std::future<void> readyFuture() {
  std::promise<void> promise;
  promise.set_value();
  return promise.get_future();
}

}  // namespace tolvane
