/*
 * Checks LuxTtsSolver's static helpers against hand-worked numbers: the feature length estimate,
 * the shifted time schedule, the frame-to-token index and the anchored Euler update.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsSolver.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(LuxTtsSolverTest, FeaturesLengthRoundsTheGeneratedFramesUp) {
  struct Case {
    double speed;
    int64_t expected;
  };
  for (const auto& [speed, expected] : std::vector<Case>{{1.0, 500}, {2.0, 400}, {0.9, 523}}) {
    // featuresLength(300, 60, 40, s): 300 / 60 × 40 = 200 generated frames at speed 1, so 500 in
    // all. Speed 2 gives 100, so 400. 200 / 0.9 = 222.2 rounds up to 223, giving 523.
    EXPECT_EQ(LuxTtsSolver::featuresLength(300, 60, 40, speed), expected) << speed;
  }
  // Left to right: 10 / 3 first, so the rounding of the quotient shows.
  EXPECT_EQ(LuxTtsSolver::featuresLength(10, 3, 3, 1.0), 20);
  // A tiny speed stays a large double rather than overflowing an integer.
  EXPECT_GT(LuxTtsSolver::generatedFrames(400, 10, 20, 1e-300), 1e300);
}

TEST(LuxTtsSolverTest, TimeStepsFollowTheShiftedSchedule) {
  const auto shifted = LuxTtsSolver::timeSteps(4, 0.5);
  const std::vector<double> expected = {0.0, 1.0 / 7.0, 1.0 / 3.0, 0.6, 1.0};
  ASSERT_EQ(shifted.size(), expected.size());
  // The expected points equal s·t / (1 + (s − 1)·t) over a uniform grid: with s = 0.5, t = 0.25
  // gives 0.125 / 0.875 = 1/7. A shift of 1 leaves the grid uniform.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shifted[i], expected[i], 1e-15) << i;
  EXPECT_EQ(LuxTtsSolver::timeSteps(4, 1.0), (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
  EXPECT_EQ(LuxTtsSolver::timeSteps(1, 0.5), (std::vector<double>{0.0, 1.0}));
}

TEST(LuxTtsSolverTest, TokensIndexGivesEachTokenAnEqualShareAndThePadTheRest) {
  // Each token gets frames / tokens frames rounded down, here 3. The leftover frames take the pad
  // slot, index 3, one past the last token.
  EXPECT_EQ(LuxTtsSolver::tokensIndex(3, 10), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(LuxTtsSolver::tokensIndex(4, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(LuxTtsSolver::tokensIndex(2, 7), (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
  try {
    LuxTtsSolver::tokensIndex(3, 2);
    FAIL() << "fewer frames than tokens accepted";
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(error.kind(), LuxTtsError::Kind::degenerateDuration);
    EXPECT_EQ(std::string(error.what()), LuxTtsError::degenerateDuration(2, 3).what());
  }
}

TEST(LuxTtsSolverTest, UpdateBlendsTheSameWayAsAPlainEulerStepAndJumpsOnTheLast) {
  const std::vector<double> x = {1.0, -0.5, 0.0};
  const std::vector<double> v = {2.0, 4.0, -3.0};
  // A step adds (t_next − t)·v, but the last step adds (1 − t)·v whatever t_next is, so 1 +
  // (2/3)·2 = 2.333.
  const auto step = LuxTtsSolver::anchorEulerUpdate(x, v, 1.0 / 3.0, 0.6, false);
  const auto last = LuxTtsSolver::anchorEulerUpdate(x, v, 1.0 / 3.0, 0.6, true);
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(step[i], x[i] + (0.6 - 1.0 / 3.0) * v[i], 1e-12) << i;
    EXPECT_NEAR(last[i], x[i] + (2.0 / 3.0) * v[i], 1e-12) << i;
  }
  EXPECT_NEAR(step[0], 1.5333333333333333, 1e-12);
  EXPECT_NEAR(last[0], 2.3333333333333333, 1e-12);
  // Four steps of the schedule from any start land on start + velocity: the
  // velocity of a straight path from noise to features.
  std::vector<double> state = {0.25, -2.0};
  const std::vector<double> velocity = {1.0, 3.0};
  const auto t = LuxTtsSolver::timeSteps(4, 0.5);
  const std::vector<double> start = state;
  for (int k = 0; k < 4; ++k) state = LuxTtsSolver::anchorEulerUpdate(state, velocity, t[k], t[k + 1], k == 3);
  EXPECT_NEAR(state[0], start[0] + velocity[0], 1e-12);
  EXPECT_NEAR(state[1], start[1] + velocity[1], 1e-12);
}

}  // namespace
}  // namespace tessaro
