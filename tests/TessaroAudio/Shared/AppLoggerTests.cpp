/*
 * Checks AppLogger's two outputs. Every message goes to the system log with its subsystem and
 * category, while only warnings, errors and faults are also written as one timestamped line to a
 * console descriptor. The fixture swaps that descriptor for a temporary file and the system log
 * for a capturing sink, then restores both, plus the process-wide default subsystem, after each
 * test. Other tests cover the exact line format, concurrent writers, a failing descriptor and how
 * the default subsystem is read.
 */
#include "TessaroAudio/Shared/AppLogger.h"

#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

using Level = AppLogger::Level;

// Sends console lines to a file and system-log entries to a capturing sink
// for the life of the fixture.
class AppLoggerTest : public testing::Test {
protected:
  void SetUp() override {
    consolePath_ = folder_ / "console.txt";
    // O_APPEND makes every write land at the current end, so after the ftruncate to zero in the
    // level loop the next line starts at offset 0 again.
    descriptor_ = ::open(consolePath_.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_APPEND, 0600);
    ASSERT_GE(descriptor_, 0);
    // setConsoleDescriptor hands back the descriptor it replaces, and TearDown puts it back.
    previousDescriptor_ = AppLogger::setConsoleDescriptor(descriptor_);
    platform::setSystemLog(sink_);
  }
  void TearDown() override {
    AppLogger::setConsoleDescriptor(previousDescriptor_);
    platform::setSystemLog(nullptr);
    // Tests change the process-wide default subsystem, so it is reset here to keep each test
    // independent of the others.
    AppLogger::setDefaultSubsystem(std::string(AppLogger::packageSubsystem));
    ::close(descriptor_);
  }
  std::string console() const {
    std::ifstream in(consolePath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  tolvane::test::TemporaryFolder folder_;
  std::filesystem::path consolePath_;
  int descriptor_ = -1;
  int previousDescriptor_ = -1;
  std::shared_ptr<platform::CapturingLogSink> sink_ = std::make_shared<platform::CapturingLogSink>();
};

TEST_F(AppLoggerTest, RoutesEveryLevelToSystemLogAndOnlyWarningsAndWorseToConsole) {
  struct Case {
    void (AppLogger::*call)(std::string_view) const;
    platform::LogLevel systemLevel;
    const char* consoleWord;  // nullptr: nothing on the console
  };
  const Case cases[] = {
      {&AppLogger::debug, platform::LogLevel::debug, nullptr},
      {&AppLogger::info, platform::LogLevel::info, nullptr},
      {&AppLogger::notice, platform::LogLevel::notice, nullptr},
      {&AppLogger::warning, platform::LogLevel::warning, "WARN"},
      {&AppLogger::error, platform::LogLevel::error, "ERROR"},
      {&AppLogger::fault, platform::LogLevel::fault, "FAULT"},
  };
  const AppLogger logger("com.example.sub", "HFTreeLister");
  for (const auto& c : cases) {
    sink_->clear();
    // Clearing both outputs for each case means each check sees only this call's output.
    ASSERT_EQ(::ftruncate(descriptor_, 0), 0);
    (logger.*c.call)("message text");

    const auto entries = sink_->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, c.systemLevel);
    EXPECT_EQ(entries[0].subsystem, "com.example.sub");
    EXPECT_EQ(entries[0].category, "HFTreeLister");
    EXPECT_EQ(entries[0].message, "message text");

    const std::string line = console();
    if (!c.consoleWord) {
      EXPECT_EQ(line, "") << platform::logLevelName(c.systemLevel);
      continue;
    }
    // The console line holds a clock time with milliseconds, the level word, the package name
    // joined to the category, and then the message.
    const std::regex expected(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] \[)" + std::string(c.consoleWord) +
                              R"(\] \[TessaroAudio\.HFTreeLister\] message text\n)");
    EXPECT_TRUE(std::regex_match(line, expected)) << line;
  }
}

TEST_F(AppLoggerTest, ConsoleLineNamesPackageNotSubsystemAndKeepsMessageAsIs) {
  // An empty message still yields a full line ending in a space. The message is written verbatim,
  // so its newline and % are not interpreted.
  AppLogger("org.other.subsystem", "Cat").error("");
  AppLogger("org.other.subsystem", "Cat").warning("two\nlines % s");
  const std::string text = console();
  const std::regex expected(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] \[ERROR\] \[TessaroAudio\.Cat\] \n)"
                            R"(\[\d\d:\d\d:\d\d\.\d\d\d\] \[WARN\] \[TessaroAudio\.Cat\] two\nlines % s\n)");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
  // The console shows only the fixed package name, never the logger's subsystem.
  EXPECT_EQ(text.find("org.other"), std::string::npos);
}

