/*
 * Finds stage bundles whose model.mil lacks the flexible-shape marker and replaces them by
 * downloading the repository again. repairIfNeeded() holds the coordinator's mutex throughout. It
 * first lets recoverInterruptedMigration() settle backups left by an earlier run, then moves each
 * unmarked bundle to its backup name through the injected mover. After downloading, it rechecks
 * the marker and either deletes the backups or calls rollback() to put them back. The helpers
 * never follow symbolic links when testing for or removing entries.
 */
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizModelCacheMigration.h"

#include "TessaroAudio/ModelNames/G2PModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

#include <algorithm>
#include <exception>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Whether anything, a symbolic link included, is at the path (never following it).
bool entryExists(const fs::path& path) {
  std::error_code error;
  // Any error while querying the status is treated as absence.
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool carriesMarker(const fs::path& bundle) {
  try {
    // Reads the whole file and searches it for the marker bytes; an unreadable or missing
    // model.mil counts as unmarked.
    return readFileContents(bundle / "model.mil").find(VoridiRizModelCompatibility::flexibleShapeAttribute()) !=
           std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

// A bundle "x" is backed up to "x.pre-flexible-shape-migration" in the same folder.
fs::path backupOf(const fs::path& folder, const std::string& name) {
  return folder / (name + std::string(VoridiRizModelCacheMigrationCoordinator::backupSuffix));
}

// Removes the entry itself: a link is unlinked, a folder removed with its contents.
void removeEntry(const fs::path& path) { fs::remove_all(path); }

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::vector<std::string> sortedNames(const ModelFileSet& names) {
  std::vector<std::string> sorted(names.begin(), names.end());
  // Sorting makes moves, logs and recovery follow a fixed order, whatever the set's own order.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

std::string_view VoridiRizModelCompatibility::flexibleShapeAttribute() { return "[FlexibleShapeInformation ="; }

std::vector<std::string> VoridiRizModelCompatibility::existingBundlesRequiringMigration(const fs::path& folder,
                                                                                        const ModelFileSet& modelNames) {
  std::vector<std::string> needing;
  for (const auto& name : sortedNames(modelNames)) {
    // Absent bundles are skipped, so only existing entries are ever moved aside.
    if (!entryExists(folder / name)) continue;
    if (!carriesMarker(folder / name)) needing.push_back(name);
  }
  return needing;
}

VoridiRizModelCacheMigrationCoordinator& VoridiRizModelCacheMigrationCoordinator::shared() {
  static VoridiRizModelCacheMigrationCoordinator instance(
      [](const fs::path& from, const fs::path& to) { fs::rename(from, to); });
  return instance;
}

VoridiRizModelCacheMigrationCoordinator::VoridiRizModelCacheMigrationCoordinator(Mover mover)
    : mover_(std::move(mover)) {}

void VoridiRizModelCacheMigrationCoordinator::repairIfNeeded(Repo repo, const fs::path& modelsDirectory,
                                                             const fs::path& repoDirectory,
                                                             const DownloadProgressHandler& progressHandler) {
  const ModelFileSet& bundles = ModelNames::VoridiRiz::requiredCoreMLModels();
  // Held through the download: a second repair of the same folder would
  // otherwise take the backups of this one for a crash and restore them
  // under the download's feet.
  std::lock_guard lock(mutex_);
  // Runs under the lock and before the scan, so a bundle restored from an old backup is examined
  // like any other.
  recoverInterruptedMigration(repoDirectory, bundles);
  const std::vector<std::string> needing =
      VoridiRizModelCompatibility::existingBundlesRequiringMigration(repoDirectory, bundles);
  if (needing.empty()) return;
  logger_.warning("Replacing legacy Kokoro ANE bundles without OS 27 flexible-shape metadata: " + joined(needing));
  std::vector<std::string> moved;
  for (const auto& name : needing) {
    try {
      // A failed move rolls back only the bundles already moved; the one that failed was never
      // added to moved.
      mover_(repoDirectory / name, backupOf(repoDirectory, name));
    } catch (...) {
      rollback(moved, repoDirectory);
      throw;
    }
    moved.push_back(name);
  }
  try {
    // Any download error restores every moved bundle before it is rethrown.
    ModelHub::download(repo, modelsDirectory, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
  } catch (...) {
    rollback(moved, repoDirectory);
    throw;
  }
  std::vector<std::string> lacking;
  for (const auto& name : moved) {
    // Only moved bundles are rechecked; a bundle that did not exist before is not verified here.
    if (!carriesMarker(repoDirectory / name)) lacking.push_back(name);
  }
  if (!lacking.empty()) {
    // rollback() removes the unmarked replacements and renames each backup back before the error
    // is thrown.
    rollback(moved, repoDirectory);
    throw VoridiRizError::downloadFailed("Replacement bundles still lack FlexibleShapeInformation: " + joined(lacking));
  }
  for (const auto& name : moved) {
    const fs::path backup = backupOf(repoDirectory, name);
    try {
      // A failure to delete a backup is only logged, since the new bundle is already verified. The
      // next recovery finds the bundle marked and removes the leftover.
      removeEntry(backup);
    } catch (const std::exception& failure) {
      logger_.warning("Could not remove Kokoro ANE migration backup at " + backup.string() + ": " + failure.what());
    }
  }
  logger_.info("Kokoro ANE flexible-shape cache migration completed");
}

void VoridiRizModelCacheMigrationCoordinator::recoverInterruptedMigration(const fs::path& folder,
                                                                         const ModelFileSet& modelNames) {
  for (const auto& name : sortedNames(modelNames)) {
    const fs::path backup = backupOf(folder, name);
    if (!entryExists(backup)) continue;
    const fs::path bundle = folder / name;
    // A marked bundle means the earlier run got far enough that the backup is stale, so only the
    // backup is removed.
    if (entryExists(bundle) && carriesMarker(bundle)) {
      try {
        removeEntry(backup);
      } catch (const std::exception& failure) {
        logger_.warning("Could not remove stale Kokoro ANE migration backup at " + backup.string() + ": " +
                        failure.what());
      }
      continue;
    }
    // Otherwise the bundle is unmarked or missing, so it is removed and the backup renamed back.
    // Errors here are not caught and abort the repair.
    if (entryExists(bundle)) removeEntry(bundle);
    mover_(backup, bundle);
    logger_.info("Recovered interrupted Kokoro ANE cache migration for " + name);
  }
}

void VoridiRizModelCacheMigrationCoordinator::rollback(const std::vector<std::string>& moved, const fs::path& folder) {
  // Reverse order undoes the moves last-first.
  for (auto name = moved.rbegin(); name != moved.rend(); ++name) {
    const fs::path bundle = folder / *name;
    const fs::path backup = backupOf(folder, *name);
    try {
      if (entryExists(bundle)) removeEntry(bundle);
    } catch (const std::exception& failure) {
      logger_.error("Failed to roll back Kokoro ANE cache migration for " + *name + ": " + failure.what());
      // If the new bundle cannot be removed, the backup stays where it is instead of being renamed
      // over it, so a later recovery can still restore it.
      continue;
    }
    try {
      if (entryExists(backup)) mover_(backup, bundle);
    } catch (const std::exception& failure) {
      logger_.error("Failed to roll back Kokoro ANE cache migration for " + *name + ": " + failure.what());
    }
  }
}

}  // namespace tessaro
