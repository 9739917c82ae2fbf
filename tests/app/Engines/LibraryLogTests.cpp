// What the speech libraries report, as the system log keeps it: warnings and
// errors in the library's words, and, from a computation the application
// stopped, debug lines only; judged per thread, so that a stopped draft and
// a final computing at the same time are told apart.

#include "app/Engines/LibraryLog.h"

#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

#include <barrier>
#include <optional>
#include <string>
#include <thread>

namespace tolvane {
namespace {

using platform::LogLevel;

char parakeetCategory[] = "Parakeet";

class LibraryLogTest : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  // The one entry a line left, if any.
  std::optional<platform::CapturingLogSink::Entry> forwarded(ggml_log_level level, const char* text) {
    log->clear();
    libraryLog::forward(level, text, parakeetCategory);
    const auto entries = log->entries();
    EXPECT_LE(entries.size(), 1u);
    if (entries.empty()) return std::nullopt;
    EXPECT_EQ(entries[0].subsystem, "Tolvane Voice");
    EXPECT_EQ(entries[0].category, "Parakeet");
    return entries[0];
  }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

std::string voided(const std::string& words) { return std::string(libraryLog::voidedPrefix) + words; }

TEST_F(LibraryLogTest, EachLineIsKeptByItsLevelAndTheStopOfItsComputation) {
  enum class Computation { none, running, stopped };
  struct Case {
    Computation computation;
    ggml_log_level level;
    const char* text;
    std::optional<LogLevel> kept;
    std::string message;
  };
  const Case cases[] = {
      {Computation::none, GGML_LOG_LEVEL_ERROR, "parakeet_chunk: failed to encode\n", LogLevel::error,
       "parakeet_chunk: failed to encode"},
      {Computation::none, GGML_LOG_LEVEL_WARN, "slow\n\n", LogLevel::warning, "slow"},
      {Computation::none, GGML_LOG_LEVEL_INFO, "allocated 12 MB\n", std::nullopt, ""},
      {Computation::none, GGML_LOG_LEVEL_ERROR, nullptr, LogLevel::error, ""},
      // A failure the application did not ask for, while it computes.
      {Computation::running, GGML_LOG_LEVEL_ERROR, "parakeet_chunk: failed to encode\n", LogLevel::error,
       "parakeet_chunk: failed to encode"},
      {Computation::running, GGML_LOG_LEVEL_WARN, "slow\n", LogLevel::warning, "slow"},
      // The way out of a stop it asked for, and what follows it.
      {Computation::stopped, GGML_LOG_LEVEL_ERROR, "parakeet_chunk: failed to encode\n", LogLevel::debug,
       voided("parakeet_chunk: failed to encode")},
      {Computation::stopped, GGML_LOG_LEVEL_ERROR, "parakeet_full: failed to decode\n", LogLevel::debug,
       voided("parakeet_full: failed to decode")},
      {Computation::stopped, GGML_LOG_LEVEL_WARN, "graph compute aborted\n", LogLevel::debug,
       voided("graph compute aborted")},
      {Computation::stopped, GGML_LOG_LEVEL_DEBUG, "allocated 12 MB\n", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no text)");
    SCOPED_TRACE(static_cast<int>(c.computation));
    std::atomic<bool> stop = c.computation == Computation::stopped;
    std::optional<libraryLog::ComputationScope> scope;
    if (c.computation != Computation::none) scope.emplace(stop);
    const auto entry = forwarded(c.level, c.text);
    ASSERT_EQ(entry.has_value(), c.kept.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->level, *c.kept);
    EXPECT_EQ(entry->message, c.message);
  }
}

// A line before the stop was a failure of its own; a scope that ends leaves
// the computation around it (or none) to judge the next line.
TEST_F(LibraryLogTest, OnlyLinesAfterTheStopAndInsideItsScopeAreVoided) {
  std::atomic<bool> outerStop = false;
  {
    const libraryLog::ComputationScope outer(outerStop);
    std::atomic<bool> innerStop = false;
    {
      const libraryLog::ComputationScope inner(innerStop);
      EXPECT_EQ(forwarded(GGML_LOG_LEVEL_ERROR, "before\n")->level, LogLevel::error);
      innerStop = true;
      EXPECT_EQ(forwarded(GGML_LOG_LEVEL_ERROR, "after\n")->level, LogLevel::debug);
    }
    EXPECT_EQ(forwarded(GGML_LOG_LEVEL_ERROR, "outer\n")->level, LogLevel::error);
    outerStop = true;
  }
  EXPECT_EQ(forwarded(GGML_LOG_LEVEL_ERROR, "no computation\n")->level, LogLevel::error);
}

// A stopped draft and a final that fails on its own compute at once on two
// threads; each thread's line is judged by its own computation.
TEST_F(LibraryLogTest, ComputationsOnTwoThreadsAreJudgedApart) {
  std::barrier bothComputing(2);
  std::barrier bothLogged(2);
  auto compute = [&](bool stopped, const char* text) {
    std::atomic<bool> stop = false;
    const libraryLog::ComputationScope scope(stop);
    bothComputing.arrive_and_wait();
    stop = stopped;
    for (int i = 0; i < 100; ++i) libraryLog::forward(GGML_LOG_LEVEL_ERROR, text, parakeetCategory);
    bothLogged.arrive_and_wait();
  };
  std::thread draft(compute, true, "draft\n");
  std::thread finalThread(compute, false, "final\n");
  draft.join();
  finalThread.join();

  int draftLines = 0;
  int finalLines = 0;
  for (const auto& entry : log->entries()) {
    if (entry.message == voided("draft") && entry.level == LogLevel::debug) ++draftLines;
    if (entry.message == "final" && entry.level == LogLevel::error) ++finalLines;
  }
  EXPECT_EQ(draftLines, 100);
  EXPECT_EQ(finalLines, 100);
  EXPECT_EQ(log->entries().size(), 200u);
}

}  // namespace
}  // namespace tolvane
