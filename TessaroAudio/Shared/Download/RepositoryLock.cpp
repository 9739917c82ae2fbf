/*
 * Lets only one holder per repository folder proceed at a time, through a shared set of held keys,
 * a condition variable and a count of waiters. The constructor waits until its key is free and
 * inserts it; the destructor erases it and wakes every waiter, which re-check so one takes it.
 */
#include "TessaroAudio/Shared/Download/RepositoryLock.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace tessaro {
namespace {

struct Holders {
  std::mutex mutex;
  std::condition_variable released;
  std::set<std::string> folders;
  std::multiset<std::string> waiters;
};

// Absolute and lexically normalised, so "a/../b" and "b" share a key; symlinks are not resolved.
std::string keyOf(const std::filesystem::path& folder) {
  return std::filesystem::absolute(folder).lexically_normal().string();
}

Holders& holders() {
  static Holders instance;
  return instance;
}

}  // namespace

RepositoryLock::RepositoryLock(const std::filesystem::path& folder, const platform::CancellationToken& cancellation)
    : key_(keyOf(folder)) {
  auto& all = holders();
  // Notifying under the mutex keeps a cancel from slipping between a waiter's check and its wait.
  auto wake = cancellation.onCancel([&all] {
    std::lock_guard lock(all.mutex);
    all.released.notify_all();
  });
  std::unique_lock lock(all.mutex);
  auto waiter = all.waiters.insert(key_);
  all.released.wait(lock, [&] { return !all.folders.count(key_) || cancellation.isCancelled(); });
  all.waiters.erase(waiter);
  // A cancellation that finds the folder already free still takes the lock; only a folder still
  // held throws.
  if (all.folders.count(key_)) throw platform::CancellationError();
  all.folders.insert(key_);
}

int RepositoryLock::waiting(const std::filesystem::path& folder) {
  auto& all = holders();
  std::lock_guard lock(all.mutex);
  return static_cast<int>(all.waiters.count(keyOf(folder)));
}

RepositoryLock::~RepositoryLock() {
  auto& all = holders();
  {
    std::lock_guard lock(all.mutex);
    all.folders.erase(key_);
  }
  all.released.notify_all();
}

}  // namespace tessaro
