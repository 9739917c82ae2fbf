#pragma once
// What the running system offers that some model features depend on, behind
// a provider that tests replace. Features written for a minimum release of
// another operating system ask this instead of a version number: on Linux the
// machine-learning runtime is our own, so the answers are fixed by this build.

#include <optional>

namespace platform {

struct PlatformVersion {
  // The major release of an operating system that numbers its releases that
  // way; absent on Linux.
  std::optional<int> majorVersion;
  // Whether the machine-learning runtime offers model state and multifunction
  // models (one model folder, several named functions).
  bool hasStatefulModels = true;
};

// The current answers: the installed override, else this system's.
PlatformVersion currentPlatformVersion();

// Installs answers for the whole process (nullopt: this system's again).
// Meant for tests; thread-safe.
void overridePlatformVersion(std::optional<PlatformVersion> version);

}  // namespace platform
