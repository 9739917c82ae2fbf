#pragma once
// An unbounded stream of values from writers to readers on any thread:
// writing never waits, reading waits for the next value. The stream ends
// normally or with an error; values written after the end are dropped.
// Copies of either end share one stream, so a reader that starts late still
// receives every value written since the start.

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaro {

template <typename T>
class ValueContinuation;

template <typename T>
class ValueStream {
public:
  // The next value, waiting for one; nullopt once the stream has ended
  // normally and every value was read. Rethrows the stream's error after the
  // values queued before it (once; later reads see a plain end).
  std::optional<T> next() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->values.empty() || state_->ended; });
    return take();
  }

  // The next value if one is queued or the end has come, without waiting;
  // nullopt when nothing is there yet or the stream ended normally.
  std::optional<T> tryNext() {
    std::unique_lock lock(state_->mutex);
    return take();
  }

  // True when the stream has ended and every value was read.
  bool isExhausted() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended && state_->values.empty() && !state_->error;
  }

  bool operator==(const ValueStream& other) const { return state_ == other.state_; }

private:
  friend class ValueContinuation<T>;
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> values;
    bool ended = false;
    std::exception_ptr error;
  };
  explicit ValueStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Called with the state's mutex held.
  std::optional<T> take() {
    if (!state_->values.empty()) {
      std::optional<T> value(std::move(state_->values.front()));
      state_->values.pop_front();
      return value;
    }
    if (state_->ended && state_->error) std::rethrow_exception(std::exchange(state_->error, nullptr));
    return std::nullopt;
  }

  std::shared_ptr<State> state_;
};

// The writing end.
template <typename T>
class ValueContinuation {
public:
  // A new stream and its writing end.
  static std::pair<ValueStream<T>, ValueContinuation> make() {
    auto state = std::make_shared<typename ValueStream<T>::State>();
    return {ValueStream<T>(state), ValueContinuation(state)};
  }

  // Queues the value; false (and the value dropped) once the stream has ended.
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

  bool operator==(const ValueContinuation& other) const { return state_ == other.state_; }

private:
  explicit ValueContinuation(std::shared_ptr<typename ValueStream<T>::State> state) : state_(std::move(state)) {}
  std::shared_ptr<typename ValueStream<T>::State> state_;
};

}  // namespace tessaro
