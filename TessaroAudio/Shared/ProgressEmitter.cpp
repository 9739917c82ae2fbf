/*
 * Keeps at most one open progress session behind the mutex. ensureSession opens one and seeds it
 * with 0.0, report forwards clamped values, and finishSession or failSession ends it and clears
 * session_ so the next ensureSession starts afresh. Calls made without an open session do nothing.
 */
#include "TessaroAudio/Shared/ProgressEmitter.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

ProgressStream ProgressEmitter::ensureSession() {
  std::lock_guard lock(mutex_);
  if (session_) return session_->stream;
  auto [stream, continuation] = ProgressContinuation::make();
  session_.emplace(Session{stream, continuation});
  // Yielded while the lock is held, so 0.0 is queued before any report can reach this session.
  continuation.yield(0.0);
  return stream;
}

void ProgressEmitter::report(double progress) {
  std::lock_guard lock(mutex_);
  if (!session_) return;
  // NaN carries no position: report it as no progress rather than pass it on.
  const double value = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
  session_->continuation.yield(value);
}

void ProgressEmitter::finishSession() {
  std::lock_guard lock(mutex_);
  if (!session_) return;
  session_->continuation.yield(1.0);
  session_->continuation.finish();
  session_.reset();
}

void ProgressEmitter::failSession(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  if (!session_) return;
  session_->continuation.finish(std::move(error));
  session_.reset();
}

}  // namespace tessaro
