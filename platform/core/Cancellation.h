#pragma once
// Cooperative cancellation: a source cancels, tokens observe. A token can be
// polled, waited on, or asked to run a callback at the moment of cancellation
// (how a blocking transfer is woken up from another thread).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace platform {

// Thrown by operations that notice cancellation before they start their work.
class CancellationError : public std::runtime_error {
public:
  CancellationError() : std::runtime_error("The operation was cancelled.") {}
};

class CancellationToken {
public:
  struct State;

  // Unregisters its callback on destruction; if the callback is running on
  // another thread at that moment, waits for it to return.
  class Registration {
  public:
    Registration() = default;
    Registration(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    Registration(Registration&& other) noexcept { *this = std::move(other); }
    Registration& operator=(Registration&& other) noexcept;
    ~Registration() { reset(); }
    void reset();

  private:
    std::shared_ptr<State> state_;
    std::uint64_t id_ = 0;
  };

  // A token that is never cancelled.
  CancellationToken() = default;

  bool isCancelled() const;
  // Throws CancellationError when cancelled.
  void throwIfCancelled() const;

  // Runs `callback` once when the token is cancelled, on the cancelling thread,
  // or at once on this thread when it already is. The callback must not
  // register or unregister callbacks on the same token.
  [[nodiscard]] Registration onCancel(std::function<void()> callback) const;

  // Blocks for up to `duration`; returns true as soon as the token is
  // cancelled, false when the time ran out first.
  bool waitFor(std::chrono::nanoseconds duration) const;

private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class CancellationSource {
public:
  CancellationSource();
  // A source that is also cancelled when `parent` is.
  explicit CancellationSource(const CancellationToken& parent);
  CancellationSource(const CancellationSource&) = delete;
  CancellationSource& operator=(const CancellationSource&) = delete;

  // Thread-safe; cancelling twice does nothing the second time.
  void cancel();
  bool isCancelled() const;
  CancellationToken token() const { return CancellationToken(state_); }

private:
  std::shared_ptr<CancellationToken::State> state_;
  CancellationToken::Registration parentLink_;
};

}  // namespace platform
