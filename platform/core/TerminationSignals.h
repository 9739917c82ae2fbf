#pragma once
// Turns SIGINT and SIGTERM into a call on the main loop, so that the program
// leaves through its normal exit path (and restores what it changed, such as a
// muted output) instead of dying in the middle of a dictation.

#include "platform/core/MainLoop.h"

#include <functional>
#include <thread>

namespace platform {

class TerminationSignals {
public:
  // Installs the handlers. `onSignal` runs on the main loop with the signal
  // number. One instance at a time; the previous handlers return when it is
  // destroyed.
  TerminationSignals(MainLoop& mainLoop, std::function<void(int signal)> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
  MainLoop& mainLoop_;
  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  std::thread watcher_;
};

}  // namespace platform
