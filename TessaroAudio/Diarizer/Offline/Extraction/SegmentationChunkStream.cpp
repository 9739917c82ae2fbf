/*
 * All handles point at one State guarded by one mutex; every change is made under the lock and
 * then announced with notify_all on the one condition variable that next waits on. finish and
 * terminate end the stream from opposite sides: finish lets queued chunks drain and then yields
 * nullopt or the stored error, while terminate empties the queue and makes yield refuse chunks.
 */
#include "TessaroAudio/Diarizer/Offline/Extraction/SegmentationChunkStream.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace tessaro {

struct SegmentationChunkStream::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<SegmentationChunk> queue;
  bool finished = false;    // no more chunks will come
  bool terminated = false;  // the consumer gave up
  std::exception_ptr error;
};

SegmentationChunkStream::SegmentationChunkStream() : state_(std::make_shared<State>()) {}

SegmentationChunkStream::YieldResult SegmentationChunkStream::yield(SegmentationChunk chunk) const {
  {
    std::lock_guard lock(state_->mutex);
    // A chunk offered after finish is refused as well, so nothing can follow the end.
    if (state_->finished || state_->terminated) return YieldResult::terminated;
    state_->queue.push_back(std::move(chunk));
  }
  // Notifying after the lock is released lets the woken consumer take the mutex at once.
  state_->changed.notify_all();
  return YieldResult::enqueued;
}

void SegmentationChunkStream::finish() const { finish(nullptr); }

void SegmentationChunkStream::finish(std::exception_ptr error) const {
  {
    std::lock_guard lock(state_->mutex);
    // Only the first finish counts; a later error never replaces the first outcome.
    if (state_->finished) return;
    state_->finished = true;
    state_->error = std::move(error);
  }
  state_->changed.notify_all();
}

std::optional<SegmentationChunk> SegmentationChunkStream::next(const platform::CancellationToken& cancellation) const {
  cancellation.throwIfCancelled();
  // The callback notifies under the mutex, so a cancellation cannot slip between the consumer's
  // predicate check and its wait. It captures the shared State, keeping it alive.
  const auto wake = cancellation.onCancel([state = state_] {
    std::lock_guard lock(state->mutex);
    state->changed.notify_all();
  });
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] {
    return !state_->queue.empty() || state_->finished || state_->terminated || cancellation.isCancelled();
  });
  // Cancellation wins over chunks still queued.
  if (cancellation.isCancelled()) throw platform::CancellationError();
  if (!state_->queue.empty()) {
    SegmentationChunk chunk = std::move(state_->queue.front());
    state_->queue.pop_front();
    return chunk;
  }
  if (state_->error) {
    // Cleared on the way out, so the error is rethrown once and the next call returns nullopt.
    std::exception_ptr error = std::exchange(state_->error, nullptr);
    std::rethrow_exception(error);
  }
  return std::nullopt;
}

void SegmentationChunkStream::terminate() const {
  {
    std::lock_guard lock(state_->mutex);
    state_->terminated = true;
    state_->queue.clear();
  }
  state_->changed.notify_all();
}

}  // namespace tessaro
