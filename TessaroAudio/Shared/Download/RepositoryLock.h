#pragma once
// One load of a repository folder at a time in this process: a second load of
// the same folder waits until the first has downloaded (or failed) instead of
// fetching, deleting or loading the same files beside it.

#include "platform/core/Cancellation.h"

#include <filesystem>
#include <string>

namespace tessaro {

class RepositoryLock {
public:
  // Blocks until no other holder has `folder`. Throws
  // platform::CancellationError when `cancellation` is cancelled first.
  RepositoryLock(const std::filesystem::path& folder, const platform::CancellationToken& cancellation);
  ~RepositoryLock();
  RepositoryLock(const RepositoryLock&) = delete;

  // How many callers are waiting for `folder` right now (for diagnostics and tests).
  static int waiting(const std::filesystem::path& folder);
  RepositoryLock& operator=(const RepositoryLock&) = delete;

private:
  std::string key_;
};

}  // namespace tessaro
