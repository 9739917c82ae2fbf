/*
 * Values pass between the two ends through one shared State. The continuation appends under its
 * mutex and notifies; the stream pops values from the front in order. Once the state has ended,
 * further yields and finishes are ignored.
 */
#include "TessaroAudio/Shared/ProgressStream.h"

#include <utility>

namespace tessaro {

// The unnamed lock argument shows the caller holds state_->mutex. Buffered values drain before the
// end or error is reported, so a failed session still delivers every value yielded before it.
std::optional<double> ProgressStream::take(std::unique_lock<std::mutex>&) {
  if (!state_->values.empty()) {
    const double value = state_->values.front();
    state_->values.pop_front();
    return value;
  }
  if (state_->ended && state_->error) {
    // The error is reported once; later reads see a plain end.
    std::exception_ptr error = std::exchange(state_->error, nullptr);
    std::rethrow_exception(error);
  }
  return std::nullopt;
}

std::optional<double> ProgressStream::next() {
  std::unique_lock lock(state_->mutex);
  // Blocks until a value is queued or the session has ended; nullopt then means a plain end.
  state_->changed.wait(lock, [&] { return !state_->values.empty() || state_->ended; });
  return take(lock);
}

std::optional<double> ProgressStream::tryNext() {
  std::unique_lock lock(state_->mutex);
  return take(lock);
}

// True only for a normal end with nothing left to read; an unread error keeps it false.
bool ProgressStream::isExhausted() const {
  std::lock_guard lock(state_->mutex);
  return state_->ended && state_->values.empty() && !state_->error;
}

std::pair<ProgressStream, ProgressContinuation> ProgressContinuation::make() {
  auto state = std::make_shared<ProgressStream::State>();
  return {ProgressStream(state), ProgressContinuation(state)};
}

void ProgressContinuation::yield(double value) const {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return;
    state_->values.push_back(value);
  }
  state_->changed.notify_all();
}

void ProgressContinuation::finish() const { finish(nullptr); }

void ProgressContinuation::finish(std::exception_ptr error) const {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->ended) return;
    state_->ended = true;
    state_->error = std::move(error);
  }
  state_->changed.notify_all();
}

}  // namespace tessaro
