/*
 * Checks that ComponentDefaults loggers take AppLogger's default subsystem at the moment they are
 * made, while synthesis loggers use a fixed subsystem. It also pins the decimal log scale
 * constant.
 */
#include "TessaroAudio/Shared/ComponentDefaults.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

TEST(ComponentDefaultsTest, ComponentsKeepTheSubsystemCurrentWhenTheyWereMade) {
  const AppLogger before = ComponentDefaults::componentLogger(ComponentDefaults::Category::speakerManager);
  // Only loggers created after this call should see the new subsystem; `before` was made earlier
  // and must keep the package one.
  AppLogger::setDefaultSubsystem("com.example.host");
  const AppLogger after = ComponentDefaults::componentLogger(ComponentDefaults::Category::speakerManager);
  const AppLogger synthesis = ComponentDefaults::synthesisLogger(ComponentDefaults::Category::pocketTtsModelStore);
  // Restores the package subsystem so that later tests start from the default.
  AppLogger::setDefaultSubsystem(std::string(AppLogger::packageSubsystem));

  EXPECT_EQ(before.subsystem(), AppLogger::packageSubsystem);
  EXPECT_EQ(after.subsystem(), "com.example.host");
  EXPECT_EQ(before.category(), "SpeakerManager");
  EXPECT_EQ(after.category(), "SpeakerManager");
  EXPECT_EQ(synthesis.subsystem(), ComponentDefaults::synthesisSubsystem);
  EXPECT_EQ(synthesis.category(), "PocketTtsModelStore");
}

TEST(ComponentDefaultsTest, DecimalLogScaleIsTheReciprocalOfLnTen) {
  // 1 / ln 10 ≈ 0.4343; multiplying a natural log by it gives the base-10 log.
  EXPECT_FLOAT_EQ(ComponentDefaults::lseendLog10Scale, static_cast<float>(1.0 / std::log(10.0)));
}

}  // namespace
}  // namespace tessaro
