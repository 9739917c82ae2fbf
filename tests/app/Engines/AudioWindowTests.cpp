#include "app/Engines/AudioWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvane {
namespace {

TEST(AudioWindow, GrowsInStepsOfFiveSecondsFromFifteen) {
  struct Case {
    double speechSeconds;
    std::int32_t window;
  } cases[] = {
      {0.0, 1500},   // no speech found: the full window, not the floor
      {-1.0, 1500},
      {std::numeric_limits<double>::quiet_NaN(), 1500},
      {std::numeric_limits<double>::infinity(), 1500},
      {0.01, 750},
      {3.0, 750},
      {8.2, 750},    // two 4 s segments and their gap
      {15.0, 750},
      {15.01, 1000},
      {20.0, 1000},
      {20.01, 1250},
      {25.0, 1250},
      {25.01, 1500},
      {30.0, 1500},
      {30.01, 1500},
      {600.0, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speechSeconds);
    EXPECT_EQ(AudioWindow::encoderContext(c.speechSeconds), c.window);
  }
  EXPECT_DOUBLE_EQ(AudioWindow::seconds(750), 15.0);
  EXPECT_DOUBLE_EQ(AudioWindow::seconds(AudioWindow::full), 30.0);
}

}  // namespace
}  // namespace tolvane
