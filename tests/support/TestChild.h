#pragma once
// A test's child process started afresh: the test program run again to do
// one named thing, instead of a fork of the test's own process. A forked copy
// of a process carries what earlier tests of the same program left behind,
// and some libraries refuse to work in it at all: the sound server's client
// will not connect from a fork of a process that has used it.

#include <optional>
#include <string>
#include <sys/types.h>

namespace tolvane::test {

// What a child runs: it is handed the number its starter passed (a file
// descriptor, say; descriptors without close-on-exec are inherited) and
// answers the process's exit code.
using ChildEntry = int (*)(int argument);

// Makes `entry` startable as `name`. Returns true, so that a test file can
// register its entries in a namespace-scope initializer.
bool registerChildEntry(const std::string& name, ChildEntry entry);

// Starts the test program again, with this process's environment, to run the
// entry `name` with `argument`. Returns the child's process id, or -1 when it
// could not be started.
pid_t startChild(const std::string& name, int argument);

// In the test program's main, before anything else: when this process was
// started as a child, runs its entry and answers its exit code (127 for an
// entry no test registered).
std::optional<int> runChildEntryIfAsked();

}  // namespace tolvane::test
