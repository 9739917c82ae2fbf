/*
 * Tests host reporting. readHost builds HostFacts from proc and sys files under a root folder, and
 * summary formats them into one line. The chip comes from the brand string, else the model, else
 * UnknownChip. formatByteCount uses binary units. logOnce writes the host line once per process,
 * using the first logger's category, and SystemInfoReporter records that it did.
 */
#include "TessaroAudio/Shared/SystemInfo.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

using tessaro::SystemInfo;
namespace fs = std::filesystem;

namespace {

SystemInfo::HostFacts facts() {
  SystemInfo::HostFacts host;
  host.operatingSystem = "Linux 6.1.0-18-amd64";
  host.architecture = "x86_64";
  host.brandString = "Example CPU 3000";
  host.model = "Example Board";
  host.activeProcessors = 6;
  host.processors = 8;
  // 16 << 30 bytes is exactly 16 GiB, which the summary prints as "16 GB".
  host.physicalMemory = 16ull << 30;
  return host;
}

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST(SystemInfo, SummaryNamesTheChipFromTheFirstReadableSource) {
  SystemInfo::HostFacts host = facts();
  EXPECT_EQ(SystemInfo::summary(host),
            "Linux 6.1.0-18-amd64, arch=x86_64, chip=Example CPU 3000, cores=6/8, mem=16 GB, rosetta=false");
  host.brandString.reset();
  EXPECT_NE(SystemInfo::summary(host).find(", chip=Example Board, "), std::string::npos);
  host.model.reset();
  EXPECT_NE(SystemInfo::summary(host).find(", chip=UnknownChip, "), std::string::npos);
  // Any nonzero translated value prints rosetta=true.
  host.translated = 1;
  EXPECT_NE(SystemInfo::summary(host).find("rosetta=true"), std::string::npos);
  host.translated = 0;
  EXPECT_NE(SystemInfo::summary(host).find("rosetta=false"), std::string::npos);
}

TEST(SystemInfo, ReadsTheHostFromProcAndSysFiles) {
  tolvane::test::TemporaryFolder root;
  // This cpuinfo has no "model name" line, so the chip falls back to the DMI product name. Its
  // trailing newline is dropped.
  writeFile(root / "proc/cpuinfo", "processor\t: 0\nvendor_id\t: Example\nflags\t\t: fpu\n");
  writeFile(root / "sys/devices/virtual/dmi/id/product_name", "Example Laptop 14\n");
  writeFile(root / "proc/meminfo", "MemTotal:       24576000 kB\nMemFree:         1000 kB\n");
  SystemInfo::HostFacts host = SystemInfo::readHost(root.path());
  EXPECT_FALSE(host.brandString.has_value());  // no "model name" line
  EXPECT_EQ(host.model, "Example Laptop 14");
  // MemTotal is given in kB and is multiplied by 1024.
  EXPECT_EQ(host.physicalMemory, 24576000ull * 1024);
  EXPECT_FALSE(host.translated.has_value());
  EXPECT_NE(SystemInfo::summary(host).find(", chip=Example Laptop 14, "), std::string::npos);

  writeFile(root / "proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU @ 2.40GHz\n");
  // The length of 22 keeps the NUL and "junk" in the file, and the model is cut at the NUL. The
  // earlier DMI product_name still exists, yet the devicetree model is the one read.
  writeFile(root / "sys/firmware/devicetree/base/model", std::string("Example SoC Board\0junk", 22));
  host = SystemInfo::readHost(root.path());
  EXPECT_EQ(host.brandString, "Example CPU @ 2.40GHz");
  EXPECT_EQ(host.model, "Example SoC Board");

  // Values on a real host vary, so only the presence of fields is checked.
  const std::string live = SystemInfo::summary();
  EXPECT_NE(live.find(", arch="), std::string::npos);
  EXPECT_NE(live.find(", rosetta=false"), std::string::npos);
}

TEST(SystemInfo, ByteCountsUseBinaryUnits) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // A count of 1 uses the singular "byte". Trailing zeros are dropped, as in 1.5 MB and 16 GB.
  // 26252987596 bytes is about 24.4499 GiB, shown as 24.45 GB.
  for (const Case& c : std::vector<Case>{{0, "0 bytes"},
                                         {1, "1 byte"},
                                         {1023, "1023 bytes"},
                                         {1024, "1 KB"},
                                         {1536 * 1024, "1.5 MB"},
                                         {16ull << 30, "16 GB"},
                                         {25769803776ull + 483183820ull, "24.45 GB"}}) {
    EXPECT_EQ(SystemInfo::formatByteCount(c.bytes), c.text) << c.bytes;
  }
}

TEST(SystemInfo, ResidentMemoryOfThisProcessIsKnown) {
  auto current = SystemInfo::currentResidentMemoryBytes();
  auto peak = SystemInfo::peakResidentMemoryBytes();
  ASSERT_TRUE(current.has_value());
  ASSERT_TRUE(peak.has_value());
  EXPECT_GT(*current, 0u);
  // The peak can never be below the current resident size.
  EXPECT_GE(*peak, *current);
}

TEST(SystemInfo, TheHostLineIsLoggedOncePerProcess) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  // The second call, with another category, writes nothing.
  SystemInfo::logOnce(tessaro::AppLogger("ModelHub"));
  SystemInfo::logOnce(tessaro::AppLogger("VAD"));
  int lines = 0;
  for (const auto& entry : sink->entries()) {
    // rfind(..., 0) == 0 is a starts-with test.
    if (entry.message.rfind("Host environment: ", 0) == 0) {
      ++lines;
      EXPECT_EQ(entry.level, platform::LogLevel::info);
      EXPECT_EQ(entry.category, "ModelHub");
    }
  }
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(tessaro::SystemInfoReporter::shared().didLog());
  platform::setSystemLog(nullptr);
}
