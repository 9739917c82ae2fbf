/*
 * Exercises DiarizerTimelineConfig: the Sortformer preset, the withFrames and withSeconds
 * factories, the setters that turn seconds into whole frames, validate's first-problem message,
 * and the activity functions that turn a probability into the value averaged into a segment. Frame
 * counts are the stored truth; the seconds getters multiply them back by frameDurationSeconds, so
 * a value set in seconds can read back rounded.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tessaro {
namespace {

TEST(DiarizerTimelineConfigTest, PresetsAndFrameInitialiserDefaults) {
  // The preset uses 4 speakers, 0.08 s frames, both thresholds at 0.5, no padding or minimum
  // lengths, unlimited storage, sigmoid activity and stored segments. It equals defaultConfig(4,
  // 0.08).
  const auto sortformer = DiarizerTimelineConfig::sortformerDefault();
  EXPECT_EQ(sortformer.numSpeakers, 4);
  EXPECT_EQ(sortformer.frameDurationSeconds, 0.08f);
  EXPECT_EQ(sortformer.onsetThreshold, 0.5f);
  EXPECT_EQ(sortformer.offsetThreshold, 0.5f);
  EXPECT_EQ(sortformer.onsetPadFrames + sortformer.offsetPadFrames + sortformer.minFramesOn + sortformer.minFramesOff,
            0);
  EXPECT_FALSE(sortformer.maxStoredFrames);
  EXPECT_EQ(sortformer.activityType, DiarizerActivityType::sigmoids);
  EXPECT_TRUE(sortformer.storeSegments);
  EXPECT_EQ(DiarizerTimelineConfig::defaultConfig(4, 0.08f), sortformer);

  // Passing nullopt for the speaker count and frame duration gives 1 speaker and 0.08 s.
  const auto framed =
      DiarizerTimelineConfig::withFrames(std::nullopt, std::nullopt, 0.6f, 0.4f, 1, 2, 3, 4,
                                         DiarizerActivityType::logits, 100, false);
  EXPECT_EQ(framed.numSpeakers, 1);
  EXPECT_EQ(framed.frameDurationSeconds, 0.08f);
  EXPECT_EQ(framed.onsetPadFrames, 1);
  EXPECT_EQ(framed.offsetPadFrames, 2);
  EXPECT_EQ(framed.minFramesOn, 3);
  EXPECT_EQ(framed.minFramesOff, 4);
  EXPECT_EQ(framed.maxStoredFrames, 100);
  EXPECT_FALSE(framed.storeSegments);
}

TEST(DiarizerTimelineConfigTest, SecondsRoundHalfAwayFromZero) {
  struct Case {
    float seconds;
    int64_t frames;
  };
  // With the default 0.08 s frame the ratios are 1.5, 1.25, 0.5, 0, 2.5, −0.5 and 0.375, which
  // round to 2, 1, 1, 0, 3, −1 and 0.
  const Case cases[] = {{0.12f, 2}, {0.1f, 1}, {0.04f, 1}, {0.0f, 0}, {0.2f, 3}, {-0.04f, -1}, {0.03f, 0}};
  for (const auto& c : cases) {
    DiarizerTimelineConfig config;
    config.setOnsetPadSeconds(c.seconds);
    EXPECT_EQ(config.onsetPadFrames, c.frames) << c.seconds;
  }
  DiarizerTimelineConfig config;
  config.setOnsetPadSeconds(0.12f);
  // Setting 0.12 s stores 2 frames, so the getter gives 2 × 0.08 = 0.16 s, not 0.12.
  EXPECT_NEAR(config.onsetPadSeconds(), 0.16f, 1e-6);
  config.setOffsetPadSeconds(0.1f);
  EXPECT_NEAR(config.offsetPadSeconds(), 0.08f, 1e-6);
  // 0.24 / 0.08 = 3 and 0.4 / 0.08 = 5 frames, and 5 × 0.08 reads back as exactly 0.4.
  config.setMinDurationOn(0.24f);
  config.setMinDurationOff(0.4f);
  EXPECT_EQ(config.minFramesOn, 3);
  EXPECT_EQ(config.minFramesOff, 5);
  EXPECT_NEAR(config.minDurationOff(), 0.4f, 1e-6);

  // With 0.1 s frames: 0.3 → 3, 0.1 → 1, 0.29 → 2.9 → 3 and 0.05 → 0.5 → 1.
  const auto seconds = DiarizerTimelineConfig::withSeconds(2, 0.1f, 0.5f, 0.5f, 0.3f, 0.1f, 0.29f, 0.05f);
  EXPECT_EQ(seconds.onsetPadFrames, 3);
  EXPECT_EQ(seconds.offsetPadFrames, 1);
  EXPECT_EQ(seconds.minFramesOn, 3);
  EXPECT_EQ(seconds.minFramesOff, 1);
}

TEST(DiarizerTimelineConfigTest, SecondsWithoutAFrameEquivalentAreRefusedWithoutChange) {
  const float inf = std::numeric_limits<float>::infinity();
  // The refused inputs are a zero frame duration, infinite seconds, NaN seconds, and 1e30 / 1e-10
  // = 1e40 frames, which is far beyond the int64 range. Each throws before writing, so the earlier
  // 7 frames survive.
  const std::pair<float, float> refused[] = {{0.1f, 0.0f}, {inf, 0.08f}, {std::nanf(""), 0.08f}, {1e30f, 1e-10f}};
  for (const auto& [seconds, frame] : refused) {
    DiarizerTimelineConfig config;
    config.frameDurationSeconds = frame;
    config.onsetPadFrames = 7;
    EXPECT_THROW(config.setOnsetPadSeconds(seconds), std::invalid_argument) << seconds << " " << frame;
    EXPECT_EQ(config.onsetPadFrames, 7);
  }
  // withSeconds applies the same refusal, so a zero frame duration fails there too.
  EXPECT_THROW(DiarizerTimelineConfig::withSeconds(1, 0.0f, 0.5f, 0.5f, 0.1f, 0, 0, 0), std::invalid_argument);
}

TEST(DiarizerTimelineConfigTest, ValidateNamesTheFirstUnusableSetting) {
  struct Case {
    void (*change)(DiarizerTimelineConfig&);
    const char* start;
  };
  // Each case breaks one field of an otherwise default config. The listed text must open
  // validate's message.
  const Case cases[] = {
      {[](DiarizerTimelineConfig& c) { c.numSpeakers = 0; }, "numSpeakers must be at least 1"},
      {[](DiarizerTimelineConfig& c) { c.frameDurationSeconds = 0; }, "frameDurationSeconds must be positive"},
      {[](DiarizerTimelineConfig& c) { c.frameDurationSeconds = std::numeric_limits<float>::infinity(); },
       "frameDurationSeconds must be positive"},
      {[](DiarizerTimelineConfig& c) { c.frameDurationSeconds = std::nanf(""); }, "frameDurationSeconds must be"},
      {[](DiarizerTimelineConfig& c) { c.onsetPadFrames = -1; }, "onsetPadFrames must not be negative"},
      {[](DiarizerTimelineConfig& c) { c.minFramesOff = -3; }, "minFramesOff must not be negative"},
      {[](DiarizerTimelineConfig& c) { c.maxStoredFrames = -1; }, "maxStoredFrames must not be negative"},
      {[](DiarizerTimelineConfig& c) { c.offsetPadFrames = std::numeric_limits<int64_t>::max(); },
       "offsetPadFrames must be at most 2^56"},
  };
  // An untouched default config has nothing to report.
  EXPECT_FALSE(DiarizerTimelineConfig().validate());
  for (const auto& c : cases) {
    DiarizerTimelineConfig config;
    c.change(config);
    const auto problem = config.validate();
    ASSERT_TRUE(problem) << c.start;
    // rfind at position 0 returning 0 means the message starts with the expected text.
    EXPECT_EQ(problem->rfind(c.start, 0), 0u) << *problem;
  }
}

TEST(DiarizerTimelineConfigTest, ActivityEvaluationFunctions) {
  const auto logits = evaluationFunction(DiarizerActivityType::logits);
  const auto sigmoids = evaluationFunction(DiarizerActivityType::sigmoids);
  // Log-odds of 0.5 is exactly 0. The values at 0 and 1 are finite and are not negatives of each
  // other, and NaN passes through as NaN.
  EXPECT_EQ(logits(0.5f), 0.0f);
  EXPECT_NEAR(logits(0.0f), -13.8155f, 1e-3);
  EXPECT_NEAR(logits(1.0f), 13.802f, 1e-3);
  EXPECT_NE(-logits(0.0f), logits(1.0f));  // the float bounds are not symmetric
  EXPECT_TRUE(std::isnan(logits(std::nanf(""))));
  // Sigmoid activity returns the probability unchanged.
  EXPECT_EQ(sigmoids(0.37f), 0.37f);
  EXPECT_EQ(logits(0.8f), evaluateActivity(DiarizerActivityType::logits, 0.8f));
}

}  // namespace
}  // namespace tessaro
