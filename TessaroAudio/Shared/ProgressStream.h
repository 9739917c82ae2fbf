#pragma once
// The reading end of a progress session: values between 0 and 1, buffered
// without limit, ending normally or with an error. Copies share one stream,
// so a reader that starts late still receives every value since the start.
// Any thread may read; writing never waits for the reader.

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaro {

class ProgressStream {
public:
  // The next value, waiting for one; nullopt once the stream has ended
  // normally and every value was read. Rethrows the stream's error after the
  // values queued before it.
  std::optional<double> next();

  // The next value if one is queued or the end has come, without waiting;
  // nullopt when nothing is there yet or the stream ended normally.
  std::optional<double> tryNext();

  // True when the stream has ended and every value was read.
  bool isExhausted() const;

  bool operator==(const ProgressStream& other) const { return state_ == other.state_; }

private:
  friend class ProgressContinuation;
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<double> values;
    bool ended = false;
    std::exception_ptr error;
  };
  explicit ProgressStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::optional<double> take(std::unique_lock<std::mutex>& lock);
  std::shared_ptr<State> state_;
};

// The writing end. Values after the end are dropped.
class ProgressContinuation {
public:
  // A new stream and its writing end.
  static std::pair<ProgressStream, ProgressContinuation> make();

  void yield(double value) const;
  void finish() const;
  void finish(std::exception_ptr error) const;

private:
  explicit ProgressContinuation(std::shared_ptr<ProgressStream::State> state) : state_(std::move(state)) {}
  std::shared_ptr<ProgressStream::State> state_;
};

}  // namespace tessaro
