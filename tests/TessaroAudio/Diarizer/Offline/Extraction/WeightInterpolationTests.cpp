// Linear, half-sample-centred resampling of frame masks.

#include "TessaroAudio/Diarizer/Offline/Extraction/WeightInterpolation.h"

#include <gtest/gtest.h>

using tessaro::WeightInterpolation::InterpolationCoefficients;

TEST(WeightInterpolationTests, DownsamplingAveragesNeighboursAtHalfSampleCentres) {
  // Going from 4 to 2 samples, output j sits at input position (j + 0.5) · 2 − 0.5, giving 0.5 and
  // 2.5; each lies halfway between indices 0/1 and 2/3, so (1 + 3) / 2 = 2 and (10 + 20) / 2 = 15;
  // maxIndex is the highest input index read.
  const InterpolationCoefficients four(4, 2);
  EXPECT_EQ(four.lowerIndices, (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(four.upperIndices, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(four.lowerWeights, (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(four.maxIndex, 3);
  EXPECT_EQ(four.interpolate(std::vector<float>{1, 3, 10, 20}), (std::vector<float>{2, 15}));
}

TEST(WeightInterpolationTests, EqualLengthsReproduceTheInputAndEdgesClamp) {
  const std::vector<float> mask{0, 1, 1, 0.5f, 0, 0.25f, 1};
  EXPECT_EQ(InterpolationCoefficients(7, 7).interpolate(mask), mask);
  // Upsampling 2 → 4: positions -0.25, 0.25, 0.75, 1.25 clamp to 0 … 1.
  EXPECT_EQ(InterpolationCoefficients(2, 4).interpolate(std::vector<float>{0, 4}), (std::vector<float>{0, 1, 3, 4}));
  // With one input every position clamps to index 0.
  EXPECT_EQ(InterpolationCoefficients(1, 3).interpolate(std::vector<float>{2}), (std::vector<float>{2, 2, 2}));
}

TEST(WeightInterpolationTests, InputsThatDoNotReachTheLastIndexGiveNothing) {
  const InterpolationCoefficients coefficients(589, 100);
  EXPECT_TRUE(coefficients.interpolate({}).empty());
  // 300 values stop short of maxIndex, so the result is empty rather than partial.
  EXPECT_TRUE(coefficients.interpolate(std::vector<float>(300, 1.0f)).empty());
  // A constant mask stays constant after resampling.
  EXPECT_EQ(coefficients.interpolate(std::vector<float>(589, 1.0f)), std::vector<float>(100, 1.0f));
}
