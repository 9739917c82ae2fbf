#pragma once
// The loaded case of the benchmarks: a desktop's other programs (a build, a
// game, a browser's video) keeping processors busy. One process of its own
// per processor this program may run on, but the first, each looping on its
// processor from construction to destruction. Processes, not threads of this
// one: a recognition counts the processors that other programs leave free
// from the machine's busy time less its own process's
// (platform::FreeProcessors), and a loop inside the benchmark's process would
// count as the recognition's own work.

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace tolvane::bench {

class BusyProcessors {
public:
  BusyProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    bool first = true;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      if (first) {
        first = false;
        continue;
      }
      const pid_t child = fork();
      if (child == 0) loopOn(cpu);
      if (child > 0) loops_.push_back(child);
    }
  }
  ~BusyProcessors() {
    for (const pid_t loop : loops_) kill(loop, SIGKILL);
    for (const pid_t loop : loops_) waitpid(loop, nullptr, 0);
  }
  BusyProcessors(const BusyProcessors&) = delete;
  BusyProcessors& operator=(const BusyProcessors&) = delete;

  std::size_t count() const { return loops_.size(); }

private:
  // In the child of a fork from a program with threads: system calls only,
  // until the parent's destructor, or the parent's end, kills it.
  [[noreturn]] static void loopOn(int cpu) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    volatile unsigned long rounds = 0;
    for (;;) rounds = rounds + 1;
  }

  std::vector<pid_t> loops_;
};

}  // namespace tolvane::bench
