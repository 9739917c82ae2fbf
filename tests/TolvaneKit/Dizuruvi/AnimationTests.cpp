// The shared motions' timing: eased progress, ends, repeats and reversal.

#include "TolvaneKit/Dizuruvi/Animation.h"
#include "TolvaneKit/Dizuruvi/Dizuruvi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane::kit {
namespace {

TEST(AnimationTest, SharedMotionsHaveTheirCurvesAndLengths) {
  EXPECT_EQ(Dizuruvi::Motion::materialize.curve, Animation::Curve::easeInOut);
  EXPECT_DOUBLE_EQ(Dizuruvi::Motion::materialize.duration, 0.7);
  EXPECT_DOUBLE_EQ(Dizuruvi::Motion::materializeDuration, Dizuruvi::Motion::materialize.duration);
  EXPECT_EQ(Dizuruvi::Motion::breath.curve, Animation::Curve::easeInOut);
  EXPECT_DOUBLE_EQ(Dizuruvi::Motion::breath.duration, 2.0);
  EXPECT_TRUE(Dizuruvi::Motion::breath.repeatsForever);
  EXPECT_TRUE(Dizuruvi::Motion::breath.autoreverses);
  EXPECT_EQ(Dizuruvi::Motion::quick.curve, Animation::Curve::easeOut);
  EXPECT_DOUBLE_EQ(Dizuruvi::Motion::quick.duration, 0.22);
}

TEST(AnimationTest, ProgressFollowsTheCurveAndStopsAtTheEnd) {
  const Animation& materialize = Dizuruvi::Motion::materialize;
  EXPECT_EQ(materialize.progress(-1), 0);
  EXPECT_EQ(materialize.progress(0), 0);
  // Ease-in-out is symmetric about its middle, slow at both ends.
  EXPECT_NEAR(materialize.progress(0.35), 0.5, 1e-9);
  EXPECT_LT(materialize.progress(0.07), 0.1 * 0.5);
  EXPECT_NEAR(materialize.progress(0.7 - 0.07), 1 - materialize.progress(0.07), 1e-9);
  EXPECT_EQ(materialize.progress(0.7), 1);
  EXPECT_EQ(materialize.progress(5), 1);
  // Ease-out is ahead of linear time everywhere inside.
  for (double t : {0.02, 0.1, 0.2}) EXPECT_GT(Dizuruvi::Motion::quick.progress(t), t / 0.22) << t;
}

TEST(AnimationTest, RepeatingAnimationRunsBackOnEveryOtherCycle) {
  const Animation& breath = Dizuruvi::Motion::breath;
  EXPECT_NEAR(breath.progress(1.0), 0.5, 1e-9);
  EXPECT_NEAR(breath.progress(1.9), 1 - breath.progress(0.1), 1e-9);
  // Second cycle runs back: 0.5 s into it equals 1.5 s into the first.
  EXPECT_NEAR(breath.progress(2.5), breath.progress(1.5), 1e-9);
  EXPECT_NEAR(breath.progress(4.5), breath.progress(0.5), 1e-9);
}

TEST(AnimationTest, NonPositiveDurationJumpsToTheEnd) {
  const Animation instant{Animation::Curve::linear, 0, false, false};
  EXPECT_EQ(instant.progress(0.001), 1);
  EXPECT_EQ(eased(Animation::Curve::easeIn, std::nan("")), 0);
}

}  // namespace
}  // namespace tolvane::kit