TEST(AppLoggerLineTest, BuildsTheFourPartLineForEveryLevelWord) {
  const std::pair<Level, const char*> words[] = {{Level::debug, "DEBUG"}, {Level::info, "INFO"},
                                                 {Level::notice, "NOTICE"}, {Level::warning, "WARN"},
                                                 {Level::error, "ERROR"}, {Level::fault, "FAULT"}};
  // consoleLine takes the timestamp as an argument, so the whole line can be compared exactly.
  // Warning is the one level shortened, to WARN.
  for (const auto& [level, word] : words)
    EXPECT_EQ(AppLogger::consoleLine("14:03:07.042", level, "HFTreeLister", "listing failed"),
              std::string("[14:03:07.042] [") + word + "] [TessaroAudio.HFTreeLister] listing failed\n");
}

TEST_F(AppLoggerTest, ConcurrentLinesNeverInterleave) {
  const AppLogger logger("Concurrent");
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  // Eight threads of fifty warnings give 400 lines of 300 characters each. Any interleaving would
  // break a line's match or change the count.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) logger.warning(payload);
    });
  for (auto& thread : threads) thread.join();

  std::istringstream lines(console());
  std::string line;
  int count = 0;
  const std::regex expected(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] \[WARN\] \[TessaroAudio\.Concurrent\] x{300})");
  while (std::getline(lines, line)) {
    ++count;
    ASSERT_TRUE(std::regex_match(line, expected)) << line;
  }
  EXPECT_EQ(count, 400);
}

TEST_F(AppLoggerTest, FailedConsoleWriteDoesNotFailTheCaller) {
  // A -1 descriptor makes the console write fail. The logger reports this on stdout with the
  // checked prefix instead of throwing, and the system log still gets the message.
  AppLogger::setConsoleDescriptor(-1);
  testing::internal::CaptureStdout();
  AppLogger("Broken").fault("lost");
  const std::string out = testing::internal::GetCapturedStdout();
  AppLogger::setConsoleDescriptor(descriptor_);
  EXPECT_EQ(out.rfind("Failed to write to stderr: ", 0), 0u) << out;
  EXPECT_TRUE(sink_->contains("lost"));
}

TEST_F(AppLoggerTest, DefaultSubsystemIsReadWhenTheLoggerIsMade) {
  // The default subsystem is copied when a logger is built. Changing it later leaves existing
  // loggers alone, and an explicit subsystem wins over it.
  EXPECT_EQ(AppLogger("A").subsystem(), AppLogger::packageSubsystem);
  const AppLogger before("Before");
  AppLogger::setDefaultSubsystem("com.example.changed");
  const AppLogger after("After");
  EXPECT_EQ(before.subsystem(), AppLogger::packageSubsystem);
  EXPECT_EQ(after.subsystem(), "com.example.changed");
  EXPECT_EQ(AppLogger("x.y", "Explicit").subsystem(), "x.y");
}

TEST_F(AppLoggerTest, DefaultSubsystemSurvivesConcurrentReadersAndWriters) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        // Writers of two strings of different lengths race with readers. Every read must be one
        // whole value, never a mix of the two.
        AppLogger::setDefaultSubsystem(t % 2 ? "com.example.odd" : "com.example.even.longer.name");
        const std::string seen = AppLogger("Race").subsystem();
        ASSERT_TRUE(seen == "com.example.odd" || seen == "com.example.even.longer.name") << seen;
      }
    });
  for (auto& thread : threads) thread.join();
}

TEST(AppLoggerLevelTest, RawValues) {
  // Raw values 0 to 5 map in order from debug to fault, so warning is 3. Anything outside that
  // range gives no level.
  for (int raw = 0; raw <= 5; ++raw) {
    const auto level = AppLogger::levelFromRaw(raw);
    ASSERT_TRUE(level.has_value()) << raw;
    EXPECT_EQ(static_cast<int>(*level), raw);
  }
  EXPECT_EQ(AppLogger::levelFromRaw(3), Level::warning);
  EXPECT_EQ(AppLogger::levelFromRaw(6), std::nullopt);
  EXPECT_EQ(AppLogger::levelFromRaw(-1), std::nullopt);
}

}  // namespace
}  // namespace tessaro
