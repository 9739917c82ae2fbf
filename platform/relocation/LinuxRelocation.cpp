/*
 * Linux relocation backend: the running executable comes from /proc/self/exe, file placement goes
 * to itemfiles, and relaunching forks a detached process that polls until a given process exits
 * and then starts the application.
 */
#include "platform/relocation/LinuxRelocation.h"

#include "platform/log/SystemLog.h"
#include "platform/relocation/ItemFiles.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

fs::path LinuxRelocation::runningLocation() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, the result is an empty path, which also makes
  // applicationsFolder() empty.
  return error ? fs::path() : executable;
}

bool LinuxRelocation::itemExists(const fs::path& item) { return fs::exists(fs::symlink_status(item)); }

void LinuxRelocation::copyItem(const fs::path& from, const fs::path& to) { itemfiles::copyItem(from, to); }
void LinuxRelocation::moveItem(const fs::path& from, const fs::path& to) { itemfiles::moveItem(from, to); }
void LinuxRelocation::exchangeItems(const fs::path& first, const fs::path& second) {
  itemfiles::exchangeItems(first, second);
}
void LinuxRelocation::removeItem(const fs::path& item) { itemfiles::removeItem(item); }

int LinuxRelocation::processID() { return static_cast<int>(::getpid()); }

void LinuxRelocation::openWhenProcessExits(const fs::path& application, int processID) {
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls are made.
  const std::string program = application.string();
  // program is both the path execve runs and the new program's argv[0].
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  const pid_t waitFor = static_cast<pid_t>(processID);
  // 200,000,000 ns is 0.2 s between liveness checks.
  const timespec interval{0, 200'000'000};

  const pid_t watcher = ::fork();
  if (watcher < 0) throw std::system_error(errno, std::generic_category(), "cannot start the relaunch");
  // The watcher forks and exits at once; if the second fork fails, the watcher still exits 0 and
  // no relaunch happens. The grandchild starts its own session, closes every descriptor from 3 up,
  // and polls with kill signal 0. That call only checks: EPERM means the process lives under
  // another user, while ESRCH ends the wait. Reaching _exit(127) means execve failed.
  if (watcher == 0) {
    // A grandchild does the waiting, so the watcher is reaped at once and the
    // waiting process belongs to no one who might wait for it.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    ::close_range(3, ~0U, 0);
    while (::kill(waitFor, 0) == 0 || errno == EPERM) ::nanosleep(&interval, nullptr);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  // Reaps the short-lived watcher so it leaves no zombie.
  int status = 0;
  ::waitpid(watcher, &status, 0);
}

void LinuxRelocation::reveal(const fs::path& item) {
  const std::string folder = item.parent_path().string();
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(folder.c_str()), nullptr};
  pid_t child = 0;
  // posix_spawnp searches PATH for xdg-open; a nonzero result means it could not be started.
  if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    systemLog()->write(LogLevel::info, "TolvaneVoice", "relocation", "could not show " + item.string());
    return;
  }
  // Waits for xdg-open to exit so the child leaves no zombie.
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace platform
