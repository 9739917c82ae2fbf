/*
 * Re-runs the test program as a child that performs one named entry. Entries are kept in a
 * name-to-function table that registration fills. `startChild` passes the entry's name and its
 * number through two environment variables, then executes `/proc/self/exe`. In the child,
 * `runChildEntryIfAsked` reads those variables back and runs the matching entry.
 */
#include "tests/support/TestChild.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tolvane::test {

namespace {

constexpr const char* kEntryVariable = "TOLVANE_TEST_CHILD";
constexpr const char* kArgumentVariable = "TOLVANE_TEST_CHILD_ARGUMENT";

// A function-local static is built on first use, so registrations from other files' initializers
// can run before this file's globals exist.
std::map<std::string, ChildEntry>& entries() {
  static std::map<std::string, ChildEntry> table;
  return table;
}

}  // namespace

bool registerChildEntry(const std::string& name, ChildEntry entry) {
  // Registering a name again replaces the earlier entry.
  entries()[name] = entry;
  return true;
}

pid_t startChild(const std::string& name, int argument) {
  // Everything the child needs is built before the fork: between fork and
  // exec only async-signal-safe calls may run.
  std::vector<std::string> variables{std::string(kEntryVariable) + "=" + name,
                                     std::string(kArgumentVariable) + "=" + std::to_string(argument)};
  std::vector<char*> environment;
  for (char** at = environ; *at != nullptr; ++at) {
    // The prefix matches both variables, so a child starting its own child passes on only the
    // fresh pair.
    if (std::strncmp(*at, "TOLVANE_TEST_CHILD", std::strlen("TOLVANE_TEST_CHILD")) != 0) environment.push_back(*at);
  }
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string program = "/proc/self/exe";
  char* const arguments[] = {program.data(), nullptr};

  const pid_t child = fork();
  if (child == 0) {
    execve(program.c_str(), arguments, environment.data());
    // Exit code 127 marks a failed execve; a failed fork returns -1 instead.
    _exit(127);
  }
  return child;
}

std::optional<int> runChildEntryIfAsked() {
  const char* name = std::getenv(kEntryVariable);
  if (name == nullptr) return std::nullopt;
  const auto found = entries().find(name);
  if (found == entries().end()) return 127;
  const char* argument = std::getenv(kArgumentVariable);
  // A missing argument becomes 0.
  return found->second(argument != nullptr ? std::atoi(argument) : 0);
}

}  // namespace tolvane::test
