/*
 * Tests of a guard that lets one instance per folder run as primary. Later instances become
 * secondary and send a reopen request, which the primary runs on its main loop. They check the
 * modes of the folder and socket, a second process, a clean exit, and leftovers of a crash. They
 * also check requests other than reopen, a lock holder that never listens, and folders that others
 * can enter or that are links. Files and listeners of another user are refused, and the default
 * folder's place is checked.
 */
#include "platform/core/SingleInstance.h"

#include "platform/core/Environment.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/folders/Folders.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;
using platform::SingleInstanceError;

// Used as the owner in the root-only tests, so it must differ from the user running them.
constexpr uid_t otherUser = 65534;  // "nobody"

// Builds a Unix socket address; strncpy copies at most one byte less than sun_path, so the zeroed
// last byte always ends the path.
sockaddr_un addressOf(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// A socket file with nobody listening, as a crashed instance leaves it.
void leaveStaleSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = addressOf(path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Closing without unlinking leaves the socket file behind with nobody accepting on it.
  ASSERT_EQ(::listen(fd, 1), 0);
  ::close(fd);
}

// Runs `child` in a forked process started before the test makes threads; the
// child waits for the parent's go and its exit status is returned by wait().
class Child {
public:
  // The pipe holds the child back: it blocks reading one byte and exits with 99 if the pipe closes
  // first, as when wait() runs without start().
  explicit Child(const std::function<int()>& child) {
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    // The child closes its write end, so its read sees end of file once the parent closes its own.
    if (pid_ == 0) {
      ::close(go[1]);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(99);
      ::_exit(child());
    }
    ::close(go[0]);
    // The parent keeps only the write end: start() writes the go byte on it and wait() closes it.
    go_ = go[1];
  }
  void start() {
    const char byte = 1;
    if (::write(go_, &byte, 1) != 1) throw std::runtime_error("write");
  }
  int wait() {
    ::close(go_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The child's exit code, or -1 when it ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = -1;
  int go_ = -1;
};

class SingleInstanceTest : public ::testing::Test {
protected:
  fs::path folder() const { return temporary_.path() / "instance"; }
  // Each call makes another instance on the same loop and folder; every reopen that runs on the
  // loop increments reopens_.
  std::unique_ptr<SingleInstance> start() {
    return std::make_unique<SingleInstance>(loop_, folder(), [this] { ++reopens_; });
  }

  tolvane::test::TemporaryFolder temporary_;
  platform::VirtualMainLoop loop_;
  int reopens_ = 0;
};

TEST_F(SingleInstanceTest, LaterInstancesAskTheFirstToReopenOnItsMainLoop) {
  const auto first = start();
  ASSERT_EQ(first->role(), SingleInstance::Role::primary);
  struct stat info {};
  ASSERT_EQ(::lstat(first->socketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  // The socket is private to the user at 0600 and its folder at 0700.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Each pass starts a secondary that is destroyed at the end of its statement; its reopen counts
  // only once runUntilIdle runs it.
  for (int expected = 1; expected <= 2; ++expected) {
    // A second instance that has gone leaves the first one's socket in place.
    EXPECT_EQ(start()->role(), SingleInstance::Role::secondary);
    EXPECT_EQ(reopens_, expected - 1) << "the reopen runs on the main loop, not on the listener's thread";
    loop_.runUntilIdle();
    EXPECT_EQ(reopens_, expected);
  }
}

TEST_F(SingleInstanceTest, ASecondProcessReopensTheFirstAndLeaves) {
  const fs::path shared = folder();
  // Forked before the primary exists but released only after start(), so the child finds the
  // primary and exits with 0 as a secondary.
  Child second([&shared] {
    platform::VirtualMainLoop loop;
    SingleInstance instance(loop, shared, [] {});
    return instance.role() == SingleInstance::Role::secondary ? 0 : 1;
  });
  const auto first = start();
  second.start();
  EXPECT_EQ(second.wait(), 0);
  // The child's request was handed to the loop; running it counts one reopen.
  loop_.runUntilIdle();
  EXPECT_EQ(reopens_, 1);
}

TEST_F(SingleInstanceTest, TheNextInstanceRunsOnceThePrimaryHasGone) {
  auto first = start();
  const fs::path socket = first->socketPath();
  // Destroying the primary removes its socket file, so the next start becomes primary.
  first.reset();
  EXPECT_FALSE(fs::exists(socket));
  const auto next = start();
  EXPECT_EQ(next->role(), SingleInstance::Role::primary);
  EXPECT_EQ(start()->role(), SingleInstance::Role::secondary);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockStartUp) {
  // The folder is made with the right mode, so only the leftovers are at issue: a socket nobody
  // accepts on and a lock file nobody holds.
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  leaveStaleSocket(folder() / SingleInstance::socketFileName);
  std::ofstream(folder() / SingleInstance::lockFileName) << "";

  const auto first = start();
  EXPECT_EQ(first->role(), SingleInstance::Role::primary);
  EXPECT_EQ(start()->role(), SingleInstance::Role::secondary);
  loop_.runUntilIdle();
  EXPECT_EQ(reopens_, 1);
}

TEST_F(SingleInstanceTest, TheListenerIgnoresAnythingButTheReopenRequest) {
  const auto first = start();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = addressOf(first->socketPath());
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Not the reopen request: the primary closes the connection without a reply, queues no reopen
  // and stays primary for later starts.
  const std::string request = "quit\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  char reply[8] = {};
  EXPECT_EQ(::recv(fd, reply, sizeof(reply), 0), 0) << "closed without an answer";
  ::close(fd);
  loop_.runUntilIdle();
  EXPECT_EQ(reopens_, 0);
  EXPECT_EQ(start()->role(), SingleInstance::Role::secondary);
}

TEST_F(SingleInstanceTest, ALockHolderThatNeverListensIsReportedNotJoined) {
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  const int lock = ::open((folder() / SingleInstance::lockFileName).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // Another descriptor holds the lock but no socket listens, so start() throws rather than
  // becoming secondary.
  EXPECT_THROW(start(), SingleInstanceError);
  ::close(lock);
  // Once the lock is released, the next start is primary.
  EXPECT_EQ(start()->role(), SingleInstance::Role::primary);
}

TEST_F(SingleInstanceTest, RefusesAFolderOthersCanEnterOrThatIsALink) {
  const fs::path open = temporary_.path() / "open";
  // chmod after mkdir because the umask may have removed bits; the folder must be open to others
  // here.
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  ::chmod(open.c_str(), 0755);
  EXPECT_THROW((SingleInstance{loop_, open, [] {}}), SingleInstanceError);

  const fs::path real = temporary_.path() / "real";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  fs::create_directory_symlink(real, temporary_.path() / "link");
  EXPECT_THROW((SingleInstance{loop_, temporary_.path() / "link", [] {}}), SingleInstanceError);
  // The link is refused before anything is made in its target.
  EXPECT_FALSE(fs::exists(real / SingleInstance::lockFileName));
}

// Files of another user can only be made by root; elsewhere these are skipped.
TEST_F(SingleInstanceTest, AnotherUsersFolderOrSocketIsNotTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's files needs root";
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  // A folder owned by another user is refused.
  ASSERT_EQ(::chown(folder().c_str(), otherUser, otherUser), 0);
  EXPECT_THROW(start(), SingleInstanceError);
  ASSERT_EQ(::chown(folder().c_str(), ::getuid(), ::getgid()), 0);

  const auto first = start();
  // A socket owned by another user is refused too, and no request reaches the primary, so reopens_
  // stays 0.
  ASSERT_EQ(::chown(first->socketPath().c_str(), otherUser, otherUser), 0);
  EXPECT_THROW(start(), SingleInstanceError);
  loop_.runUntilIdle();
  EXPECT_EQ(reopens_, 0);
}

TEST_F(SingleInstanceTest, ARunningInstanceOfAnotherUserIsNotSentTheRequest) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  ASSERT_EQ(::mkdir(folder().c_str(), 0700), 0);
  const fs::path lockPath = folder() / SingleInstance::lockFileName;
  const fs::path socketPath = folder() / SingleInstance::socketFileName;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The impostor holds the lock and binds the socket in our folder, then
  // becomes another user before it listens, so the kernel reports that user
  // as the listener.
  Child impostor([&] {
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return 2;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(socketPath);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return 3;
    if (::setuid(otherUser) != 0 || ::listen(fd, 1) != 0) return 4;
    const char byte = 1;
    // Tells the parent the socket listens, through a pipe made before the fork.
    if (::write(ready[1], &byte, 1) != 1) return 5;
    const int connection = ::accept(fd, nullptr, nullptr);
    char request[16] = {};
    // Anything the client sent before closing would be readable here.
    const ssize_t n = ::recv(connection, request, sizeof(request), 0);
    // recv gives 0 when the client closed without sending; any bytes mean the request went out,
    // and the child exits with 6.
    return n == 0 ? 0 : 6;
  });
  impostor.start();
  char byte = 0;
  // Waits until the impostor listens, so start() meets its socket and not a missing one.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_THROW(start(), SingleInstanceError);
  EXPECT_EQ(impostor.wait(), 0) << "the request must not be sent to another user's process";
  ::close(ready[0]);
  ::close(ready[1]);
}

// With an absolute XDG_RUNTIME_DIR the folder is the given name below it; a relative value or none
// falls back to tmp below the folders' root, suffixed with the user id.
TEST(SingleInstanceFolder, IsBelowTheRuntimeFolderElseAPerUserTemporaryFolder) {
  platform::RootedFolders folders("/root-of-test");
  platform::MapEnvironment environment;
  environment.set("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(SingleInstance::defaultFolder(environment, folders, "tolvane-voice"), "/run/user/1000/tolvane-voice");
  const fs::path fallback = "/root-of-test/tmp/tolvane-voice-" + std::to_string(::getuid());
  environment.set("XDG_RUNTIME_DIR", "relative/run");
  EXPECT_EQ(SingleInstance::defaultFolder(environment, folders, "tolvane-voice"), fallback);
  EXPECT_EQ(SingleInstance::defaultFolder(platform::MapEnvironment{}, folders, "tolvane-voice"), fallback);
}

}  // namespace
