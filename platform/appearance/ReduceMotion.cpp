/*
 * Asks gsettings for GNOME's enable-animations key, reading the child's standard output through a
 * pipe; motion counts as reduced only when that output begins with "false", so a missing program,
 * a failed spawn or any other answer means animations stay on.
 */
#include "platform/appearance/ReduceMotion.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

extern char** environ;

namespace platform {

bool desktopReducesMotion() {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child except the copy dup2 makes onto its
  // standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::array<const char*, 5> argv = {"gsettings", "get", "org.gnome.desktop.interface", "enable-animations", nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must close before reading, or read would never see end-of-file after
  // the child exits.
  close(fds[1]);
  std::string output;
  if (failed == 0) {
    char buffer[64];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    // Retried only on EINTR, so the child is reaped before returning.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(fds[0]);
  // rfind at position 0 tests for a prefix, which also matches the trailing newline gsettings
  // prints.
  return output.rfind("false", 0) == 0;
}

}  // namespace platform
