/*
 * Starts xcompmgr on a given display and waits until it owns the compositing-manager selection for
 * the default screen. The constructor finds the program on PATH and copies the environment with
 * DISPLAY replaced. It spawns the program with stderr sent to /dev/null, then opens its own X
 * connection and polls the selection owner every 20 ms, up to a scaled 10-second limit. A failure
 * at any step leaves running() false and problem() naming that step. The destructor terminates and
 * reaps the process whenever one was spawned, even if it never took the selection.
 */
#pragma once
// A compositing manager (xcompmgr, installed by scripts/setup) on a test's
// private X server, so that translucent windows are blended onto what lies
// beneath them as on a compositing desktop. It counts as started once it
// owns the _NET_WM_CM_S<screen> selection, and stops with the object.

#include "tests/support/TimeLimit.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::test {

class XCompositingManager {
public:
  explicit XCompositingManager(const std::string& display) {
    const std::string program = XvfbServer::findProgram("xcompmgr");
    if (program.empty()) {
      problem_ = "xcompmgr is not installed (scripts/setup installs it)";
      return;
    }
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // Drops every existing DISPLAY entry, so the child sees only the one appended below.
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0) env.emplace_back(*entry);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<std::string> args = {program};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opening /dev/null onto STDERR_FILENO silences the child's error output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      // Reset so the destructor signals no process after a failed spawn.
      pid_ = 0;
      problem_ = "cannot start xcompmgr";
      return;
    }
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
      // pid_ stays set here, so the destructor still stops the spawned manager.
      problem_ = "cannot open " + display;
      return;
    }
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    const Atom manager = XInternAtom(x, selection.c_str(), False);
    const auto deadline = std::chrono::steady_clock::now() + timeLimit(std::chrono::seconds(10));
    // An owner of 0 (None) means no client holds the selection yet.
    while (XGetSelectionOwner(x, manager) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    running_ = XGetSelectionOwner(x, manager) != 0;
    XCloseDisplay(x);
    if (!running_) problem_ = "xcompmgr did not take " + selection;
  }

  ~XCompositingManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie process is left behind.
    waitpid(pid_, &status, 0);
  }
  XCompositingManager(const XCompositingManager&) = delete;
  XCompositingManager& operator=(const XCompositingManager&) = delete;

  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }

private:
  // The pointers borrow the strings' buffers, so the source vector must outlive the result; the
  // trailing nullptr ends argv and envp.
  static std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const auto& s : strings) result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
  }

  pid_t pid_ = 0;
  bool running_ = false;
  std::string problem_;
};

}  // namespace tolvane::test
