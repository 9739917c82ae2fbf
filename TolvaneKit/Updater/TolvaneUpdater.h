#pragma once
// The application's single handle on updating itself. A Linux build is
// updated by the system's package manager or rebuilt from its source tree,
// so there is no in-application update service to start: `start` marks the
// updater as running (the coordinator starts it once at launch), and a check
// for updates shows a notice that says where updates come from. The updater
// never downloads, installs or runs anything.
// Main thread only.

#include <functional>
#include <string>

namespace tolvane::kit {

// What a check for updates tells the user, shown as an informational alert.
struct UpdateNotice {
  std::string messageText;
  std::string informativeText;
  bool operator==(const UpdateNotice&) const = default;
};

class TolvaneUpdater {
public:
  using Presenter = std::function<void(const UpdateNotice&)>;

  // The process-wide instance, created on first use.
  static TolvaneUpdater& shared();
  // The notice every check after start() presents.
  static UpdateNotice notice();

  TolvaneUpdater() = default;
  TolvaneUpdater(const TolvaneUpdater&) = delete;
  TolvaneUpdater& operator=(const TolvaneUpdater&) = delete;

  // Starts the updater once; later calls do nothing. Reports no failure.
  void start();
  bool isStarted() const { return started_; }

  // Presents notice() through the presenter. Before start(), or without a
  // presenter, does nothing.
  void checkForUpdates();

  // Who shows the notice (the application's alert). Replaces the one before.
  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

private:
  bool started_ = false;
  Presenter presenter_;
};

}  // namespace tolvane::kit
