#include "TessaroAudio/VAD/VadSegmentation.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tessaro;
using vad_segmentation::SampleRange;
using vad_segmentation::detectSpeechSampleRanges;

namespace {

constexpr float threshold = 0.85f;

// `count` windows of `p` appended to `probabilities`.
void add(std::vector<float>& probabilities, std::size_t count, float p) {
  probabilities.insert(probabilities.end(), count, p);
}

std::vector<VadResult> results(const std::vector<float>& probabilities) {
  std::vector<VadResult> out;
  for (float p : probabilities) out.push_back({p, p >= threshold, 0.0, VadState::initial()});
  return out;
}

VadSegmentationConfig unpadded() {
  VadSegmentationConfig config;
  config.speechPadding = 0;
  return config;
}

}  // namespace

TEST(VadSegmentation, SpeechToTheEndIsOneSegmentClampedToTheAudio) {
  const auto segments = vad_segmentation::segmentSpeech(results({0.9f, 0.9f, 0.9f}), 12288,
                                                        VadSegmentationConfig::defaultConfig(), threshold);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].startSample(16000), 0);
  EXPECT_EQ(segments[0].endSample(16000), 12288);
  EXPECT_DOUBLE_EQ(segments[0].endTime, 0.768);
}

TEST(VadSegmentation, SilenceMustLastMinSilenceToEndASegment) {
  // Three quiet windows span 8192 samples from the first: below the 12000 of 0.75 s.
  std::vector<float> three;
  add(three, 5, 0.9f);
  add(three, 3, 0.1f);
  add(three, 5, 0.9f);
  EXPECT_EQ(detectSpeechSampleRanges(three, 13 * 4096, threshold, unpadded()),
            (std::vector<SampleRange>{{0, 13 * 4096}}));

  // A fourth reaches 12288: the segment ends where the pause began.
  std::vector<float> four;
  add(four, 5, 0.9f);
  add(four, 4, 0.1f);
  add(four, 5, 0.9f);
  EXPECT_EQ(detectSpeechSampleRanges(four, 14 * 4096, threshold, unpadded()),
            (std::vector<SampleRange>{{0, 5 * 4096}, {9 * 4096, 14 * 4096}}));
}

TEST(VadSegmentation, ProbabilityBetweenThresholdsNeitherStartsNorPauses) {
  // Silence threshold 0.85 − 0.15 = 0.7; 0.75 lies between.
  EXPECT_TRUE(detectSpeechSampleRanges(std::vector<float>(10, 0.75f), 40960, threshold, unpadded()).empty());

  std::vector<float> probabilities;
  add(probabilities, 2, 0.75f);
  add(probabilities, 1, 0.9f);
  add(probabilities, 6, 0.75f);  // 24576 samples, longer than the minimum silence
  add(probabilities, 1, 0.1f);
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 40960, threshold, unpadded()),
            (std::vector<SampleRange>{{2 * 4096, 40960}}));
}

TEST(VadSegmentation, DropsSegmentsShorterThanMinSpeech) {
  VadSegmentationConfig config = unpadded();
  config.minSpeechDuration = 0.3;  // 4800 samples: more than one window

  std::vector<float> endedByPause;
  add(endedByPause, 1, 0.9f);
  add(endedByPause, 4, 0.1f);
  EXPECT_TRUE(detectSpeechSampleRanges(endedByPause, 5 * 4096, threshold, config).empty());

  // Speech from window 3 to the end of 3 × 4096 + 3000 samples.
  std::vector<float> atTheEnd;
  add(atTheEnd, 3, 0.1f);
  add(atTheEnd, 1, 0.9f);
  EXPECT_TRUE(detectSpeechSampleRanges(atTheEnd, 3 * 4096 + 3000, threshold, config).empty());
}

