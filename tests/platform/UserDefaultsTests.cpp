/*
 * Tests JsonFileUserDefaults on real files in a temporary folder. Values are typed: after
 * reopening, each comes back only through the getter matching its setter. An unreadable file is
 * renamed with a "defaults.json.corrupt-" prefix, logged and replaced by an empty store that saves
 * again; a writer killed mid-save leaves the old or the new value; and a save that throws leaves
 * the in-memory value as it was.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::JsonFileUserDefaults;
using platform::UserDefaults;

namespace {

// Data is built from the byte range, so embedded NULs and bytes that are not UTF-8 survive.
UserDefaults::Data bytes(std::string_view text) {
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return UserDefaults::Data(first, first + text.size());
}

TEST(UserDefaults, ValuesRoundTripThroughTheFileByType) {
  tolvane::test::TemporaryFolder folder;
  // The length 11 is given so the leading NUL is kept; with 0xFF and 0x80 the value is not UTF-8
  // text.
  const std::string binary("\x00\xff\x80{\"k\":1}\n", 11);
  {
    JsonFileUserDefaults defaults(folder.path());
    defaults.setData("doc", bytes(binary));
    defaults.setDouble("warmupSeconds.ggml-base.en.bin", 3.25);
    defaults.setBool("flag", true);
    defaults.setString("name", "Grüße");
    defaults.setString("gone", "x");
    defaults.remove("gone");
  }
  JsonFileUserDefaults reopened(folder.path());
  EXPECT_EQ(reopened.data("doc"), bytes(binary));
  EXPECT_EQ(reopened.doubleValue("warmupSeconds.ggml-base.en.bin"), 3.25);
  EXPECT_EQ(reopened.boolValue("flag"), true);
  EXPECT_EQ(reopened.string("name"), "Grüße");
  EXPECT_FALSE(reopened.string("gone").has_value());
  // A value read as another type than it was stored is absent.
  EXPECT_FALSE(reopened.doubleValue("flag").has_value());
  // The store's folder is created with owner-only permissions (0700).
  EXPECT_EQ(fs::status(folder.path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(UserDefaults, CorruptFileIsMovedAsideLoggedAndTreatedAsEmpty) {
  auto sink = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(sink);
  tolvane::test::TemporaryFolder folder;
  // The document stops inside a literal, so it is not valid JSON.
  const std::string garbage = "{\"flag\": {\"type\": \"bool\", \"value\": tr";
  std::ofstream(folder / "defaults.json") << garbage;

  JsonFileUserDefaults defaults(folder.path());
  EXPECT_FALSE(defaults.boolValue("flag").has_value());
  EXPECT_TRUE(sink->contains("could not be read"));

  int asideCount = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("defaults.json.corrupt-")) {
      ++asideCount;
      std::ifstream in(entry.path());
      std::string kept((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(kept, garbage);
    }
  }
  EXPECT_EQ(asideCount, 1);
  // After the move aside the store saves normally and a new store reads that save back.
  defaults.setBool("flag", false);
  EXPECT_EQ(JsonFileUserDefaults(folder.path()).boolValue("flag"), false);
  platform::setSystemLog(nullptr);
}

// A writer killed at arbitrary moments leaves either the old or the new
// document, never a torn one.
TEST(UserDefaults, SurvivesKillMidWrite) {
  tolvane::test::TemporaryFolder folder;
  // Values of 200 000 bytes make each save long enough for a kill to land inside it.
  const std::string a(200'000, 'a');
  const std::string b(200'000, 'b');
  { JsonFileUserDefaults(folder.path()).setString("big", a); }

  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      JsonFileUserDefaults defaults(folder.path());
      // The child writes until killed, alternating b and a, and never reaches the test code below.
      for (int i = 0;; ++i) defaults.setString("big", i % 2 ? a : b);
    }
    // The wait grows 0.7 ms each round, from 2 ms to 15.3 ms in round 19, so kills land at
    // different points of a save.
    usleep(static_cast<useconds_t>(2000 + round * 700));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    const auto value = JsonFileUserDefaults(folder.path()).string("big");
    ASSERT_TRUE(value.has_value()) << "round " << round;
    EXPECT_TRUE(*value == a || *value == b) << "round " << round;
    // A kill must never leave a file that the next reader takes for corrupt and moves aside.
    for (const auto& entry : fs::directory_iterator(folder.path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with("defaults.json.corrupt-"));
  }
}

TEST(UserDefaults, FailedSaveKeepsThePreviousValue) {
  tolvane::test::TemporaryFolder folder;
  const fs::path store = folder / "store";
  JsonFileUserDefaults defaults(store);
  defaults.setString("k", "old");
  // A file where the folder was: no temporary file can be made, even as root.
  fs::remove_all(store);
  std::ofstream(store) << "not a folder";
  // The save is expected to throw, and the next line checks that the value in memory stays "old".
  EXPECT_ANY_THROW(defaults.setString("k", "new"));
  EXPECT_EQ(defaults.string("k"), "old");
}

}  // namespace
