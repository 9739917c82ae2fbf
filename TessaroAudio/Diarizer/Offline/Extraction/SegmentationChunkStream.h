#pragma once
// The hand-over of decoded windows from segmentation to embedding extraction:
// one producer, one consumer, unbounded, ending normally or with an error.
//
// A handle: copies share one stream, so the producer and the consumer each
// hold one. Every operation is thread-safe.

#include "TessaroAudio/Diarizer/Offline/Core/SegmentationChunk.h"
#include "platform/core/Cancellation.h"

#include <exception>
#include <memory>
#include <optional>

namespace tessaro {

class SegmentationChunkStream {
public:
  // What a hand-over did: the chunk waits for the consumer, or the stream
  // has ended (finished, or the consumer gave up) and the chunk was dropped.
  enum class YieldResult { enqueued, terminated };

  SegmentationChunkStream();

  // Producer side.
  YieldResult yield(SegmentationChunk chunk) const;
  // Ends the stream after the chunks already queued; later calls do nothing.
  void finish() const;
  // The same, the consumer receiving `error` after the queued chunks.
  void finish(std::exception_ptr error) const;

  // Consumer side. The next chunk, waiting for one; nullopt once the stream
  // has ended normally. Rethrows the error the stream ended with (once; the
  // next call answers nullopt). Throws platform::CancellationError when
  // `cancellation` fires while waiting or before.
  std::optional<SegmentationChunk> next(const platform::CancellationToken& cancellation = {}) const;
  // The consumer gives up: queued chunks are dropped and later hand-overs
  // answer terminated.
  void terminate() const;

private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tessaro
