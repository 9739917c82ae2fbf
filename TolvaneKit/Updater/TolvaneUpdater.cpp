/*
 * Holds one process-wide updater whose start only sets a flag and logs once, and whose checks,
 * once started and given a presenter, hand the fixed notice to that presenter.
 */
#include "TolvaneKit/Updater/TolvaneUpdater.h"

#include "platform/log/SystemLog.h"

namespace tolvane::kit {

TolvaneUpdater& TolvaneUpdater::shared() {
  // Function-local static: built on the first call, shared by every later one.
  static TolvaneUpdater updater;
  return updater;
}

UpdateNotice TolvaneUpdater::notice() {
  return {"Updates come from your package manager",
          "This build of Tolvane Voice never downloads or installs updates by itself. Update it with your "
          "system's package manager, or build a newer version from its source tree."};
}

void TolvaneUpdater::start() {
  if (started_) return;
  started_ = true;
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Updater",
                               "updates come from the system's package manager");
}

void TolvaneUpdater::checkForUpdates() {
  if (!started_ || !presenter_) return;
  presenter_(notice());
}

}  // namespace tolvane::kit
