/*
 * Installs a capturing sink and checks that one write reaches it with level, subsystem, category
 * and message unchanged, format directives kept as text; after a reset the log is another object,
 * which also takes directives as text.
 */
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

TEST(SystemLog, InstalledSinkReceivesEntriesAndResetRestoresSyslog) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  platform::systemLog()->write(platform::LogLevel::warning, "sub", "cat", "hello %s %n");
  const auto entries = sink->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, platform::LogLevel::warning);
  EXPECT_EQ(entries[0].subsystem, "sub");
  EXPECT_EQ(entries[0].category, "cat");
  EXPECT_EQ(entries[0].message, "hello %s %n");

  platform::setSystemLog(nullptr);
  EXPECT_NE(platform::systemLog(), sink);
  // Format directives in messages are text, not formats.
  platform::systemLog()->write(platform::LogLevel::debug, "sub", "cat", "%s%s%s%n");
}
