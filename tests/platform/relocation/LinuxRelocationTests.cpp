/*
 * Exercises LinuxRelocation inside a private home and a temporary folder, both set up for each
 * test by the fixture. It checks that a program run from its own place reports no translocation.
 * It checks that copy, move, swap and remove work on whole directory trees and refuse to overwrite
 * an existing target. It also checks that openWhenProcessExits starts the application only once a
 * given process has ended.
 */
#include "platform/relocation/LinuxRelocation.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Returns the whole file as one string; a file the script has not written yet reads as empty,
// which the final wait relies on.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LinuxRelocationTest : public testing::Test {
protected:
  tolvane::test::PrivateHome home;
  tolvane::test::TemporaryFolder folder;
  LinuxRelocation relocation;
};

TEST_F(LinuxRelocationTest, NeverTranslocatedAndAlreadyInPlace) {
  EXPECT_EQ(relocation.isTranslocated(), false);
  EXPECT_FALSE(relocation.originalLocation().has_value());
  EXPECT_EQ(relocation.runningLocation(), fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(relocation.applicationsFolder(), relocation.runningLocation().parent_path());
  EXPECT_EQ(relocation.processID(), getpid());
}

TEST_F(LinuxRelocationTest, PlacementNeverOverwritesByAccident) {
  fs::create_directories(folder / "a" / "inner");
  std::ofstream(folder / "a" / "inner" / "file") << "A";
  fs::create_symlink("inner/file", folder / "a" / "link");
  fs::create_directories(folder / "b");
  std::ofstream(folder / "b" / "file") << "B";

  // The tree is copied recursively, and the link stays a symlink instead of becoming a copy of the
  // file it points to.
  relocation.copyItem(folder / "a", folder / "c");
  EXPECT_EQ(read(folder / "c" / "inner" / "file"), "A");
  EXPECT_TRUE(fs::is_symlink(folder / "c" / "link"));
  // b already exists, so copying or moving onto it throws, and b's own file still reads "B".
  EXPECT_THROW(relocation.copyItem(folder / "a", folder / "b"), fs::filesystem_error);
  EXPECT_THROW(relocation.moveItem(folder / "c", folder / "b"), fs::filesystem_error);
  EXPECT_EQ(read(folder / "b" / "file"), "B");

  // exchangeItems swaps two existing trees in place: b now holds a's copy and c what was b; a
  // missing side throws.
  relocation.exchangeItems(folder / "c", folder / "b");
  EXPECT_EQ(read(folder / "b" / "inner" / "file"), "A");
  EXPECT_EQ(read(folder / "c" / "file"), "B");
  EXPECT_THROW(relocation.exchangeItems(folder / "c", folder / "missing"), fs::filesystem_error);

  relocation.moveItem(folder / "c", folder / "d");
  EXPECT_TRUE(relocation.itemExists(folder / "d"));
  EXPECT_FALSE(relocation.itemExists(folder / "c"));
  relocation.removeItem(folder / "d");
  EXPECT_FALSE(relocation.itemExists(folder / "d"));
}

TEST_F(LinuxRelocationTest, ReopensOnlyAfterTheWaitedProcessHasExited) {
  // The process to outlive: `cat`, which runs until its input closes.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  // The child must not hold the pipe's write end, or closing it later would leave cat's input open
  // and cat would never exit.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  char* catArgs[] = {const_cast<char*>("cat"), nullptr};
  pid_t waited = 0;
  ASSERT_EQ(posix_spawnp(&waited, "cat", &actions, nullptr, catArgs, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Only cat keeps the read end; the test keeps the write end open, and closing it is what makes
  // cat exit.
  close(input[0]);

  // The "application": a program that leaves a mark. Its name holds a quote and
  // a semicolon, which reach it unchanged because no shell is involved.
  const fs::path marker = folder / "opened";
  const fs::path application = folder / "Tolvane 'Voice'; x";
  std::ofstream(application) << "#!/bin/sh\necho \"$0\" > '" << marker.string() << "'\n";
  fs::permissions(application, fs::perms::owner_all);

  relocation.openWhenProcessExits(application, waited);
  EXPECT_FALSE(fs::exists(marker)) << "opened while the process still runs";

  close(input[1]);
  int status = 0;
  waitpid(waited, &status, 0);
  // The wait is bounded, so an application that never starts fails the assertion instead of
  // hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + tolvane::test::timeLimit(std::chrono::seconds(20));
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(marker));
  for (int i = 0; i < 100 && read(marker).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The script writes its $0, so the marker holds the exact path, quote and semicolon included,
  // plus echo's newline.
  EXPECT_EQ(read(marker), application.string() + "\n");
}

}  // namespace
}  // namespace platform
