// The chunk queue: overlapping chunks, ready counts and compaction.

#include "TessaroAudio/Diarizer/LS-EEND/StreamingChunkQueue.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tessaro;

TEST(StreamingChunkQueueTest, ChunksOverlapByTheirContext) {
  // Chunks of 3 frames, 2 left and 1 right context frame, 2 floats per frame.
  StreamingChunkQueue queue(3, 2, 1, 2);
  EXPECT_EQ(queue.contextFloats, 6);
  EXPECT_EQ(queue.chunkFloats, 6);
  EXPECT_EQ(queue.paddedChunkFloats, 12);
  EXPECT_EQ(queue.unreadFloats(), 4);  // the left context's zeros
  EXPECT_EQ(queue.readyChunks(), 0);   // not negative
  EXPECT_FALSE(queue.popNextChunk().has_value());

  std::vector<float> values(20);
  std::iota(values.begin(), values.end(), 1.0f);
  queue.append(values);
  EXPECT_EQ(queue.readyChunks(), 3);
  const auto first = queue.popNextChunk();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::vector<float>(first->begin(), first->end()),
            (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const auto second = queue.popNextChunk();
  // The second starts chunkFloats later: contextFloats shared.
  EXPECT_EQ(std::vector<float>(second->begin(), second->end()),
            (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  const auto rest = queue.popAllChunks();
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(rest->size(), 12u);
  EXPECT_EQ(queue.unreadFloats(), 6);
  EXPECT_FALSE(queue.popAllChunks().has_value());

  // An append past the capacity drops the consumed floats first.
  queue.append(0.5f, 40);
  EXPECT_EQ(queue.head, 0);
  EXPECT_EQ(queue.unreadFloats(), 46);

  queue.reset();
  EXPECT_EQ(queue.buffer, std::vector<float>(4, 0.0f));
  EXPECT_EQ(queue.head, 0);
}
