// The streaming state's reserved storage and its clean-up.

#include "TessaroAudio/Diarizer/Sortformer/SortformerStreamingState.h"

#include <gtest/gtest.h>

using namespace tessaro;

// balancedV2 has cache 188, period 144, queue 188 and chunk 6, with 512-wide embeddings. The cache
// reserves room for cache plus period rows and the queue for queue plus chunk rows, while both
// start empty.
TEST(SortformerStreamingStateTest, FreshStateReservesItsLargestSizes) {
  const SortformerConfig config = SortformerConfig::preset(ModelNames::Sortformer::Variant::balancedV2);
  SortformerStreamingState state(config);
  EXPECT_TRUE(state.spkcache.empty());
  EXPECT_TRUE(state.fifo.empty());
  EXPECT_GE(state.spkcache.capacity(), static_cast<std::size_t>((188 + 144) * 512));
  EXPECT_GE(state.fifo.capacity(), static_cast<std::size_t>((188 + 6) * 512));
  // The silence embedding starts as 512 zeros, not empty.
  EXPECT_EQ(state.meanSilenceEmbedding, std::vector<float>(512, 0.0f));
  EXPECT_FALSE(state.spkcachePreds.has_value());
  EXPECT_FALSE(state.fifoPreds.has_value());
  EXPECT_EQ(state.spkcacheLength, 0);
  EXPECT_EQ(state.fifoLength, 0);
  EXPECT_EQ(state.silenceFrameCount, 0);

  // Filling to the largest sizes never moves the storage.
  const float* cache = state.spkcache.data();
  const float* fifo = state.fifo.data();
  // Resizing within the reserved capacity does not reallocate, so the data pointers stay put.
  state.spkcache.resize(static_cast<std::size_t>((188 + 144) * 512), 1.0f);
  state.fifo.resize(static_cast<std::size_t>((188 + 6) * 512), 1.0f);
  EXPECT_EQ(state.spkcache.data(), cache);
  EXPECT_EQ(state.fifo.data(), fifo);
}

// cleanup() releases the storage as well as clearing it. Capacities drop to zero, the optional
// predictions are reset and the counters go back to zero.
TEST(SortformerStreamingStateTest, CleanupGivesUpEverything) {
  SortformerStreamingState state(SortformerConfig::defaultConfig());
  state.spkcache.assign(1024, 1.0f);
  state.spkcacheLength = 2;
  state.spkcachePreds = std::vector<float>(8, 0.5f);
  state.fifo.assign(512, 2.0f);
  state.fifoLength = 1;
  state.fifoPreds = std::vector<float>(4, 0.5f);
  state.silenceFrameCount = 7;
  state.cleanup();
  EXPECT_TRUE(state.spkcache.empty());
  EXPECT_EQ(state.spkcache.capacity(), 0u);
  EXPECT_TRUE(state.fifo.empty());
  EXPECT_EQ(state.fifo.capacity(), 0u);
  // Empty, not zeros.
  EXPECT_TRUE(state.meanSilenceEmbedding.empty());
  EXPECT_FALSE(state.spkcachePreds.has_value());
  EXPECT_FALSE(state.fifoPreds.has_value());
  EXPECT_EQ(state.spkcacheLength, 0);
  EXPECT_EQ(state.fifoLength, 0);
  EXPECT_EQ(state.silenceFrameCount, 0);
}
