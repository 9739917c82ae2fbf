#include "platform/core/ProcessStart.h"

#include <gtest/gtest.h>

namespace {

// Taken while the program's statics are set up, just after it started.
const auto earlyInTheProcess = std::chrono::system_clock::now();

TEST(ProcessStartTime, IsTheSecondThisProgramStartedIn) {
  const auto started = platform::processStartTime();
  ASSERT_TRUE(started.has_value());
  EXPECT_LE(*started, earlyInTheProcess);
  // Rounded down to the second, and the boot time may be a second off.
  EXPECT_GT(*started, earlyInTheProcess - std::chrono::seconds(3));
}

}  // namespace
