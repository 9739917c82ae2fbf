#pragma once
// A private X server for integration tests: Xvfb on a display number it picks
// itself (-displayfd), so parallel tests never collide, stopped with the object
// or, when the test process ends without its destructors (a sanitizer report
// aborts it), by the kernel as the starting thread ends.

#include "tests/support/TimeLimit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tolvane::test {

class XvfbServer {
public:
  XvfbServer() {
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
      problem_ = "Xvfb is not installed (scripts/setup installs it)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      problem_ = "cannot make a pipe";
      return;
    }
    const std::string writeEnd = std::to_string(fds[1]);
    // -noreset: without it the server resets whenever its last client leaves,
    // and a test that closes every connection and opens a new one can meet the
    // server mid-reset, refusing the connection.
    std::vector<std::string> args = {xvfb, "-displayfd", writeEnd, "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset"};
    const bool spawned = spawn(xvfb, args, fds[0]);
    close(fds[1]);
    if (!spawned) {
      close(fds[0]);
      problem_ = "cannot start Xvfb";
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, static_cast<int>(timeLimit(std::chrono::seconds(20)).count())) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) {
      problem_ = "Xvfb did not report a display";
      stop();
      return;
    }
    display_ = ":" + number;
  }

  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  const std::string& problem() const { return problem_; }
  pid_t pid() const { return pid_; }

  // Runs a program (found on PATH) against this display and returns its exit
  // status, or -1 when it cannot be started.
  int run(const std::vector<std::string>& args) const {
    const std::string program = findProgram(args.at(0));
    if (program.empty()) return -1;
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0) env.emplace_back(*entry);
    }
    env.push_back("DISPLAY=" + display_);
    pid_t child = 0;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
      start = end + 1;
    }
    return {};
  }

private:
  static std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const auto& s : strings) result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
  }

  // The server must never outlive the test: a test aborted by a sanitizer
  // report runs no destructor, and a server left behind would hold the test's
  // output open, so CTest would wait for it forever. The kernel ends it when
  // the starting thread ends (tests start it on their main thread), and its
  // output never goes to the test's own.
  bool spawn(const std::string& program, const std::vector<std::string>& args, int closeInServer) {
    std::vector<char*> argv = pointers(args);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
      close(closeInServer);
      const int null = open("/dev/null", O_WRONLY);
      if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) _exit(127);
      close(null);
      execve(program.c_str(), argv.data(), environ);
      _exit(127);
    }
    pid_ = child;
    return true;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    display_.clear();
  }

  pid_t pid_ = 0;
  std::string display_;
  std::string problem_;
};

}  // namespace tolvane::test
