#pragma once
// A stream of values with one reader: writing never waits (the buffer has no
// bound, so an unread value costs its own size until it is read), reading
// waits for the next value and can be cancelled. The writer finishes the
// stream normally or with an error; values written after the end are dropped.
//
// The reader ends the stream early by cancelling a read or by dropping the
// stream; either runs the stream's termination handler once (on the reader's
// thread). A stream made by run() owns the thread that produces its values:
// termination requests that thread's stop, and dropping the stream also
// waits for the thread to return, so the producer's current piece of work
// completes before the reader goes on.

#include "platform/core/Cancellation.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace tessaro {

template <typename T>
class AsyncStream {
  struct State;

public:
  // The writing end; copies share one stream and may be used from any thread.
  class Continuation {
  public:
    // Queues the value; false (and the value dropped) once the stream has
    // ended or the reader has gone.
    bool yield(T value) const {
      {
        std::lock_guard lock(state_->mutex);
        if (state_->ended) return false;
        state_->values.push_back(std::move(value));
      }
      state_->changed.notify_all();
      return true;
    }
    void finish() const { finish(nullptr); }
    // The reader sees `error` after the values queued before it.
    void finish(std::exception_ptr error) const {
      {
        std::lock_guard lock(state_->mutex);
        if (state_->ended) return;
        state_->ended = true;
        state_->error = std::move(error);
      }
      state_->changed.notify_all();
    }
    bool isFinished() const {
      std::lock_guard lock(state_->mutex);
      return state_->ended;
    }

  private:
    friend class AsyncStream;
    explicit Continuation(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  // Writes the stream's values; returns (or throws) when done. A return
  // finishes the stream normally, an exception finishes it with that error.
  using Producer = std::function<void(const Continuation& continuation, std::stop_token stop)>;

  // A stream fed by `producer` on a new thread that the stream owns.
  static AsyncStream run(Producer producer) {
    AsyncStream stream(std::make_shared<State>());
    auto stopSource = std::make_shared<std::stop_source>();
    stream.state_->onTermination = [stopSource] { stopSource->request_stop(); };
    stream.producer_ = std::thread([state = stream.state_, stop = stopSource->get_token(),
                                    producer = std::move(producer)] {
      const Continuation continuation(state);
      std::exception_ptr failure;
      try {
        producer(continuation, stop);
      } catch (...) {
        failure = std::current_exception();
      }
      // Handed on after the catch block has ended, and moved: this thread
      // then holds no reference to the exception, so it never destroys it
      // behind the reader's back.
      continuation.finish(std::move(failure));
    });
    return stream;
  }

  // A stream and its writing end, for a writer of the caller's own.
  static std::pair<AsyncStream, Continuation> make(std::function<void()> onTermination = {}) {
    AsyncStream stream(std::make_shared<State>());
    stream.state_->onTermination = std::move(onTermination);
    Continuation continuation(stream.state_);
    return {std::move(stream), std::move(continuation)};
  }

  AsyncStream(AsyncStream&& other) noexcept = default;
  AsyncStream& operator=(AsyncStream&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
      producer_ = std::move(other.producer_);
      owner_ = std::move(other.owner_);
    }
    return *this;
  }

  // Keeps `owner` (the object whose thread writes the stream) alive as long
  // as the stream. When the stream goes, the termination handler runs first
  // and the owner is released after it, so an owner that stops and joins its
  // writer on destruction finds the stop already requested.
  void holdOwner(std::shared_ptr<void> owner) { owner_ = std::move(owner); }
  AsyncStream(const AsyncStream&) = delete;
  AsyncStream& operator=(const AsyncStream&) = delete;
  ~AsyncStream() { close(); }

  // The next value, waiting for one. nullopt once the stream has ended
  // normally and every value was read, and when `cancellation` is cancelled
  // before or while waiting: that ends the stream for good (queued values are
  // dropped, the termination handler runs) and is not an error. Rethrows the
  // stream's error after the values queued before it (once).
  std::optional<T> next(const platform::CancellationToken& cancellation = {}) {
    const auto registration = cancellation.onCancel([state = state_] {
      { std::lock_guard lock(state->mutex); }
      state->changed.notify_all();
    });
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] {
      return !state_->values.empty() || state_->ended || cancellation.isCancelled();
    });
    if (cancellation.isCancelled()) {
      lock.unlock();
      terminate();
      return std::nullopt;
    }
    if (!state_->values.empty()) {
      std::optional<T> value(std::move(state_->values.front()));
      state_->values.pop_front();
      return value;
    }
    if (state_->error) std::rethrow_exception(std::exchange(state_->error, nullptr));
    return std::nullopt;
  }

private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> values;
    bool ended = false;
    bool terminated = false;
    std::exception_ptr error;
    std::function<void()> onTermination;
  };

  explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void terminate() {
    std::function<void()> handler;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->terminated) return;
      state_->terminated = true;
      state_->ended = true;
      state_->values.clear();
      handler = std::move(state_->onTermination);
    }
    state_->changed.notify_all();
    if (handler) handler();
  }

  void close() {
    if (!state_) return;
    terminate();
    if (producer_.joinable()) producer_.join();
    state_.reset();
    owner_.reset();
  }

  std::shared_ptr<State> state_;
  std::thread producer_;
  std::shared_ptr<void> owner_;
};

}  // namespace tessaro
