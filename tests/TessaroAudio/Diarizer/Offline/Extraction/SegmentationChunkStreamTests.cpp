// The window hand-over between segmentation and extraction.

#include "TessaroAudio/Diarizer/Offline/Extraction/SegmentationChunkStream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace tessaro;
using Result = SegmentationChunkStream::YieldResult;

namespace {

// Only the index is set; the stream carries the chunk without looking at its other fields.
SegmentationChunk chunk(int64_t index) {
  SegmentationChunk c;
  c.chunkIndex = index;
  return c;
}

TEST(SegmentationChunkStreamTests, ChunksArriveInOrderUntilTheNormalEnd) {
  const SegmentationChunkStream stream;
  EXPECT_EQ(stream.yield(chunk(0)), Result::enqueued);
  EXPECT_EQ(stream.yield(chunk(1)), Result::enqueued);
  stream.finish();
  // After finish, yield reports terminated and drops the chunk, while chunks queued before the end
  // still come out in order.
  EXPECT_EQ(stream.yield(chunk(2)), Result::terminated);
  EXPECT_EQ(stream.next()->chunkIndex, 0);
  EXPECT_EQ(stream.next()->chunkIndex, 1);
  EXPECT_FALSE(stream.next().has_value());
  // The end is sticky: every later next returns empty.
  EXPECT_FALSE(stream.next().has_value());
}

TEST(SegmentationChunkStreamTests, AnErrorEndReachesTheConsumerAfterTheQueuedChunks) {
  const SegmentationChunkStream stream;
  stream.yield(chunk(0));
  stream.finish(std::make_exception_ptr(std::runtime_error("segmentation broke")));
  stream.finish();  // a second end changes nothing
  EXPECT_EQ(stream.next()->chunkIndex, 0);
  // The stored error is rethrown once, after the queued chunks, and afterwards next only reports
  // the end.
  EXPECT_THROW(stream.next(), std::runtime_error);
  EXPECT_FALSE(stream.next().has_value());
}

TEST(SegmentationChunkStreamTests, AConsumerThatGivesUpTerminatesTheProducer) {
  const SegmentationChunkStream stream;
  stream.yield(chunk(0));
  // Unlike finish, terminate drops the queued chunk 0, so the consumer gets nothing.
  stream.terminate();
  EXPECT_EQ(stream.yield(chunk(1)), Result::terminated);
  EXPECT_FALSE(stream.next().has_value());
}

TEST(SegmentationChunkStreamTests, AWaitingConsumerWakesForChunksAndForCancellation) {
  const SegmentationChunkStream stream;
  // The producer holds a copy of the stream, yet the consumer receives its chunks, so copies share
  // one queue.
  std::thread producer([stream] {
    for (int64_t i = 0; i < 100; ++i) stream.yield(chunk(i));
    stream.finish();
  });
  int64_t expected = 0;
  while (auto next = stream.next()) EXPECT_EQ(next->chunkIndex, expected++);
  producer.join();
  EXPECT_EQ(expected, 100);

  const SegmentationChunkStream idle;
  platform::CancellationSource source;
  std::thread canceller([&] { source.cancel(); });
  // With nothing queued and no end, next blocks until another thread cancels the token, then
  // throws.
  EXPECT_THROW(idle.next(source.token()), platform::CancellationError);
  canceller.join();
}

}  // namespace
