/*
 * Checks HUDLevelMeter's first output for loud, quiet and silent input, and where its noise floor
 * and speech ceiling in decibels settle after that first sample.
 */
#include "app/Overlays/HUDLevelMeter.h"

#include <gtest/gtest.h>

#include <limits>

namespace tolvane {
namespace {

TEST(HUDLevelMeterTest, FromTheStartValues) {
  HUDLevelMeter loud;
  // 0.1 is −20 dB, above the −22 dB ceiling, so the level saturates at 1.
  EXPECT_EQ(loud.next(0.1, 0), 1.0);
  EXPECT_NEAR(loud.noiseFloorDB(), -49.85, 1e-12);
  EXPECT_NEAR(loud.speechCeilDB(), -22, 1e-12);

  HUDLevelMeter quiet;
  EXPECT_NEAR(quiet.next(0.02, 0), 0.504, 0.001);

  HUDLevelMeter silent;
  EXPECT_NEAR(silent.next(0, 0.5), 0.4, 1e-12);
  EXPECT_NEAR(silent.noiseFloorDB(), -60, 1e-12);
  EXPECT_NEAR(silent.speechCeilDB(), -25.52, 1e-12);
}

TEST(HUDLevelMeterTest, SilenceOfEveryKindIsMinusHundredDecibels) {
  // Zero, negative, a millionth and NaN all give the same output and floor as plain zero.
  for (double level : {0.0, -0.5, 0.000001, std::numeric_limits<double>::quiet_NaN()}) {
    HUDLevelMeter meter;
    EXPECT_NEAR(meter.next(level, 0.5), 0.4, 1e-12) << level;
    EXPECT_NEAR(meter.noiseFloorDB(), -60, 1e-12) << level;
  }
}

}  // namespace
}  // namespace tolvane
