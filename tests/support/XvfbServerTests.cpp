#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace tolvane::test {
namespace {

int millisecondsWithin(std::chrono::milliseconds limit) { return static_cast<int>(timeLimit(limit).count()); }

// A test process that a sanitizer report aborts runs none of its destructors.
// The server it started must still go, and must not keep the test's output
// open: CTest reads that output until its end and would wait forever.
TEST(XvfbServer, GoesWithATestProcessThatEndsWithoutItsDestructor) {
  if (XvfbServer::findProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  // The orphaned server becomes this process's child, so it can be reaped here.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2];
  int output[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(output), 0);

  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(report[0]);
    close(output[0]);
    dup2(output[1], STDOUT_FILENO);
    close(output[1]);
    XvfbServer server;
    const pid_t serverPid = server.running() ? server.pid() : 0;
    (void)!write(report[1], &serverPid, sizeof serverPid);
    _exit(0);  // as an abort would: the server's destructor never runs
  }
  close(report[1]);
  close(output[1]);
  pid_t serverPid = 0;
  ASSERT_EQ(read(report[0], &serverPid, sizeof serverPid), static_cast<ssize_t>(sizeof serverPid));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(test, &status, 0), test);
  ASSERT_GT(serverPid, 0) << "the server did not start";

  const int server = static_cast<int>(syscall(SYS_pidfd_open, serverPid, 0));
  ASSERT_GE(server, 0);
  pollfd ended{server, POLLIN, 0};
  const bool serverEnded = poll(&ended, 1, millisecondsWithin(std::chrono::seconds(20))) == 1;
  if (!serverEnded) kill(serverPid, SIGKILL);
  waitpid(serverPid, &status, 0);
  close(server);
  EXPECT_TRUE(serverEnded) << "the server outlived the test process that started it";

  pollfd endOfOutput{output[0], POLLIN, 0};
  ASSERT_EQ(poll(&endOfOutput, 1, millisecondsWithin(std::chrono::seconds(20))), 1);
  char byte = 0;
  EXPECT_EQ(read(output[0], &byte, 1), 0) << "the test's output did not reach its end";
  close(output[0]);
}

}  // namespace
}  // namespace tolvane::test