TEST(VadSegmentation, LongSpeechSplitsAtTheQuietPause) {
  // 20 s of speech with a pause of two windows at 0.2 from window 31.
  std::vector<float> probabilities;
  add(probabilities, 31, 0.9f);
  add(probabilities, 2, 0.2f);
  add(probabilities, 46, 0.9f);
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 320000, threshold, unpadded()),
            (std::vector<SampleRange>{{0, 126976}, {135168, 320000}}));
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 320000, threshold, VadSegmentationConfig::defaultConfig()),
            (std::vector<SampleRange>{{0, 128576}, {133568, 320000}}));
}

TEST(VadSegmentation, LongSpeechWithoutPausesIsCutAtTheWindowThatExceedsTheMaximum) {
  // 30 s without a pause; the maximum is 14 × 16000 − 4096 − 2 × 1600 = 216704 samples.
  const std::vector<float> probabilities(118, 0.9f);
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 480000, threshold, VadSegmentationConfig::defaultConfig()),
            (std::vector<SampleRange>{{0, 218688}, {219584, 439872}, {440768, 480000}}));

  VadSegmentationConfig unlimited = unpadded();
  unlimited.maxSpeechDuration = std::numeric_limits<double>::infinity();
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 480000, threshold, unlimited),
            (std::vector<SampleRange>{{0, 480000}}));
}

TEST(VadSegmentation, FallbackSplitChoosesLongestOrLastPause) {
  // Pauses too loud to qualify (0.5 > 0.3): a long one at windows 3–5 and a short one at window 10.
  std::vector<float> probabilities;
  add(probabilities, 3, 0.9f);
  add(probabilities, 3, 0.5f);
  add(probabilities, 4, 0.9f);
  add(probabilities, 1, 0.5f);
  add(probabilities, 9, 0.9f);
  VadSegmentationConfig config = unpadded();
  config.maxSpeechDuration = 5.0;  // cut once 72704 samples are exceeded, at window 18

  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 20 * 4096, threshold, config),
            (std::vector<SampleRange>{{0, 3 * 4096}, {6 * 4096, 20 * 4096}}));
  config.useMaxPossibleSilenceAtMaxSpeech = false;
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 20 * 4096, threshold, config),
            (std::vector<SampleRange>{{0, 10 * 4096}, {11 * 4096, 20 * 4096}}));
}

TEST(VadSegmentation, QuietStretchCutByASplitKeepsItsLowestProbability) {
  // Maximum 36 964 samples (just over 9 windows). The split at window 10 (0.75,
  // between the thresholds) interrupts a pause begun at window 9 (0.1). The
  // pause that then starts at window 11 (0.5) belongs to the same quiet
  // stretch: its lowest probability is 0.1, so at the next split it qualifies
  // and is chosen over the longer pause at windows 14–15 (0.5).
  std::vector<float> probabilities;
  add(probabilities, 7, 0.9f);
  add(probabilities, 1, 0.5f);   // 7: pause A
  add(probabilities, 1, 0.9f);
  add(probabilities, 1, 0.1f);   // 9: a pause begins
  add(probabilities, 1, 0.75f);  // 10: first split, at A; speech goes on from 8
  add(probabilities, 1, 0.5f);   // 11: pause B
  add(probabilities, 2, 0.9f);
  add(probabilities, 2, 0.5f);   // 14–15: pause C, longer than B
  add(probabilities, 4, 0.9f);   // 18: second split
  VadSegmentationConfig config = unpadded();
  config.maxSpeechDuration = (9.0 * 4096 + 100 + 4096) / 16000;
  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 20 * 4096, threshold, config),
            (std::vector<SampleRange>{{0, 7 * 4096}, {8 * 4096, 11 * 4096}, {12 * 4096, 20 * 4096}}));
}

TEST(VadSegmentation, PaddingSharesNarrowGaps) {
  std::vector<float> probabilities;
  add(probabilities, 5, 0.9f);
  add(probabilities, 3, 0.1f);
  add(probabilities, 5, 0.9f);
  VadSegmentationConfig config;
  config.minSilenceDuration = 0.5;  // three quiet windows end the first segment
  config.speechPadding = 0.5;       // 8000 samples; the gap of 12288 is narrower than two

  EXPECT_EQ(detectSpeechSampleRanges(probabilities, 13 * 4096, threshold, config),
            (std::vector<SampleRange>{{0, 20480 + 6144}, {32768 - 6144, 13 * 4096}}));
}

