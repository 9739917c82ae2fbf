/*
 * Checks the recognizer's fixed geometry. Sample counts turn into encoder frames by rounding up,
 * the shortest accepted input is three tenths of a second at any rate, and the derived limits
 * agree with the constants they come from.
 */
#include "TessaroAudio/Shared/ASRConstants.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ASRConstantsTest, EncoderFramesRoundUp) {
  // Each frame is 1280 samples. 240000 / 1280 = 187.5 rounds up to 188, 240640 is exactly 188
  // frames, and one more sample opens frame 189.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {1280, 1}, {1281, 2}, {240000, 188}, {240640, 188}, {240641, 189}};
  for (const auto& [samples, frames] : cases) EXPECT_EQ(ASRConstants::calculateEncoderFrames(samples), frames) << samples;
}

TEST(ASRConstantsTest, MinimumSamplesAreThreeTenthsOfASecond) {
  EXPECT_EQ(ASRConstants::minimumRequiredSamples(16000), 4800);
  EXPECT_EQ(ASRConstants::minimumRequiredSamples(44100), 13230);
  EXPECT_EQ(ASRConstants::minimumRequiredSamples(0), 0);
}

TEST(ASRConstantsTest, GeometryAgrees) {
  // The sample limit is the duration times the rate, truncated to an int.
  EXPECT_EQ(ASRConstants::maxModelSamples, static_cast<int>(ASRConstants::maxDurationSeconds * ASRConstants::sampleRate));
  EXPECT_DOUBLE_EQ(ASRConstants::secondsPerEncoderFrame,
                   static_cast<double>(ASRConstants::samplesPerEncoderFrame) / ASRConstants::sampleRate);
  EXPECT_EQ(ASRConstants::sentencePieceWordBoundary, "\u2581");
}

}  // namespace
}  // namespace tessaro
