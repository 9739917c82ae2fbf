/*
 * Tests how override values from the environment are parsed. parseFlag accepts a fixed set of yes
 * and no words in any letter case. parseComputeUnits maps unit names to ComputeUnits the same way.
 * Both reject surrounding spaces and any other word by returning nullopt. environmentFlag and
 * environmentComputeUnits look names up in a MapEnvironment and give nullopt when the name is
 * unset or its value does not parse; an unknown compute unit also logs one warning.
 */
#include "TessaroAudio/Shared/EnvironmentOverrides.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace tessaro {
namespace {

// Only exact words count: "2", "enabled", "y", the empty string and anything padded with a space
// all give nullopt rather than false.
TEST(EnvironmentOverridesTest, FlagWords) {
  const std::pair<const char*, std::optional<bool>> cases[] = {
      {"1", true},       {"true", true},    {"TRUE", true},    {"Yes", true},      {"on", true},
      {"ON", true},      {"0", false},      {"false", false},  {"No", false},      {"OFF", false},
      {"", std::nullopt}, {" true", std::nullopt}, {"true ", std::nullopt}, {"2", std::nullopt},
      {"enabled", std::nullopt}, {"y", std::nullopt},
  };
  // The text is quoted in the failure message so that empty and padded inputs are visible.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseFlag(text), expected) << '"' << text << '"';
}

// Both cpu_and_ne and CPU_AND_GPU forms parse, in any case. "GPU" and "NE" alone, the hyphenated
// "CPU-ONLY" and padded text do not.
TEST(EnvironmentOverridesTest, ComputeUnitWords) {
  using U = platform::ml::ComputeUnits;
  const std::pair<const char*, std::optional<U>> cases[] = {
      {"CPU", U::cpuOnly},        {"cpu", U::cpuOnly},           {"CPU_ONLY", U::cpuOnly},
      {"cpu_and_ne", U::cpuAndNeuralEngine}, {"CPU_AND_GPU", U::cpuAndGPU}, {"All", U::all},
      {"GPU", std::nullopt},      {"", std::nullopt},            {" CPU", std::nullopt},
      {"CPU ", std::nullopt},     {"CPU-ONLY", std::nullopt},    {"NE", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parseComputeUnits(text), expected) << '"' << text << '"';
}

// A value that does not parse ("maybe") and a name that is absent both read as nullopt.
TEST(EnvironmentOverridesTest, ReadsFromTheGivenEnvironment) {
  platform::MapEnvironment environment({{"CI", "true"}, {"OFFLINE", "no"}, {"ODD", "maybe"},
                                        {"TESSAROAUDIO_ENCODER_CU", "cpu_and_ne"}});
  EXPECT_EQ(environmentFlag(environment, "CI"), true);
  EXPECT_EQ(environmentFlag(environment, "OFFLINE"), false);
  EXPECT_EQ(environmentFlag(environment, "ODD"), std::nullopt);
  EXPECT_EQ(environmentFlag(environment, "UNSET"), std::nullopt);

  const AppLogger logger("Overrides");
  EXPECT_EQ(environmentComputeUnits(environment, "TESSAROAUDIO_ENCODER_CU", logger),
            platform::ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(environmentComputeUnits(environment, "TESSAROAUDIO_JOINT_CU", logger), std::nullopt);
}

// System log output is captured and console output goes to /dev/null. Both are restored before the
// assertions, so a failed check cannot leave them redirected for later tests.
TEST(EnvironmentOverridesTest, UnknownComputeUnitsAreIgnoredWithAWarning) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  const int devNull = ::open("/dev/null", O_WRONLY);
  const int previous = AppLogger::setConsoleDescriptor(devNull);

  platform::MapEnvironment environment({{"TESSAROAUDIO_DECODER_CU", "gpu"}, {"TESSAROAUDIO_JOINT_CU", "ALL"}});
  const AppLogger logger("Overrides");
  EXPECT_EQ(environmentComputeUnits(environment, "TESSAROAUDIO_DECODER_CU", logger), std::nullopt);
  // The valid "ALL" value logs nothing, which is why exactly one entry is expected.
  EXPECT_EQ(environmentComputeUnits(environment, "TESSAROAUDIO_JOINT_CU", logger), platform::ml::ComputeUnits::all);

  AppLogger::setConsoleDescriptor(previous);
  ::close(devNull);
  platform::setSystemLog(nullptr);

  const auto entries = sink->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, platform::LogLevel::warning);
  // The warning shows the value upper-cased ("GPU"), although the environment holds "gpu".
  EXPECT_EQ(entries[0].message, "Unknown value for TESSAROAUDIO_DECODER_CU: GPU; ignoring");
}

}  // namespace
}  // namespace tessaro
