#include "platform/core/PlatformVersion.h"

#include <mutex>

namespace platform {
namespace {

std::mutex mutex;
std::optional<PlatformVersion> installed;

}  // namespace

PlatformVersion currentPlatformVersion() {
  std::lock_guard lock(mutex);
  // Linux: no release number to compare, and the runtime built here has model state and functions.
  return installed.value_or(PlatformVersion{std::nullopt, true});
}

void overridePlatformVersion(std::optional<PlatformVersion> version) {
  std::lock_guard lock(mutex);
  installed = version;
}

}  // namespace platform
