/*
 * Keeps one process-wide updater whose start() only sets a flag and writes one informational log
 * line.
 */
#include "app/Core/TolvaneUpdater.h"

#include "platform/log/SystemLog.h"

namespace tolvane {

TolvaneUpdater& TolvaneUpdater::shared() {
  // A function-local static, built on the first call.
  static TolvaneUpdater updater;
  return updater;
}

void TolvaneUpdater::start() {
  if (started_) return;
  started_ = true;
  platform::systemLog()->write(platform::LogLevel::info, "Tolvane Voice", "Updater",
                               "updates come from the system's package manager");
}

}  // namespace tolvane