TEST(VadSegmentation, ExplicitSilenceThresholdMovesTheSpeechThreshold) {
  VadSegmentationConfig config = unpadded();
  config.negativeThreshold = 0.5f;  // speech threshold 0.65
  const auto segments = vad_segmentation::segmentSpeech(results({0.1f, 0.7f, 0.7f}), 3 * 4096, config, threshold);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].startSample(16000), 4096);
  EXPECT_EQ(segments[0].endSample(16000), 3 * 4096);
}

TEST(VadSegmentation, NoResultsOrNoAudioGiveNoSegments) {
  const auto config = VadSegmentationConfig::defaultConfig();
  EXPECT_TRUE(vad_segmentation::segmentSpeech({}, 16000, config, threshold).empty());
  EXPECT_TRUE(vad_segmentation::segmentSpeech(results({0.9f}), 0, config, threshold).empty());
}

TEST(VadSegmentation, EffectiveNegativeThreshold) {
  VadSegmentationConfig config;
  EXPECT_FLOAT_EQ(config.effectiveNegativeThreshold(0.1f), 0.01f);
  EXPECT_FLOAT_EQ(config.effectiveNegativeThreshold(0.85f), 0.7f);
  config.negativeThreshold = 0.4f;
  EXPECT_FLOAT_EQ(config.effectiveNegativeThreshold(0.85f), 0.4f);
}

TEST(VadSegmentation, RejectsConfigurationsOutOfRange) {
  auto bad = [](auto change) {
    VadSegmentationConfig config;
    change(config);
    return config;
  };
  const VadSegmentationConfig cases[] = {
      bad([](auto& c) { c.silenceThresholdForSplit = 1.5f; }),
      bad([](auto& c) { c.minSpeechDuration = -1; }),
      bad([](auto& c) { c.minSilenceDuration = std::numeric_limits<double>::quiet_NaN(); }),
      bad([](auto& c) { c.speechPadding = std::numeric_limits<double>::infinity(); }),
      bad([](auto& c) { c.maxSpeechDuration = 0; }),
      bad([](auto& c) { c.negativeThreshold = -0.1f; }),
      bad([](auto& c) { c.negativeThresholdOffset = -0.1f; }),
      bad([](auto& c) { c.minSilenceAtMaxSpeech = 1e300; }),
  };
  for (const auto& config : cases) {
    EXPECT_TRUE(config.validate().has_value());
    EXPECT_THROW(detectSpeechSampleRanges({0.9f}, 4096, threshold, config), std::invalid_argument);
  }
  EXPECT_FALSE(VadSegmentationConfig::defaultConfig().validate().has_value());
}

TEST(VadSegmentation, SegmentSamplesAreClampedToTheAudio) {
  std::vector<float> samples(100);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(i);
  const auto pieces = vad_segmentation::samplesOfSegments(
      samples, {{10.0 / 16000, 20.0 / 16000}, {90.0 / 16000, 1.0}, {2.0, 3.0}});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 10u);
  EXPECT_EQ(pieces[0].front(), 10.0f);
  EXPECT_EQ(pieces[1].size(), 10u);
  EXPECT_TRUE(pieces[2].empty());
}

TEST(VadTypes, SegmentSampleIndicesTruncate) {
  const VadSegment segment{0.10001, 0.5};
  EXPECT_EQ(segment.startSample(16000), 1600);
  EXPECT_EQ(segment.endSample(16000), 8000);
  EXPECT_EQ(segment.sampleCount(16000), 6400);
  EXPECT_EQ(VadError::modelProcessingFailed("x").what(), std::string("Model processing failed: x"));
  EXPECT_EQ(VadError::notInitialized().what(), std::string("VAD system not initialized"));
  EXPECT_EQ(VadError::modelLoadingFailed().what(), std::string("Failed to load VAD model"));
}
