#pragma once
// The application's updater. On Linux the application is updated by the
// system's package manager or from its source tree, so starting the updater
// only notes that once in the system log; it keeps the call in the start-up
// order for a desktop that has an in-application update service.
// Main thread only.

namespace tolvane {

class TolvaneUpdater {
public:
  static TolvaneUpdater& shared();

  // Starts the updater once; later calls do nothing. Reports no failure.
  void start();
  bool isStarted() const { return started_; }

private:
  bool started_ = false;
};

}  // namespace tolvane
