// The streaming Unified window planner on the 2080 ms shape (70 + 13 + 13
// frames): when the first window is ready, how ends step and starts trail,
// and what a final call plans.

#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedStreamingWindower.h"

#include <gtest/gtest.h>

using namespace tessaro;
using Plan = UnifiedStreamingWindower::Plan;

namespace {

UnifiedStreamingWindower fresh() { return UnifiedStreamingWindower{UnifiedConfig{}, 0, 0, false}; }

TEST(UnifiedStreamingWindowerTest, TheFirstWindowWaitsForItsLookAheadAndTheFinalOneRepeatsItWithout) {
  auto windower = fresh();
  EXPECT_EQ(windower.nextWindow(33279, false), std::nullopt);
  EXPECT_EQ(windower.consumedSamples, 0);
  EXPECT_EQ(windower.nextWindow(33280, false), (Plan{0, 33280, 0, 13}));
  EXPECT_EQ(windower.nextWindow(33280, false), std::nullopt);
  // No new audio: the final call plans the same stretch again so that the
  // held-back look-ahead frames get decoded.
  EXPECT_EQ(windower.nextWindow(33280, true), (Plan{0, 33280, 0, 0}));
  EXPECT_TRUE(windower.finalFlushEmitted);
  EXPECT_EQ(windower.nextWindow(33280, true), std::nullopt);
  EXPECT_EQ(windower.nextWindow(1'000'000, false), std::nullopt);
}

TEST(UnifiedStreamingWindowerTest, EndsStepByOneChunkAndStartsTrailByOneWindow) {
  auto windower = fresh();
  std::vector<Plan> plans;
  while (auto plan = windower.nextWindow(200'000, false)) plans.push_back(*plan);
  ASSERT_EQ(plans.size(), 11u);  // 33280 + 10 × 16640 = 199680
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const std::int64_t end = 33280 + 16640 * static_cast<std::int64_t>(i);
    const std::int64_t start = std::max<std::int64_t>(0, end - 122880);
    EXPECT_EQ(plans[i], (Plan{start, end, start / 1280, 13})) << i;
  }
  EXPECT_EQ(plans[5].startSample, 0);         // ends at 116480
  EXPECT_EQ(plans[6].startSample, 10240);     // ends at 133120
  // The rest of the audio goes in one final window without look-ahead, its
  // start moved up to a whole frame.
  EXPECT_EQ(windower.nextWindow(200'001, true), (Plan{78080, 200001, 61, 0}));
  EXPECT_EQ(windower.nextWindow(200'001, true), std::nullopt);
}

TEST(UnifiedStreamingWindowerTest, AFinalCallOnAWindowEndPlansThatWindowAsTheLast) {
  auto windower = fresh();
  ASSERT_TRUE(windower.nextWindow(49920, false));
  EXPECT_EQ(windower.nextWindow(49920, true), (Plan{0, 49920, 0, 0}));
  EXPECT_EQ(windower.nextWindow(49920, true), std::nullopt);

  // More audio than one chunk: the final call still goes one chunk at a time,
  // with look-ahead, until a window reaches the end.
  auto longer = fresh();
  ASSERT_TRUE(longer.nextWindow(33280, false));
  EXPECT_EQ(longer.nextWindow(70000, true), (Plan{0, 49920, 0, 13}));
  EXPECT_EQ(longer.nextWindow(70000, true), (Plan{0, 66560, 0, 13}));
  EXPECT_EQ(longer.nextWindow(70000, true), (Plan{0, 70000, 0, 0}));
}

TEST(UnifiedStreamingWindowerTest, AFinalCallWithoutAudioPlansNothing) {
  auto windower = fresh();
  EXPECT_EQ(windower.nextWindow(0, true), std::nullopt);
  EXPECT_FALSE(windower.finalFlushEmitted);
  EXPECT_EQ(windower.nextWindow(0, true), std::nullopt);
  // A short stream is flushed whole.
  EXPECT_EQ(windower.nextWindow(5000, true), (Plan{0, 5000, 0, 0}));
}

TEST(UnifiedStreamingWindowerTest, EveryPresetShapeStepsByItsChunk) {
  struct Case {
    std::int64_t chunk, right, firstEnd, step, window;
  };
  for (const Case& c : {Case{13, 13, 33280, 16640, 122880}, Case{7, 7, 17920, 8960, 107520},
                        Case{2, 2, 5120, 2560, 94720}, Case{7, 1, 10240, 8960, 99840}}) {
    UnifiedConfig config;
    config.chunkFrames = c.chunk;
    config.rightFrames = c.right;
    UnifiedStreamingWindower windower{config, 0, 0, false};
    EXPECT_EQ(windower.nextWindow(c.firstEnd - 1, false), std::nullopt);
    EXPECT_EQ(windower.nextWindow(c.firstEnd, false), (Plan{0, c.firstEnd, 0, c.right}));
    std::int64_t end = c.firstEnd;
    while (end < 2 * c.window) {
      end += c.step;
      const auto plan = windower.nextWindow(10'000'000, false);
      ASSERT_TRUE(plan);
      EXPECT_EQ(plan->endSample, end);
      EXPECT_EQ(plan->startSample, std::max<std::int64_t>(0, end - c.window));
    }
  }
}

}  // namespace
