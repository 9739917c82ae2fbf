/*
 * Shares one State between a source and all its tokens. cancel() sets the flag once, wakes waiters
 * and runs the registered callbacks outside the state mutex but inside `running`. A Registration
 * that finds its callback already taken can therefore wait for it to finish. A child source
 * registers its own cancel() on the parent's token.
 */
#include "platform/core/Cancellation.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

struct CancellationToken::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, std::function<void()>> callbacks;
  // Held while cancel() runs the callbacks, so that an unregistering thread can
  // wait for a callback that is already running.
  std::mutex running;

  void cancel() {
    // Swapping the map out under the mutex means each callback runs once, and later registrations
    // see `cancelled` and run at once instead.
    std::map<std::uint64_t, std::function<void()>> toRun;
    std::lock_guard runningLock(running);
    {
      std::lock_guard lock(mutex);
      if (cancelled) return;
      cancelled = true;
      toRun.swap(callbacks);
    }
    changed.notify_all();
    for (auto& [id, callback] : toRun) callback();
  }
};

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = other.id_;
    // Id 0 is never handed out (nextId starts at 1), and the moved-from object's null state makes
    // its reset a no-op.
    other.id_ = 0;
  }
  return *this;
}

void CancellationToken::Registration::reset() {
  if (!state_) return;
  bool wasPending;
  {
    std::lock_guard lock(state_->mutex);
    wasPending = state_->callbacks.erase(id_) > 0;
  }
  // Not pending any more and not erased by us: cancel() took it and may be
  // running it right now.
  if (!wasPending) std::lock_guard wait(state_->running);
  state_.reset();
  id_ = 0;
}

bool CancellationToken::isCancelled() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

void CancellationToken::throwIfCancelled() const {
  if (isCancelled()) throw CancellationError();
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> callback) const {
  if (!state_) return {};
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled) {
      auto id = state_->nextId++;
      state_->callbacks.emplace(id, std::move(callback));
      return Registration(state_, id);
    }
  }
  // Already cancelled: the callback runs now, outside the lock, and the registration returned is
  // empty.
  callback();
  return {};
}

bool CancellationToken::waitFor(std::chrono::nanoseconds duration) const {
  if (!state_) {
    // Nothing can cancel it: a plain wait on a private condition.
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, duration, [] { return false; });
    return false;
  }
  std::unique_lock lock(state_->mutex);
  // The predicate is checked under the mutex, so a cancel between the check and the wait is not
  // missed.
  return state_->changed.wait_for(lock, duration, [this] { return state_->cancelled; });
}

CancellationSource::CancellationSource() : state_(std::make_shared<CancellationToken::State>()) {}

CancellationSource::CancellationSource(const CancellationToken& parent) : CancellationSource() {
  auto state = state_;
  // The callback holds its own reference to the child's state; parentLink_ unregisters it when the
  // child is destroyed.
  parentLink_ = parent.onCancel([state] { state->cancel(); });
}

void CancellationSource::cancel() { state_->cancel(); }

bool CancellationSource::isCancelled() const { return token().isCancelled(); }

}  // namespace platform
