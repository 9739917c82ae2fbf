#pragma once
// Repairs cached Kokoro stage bundles that lack flexible-shape metadata: each
// such bundle is moved aside to "<name>.pre-flexible-shape-migration", the
// repository is downloaded again, the replacements are verified, and the old
// bundles are then deleted, or put back when anything failed. Leftover
// backups of an interrupted repair are discarded or restored first.
//
// Only the seven stage bundles and their backups inside the repository folder
// are ever moved or deleted, and no symbolic link is followed for that: a
// linked bundle is moved or removed as the link itself.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

namespace VoridiRizModelCompatibility {
// The bytes of "[FlexibleShapeInformation =", whose presence anywhere in a
// bundle's "model.mil" marks it flexible-shape.
std::string_view flexibleShapeAttribute();
// Names, ascending, of the existing bundles whose "model.mil" cannot be read
// or lacks the marker. Missing bundles are not concerned.
std::vector<std::string> existingBundlesRequiringMigration(const std::filesystem::path& folder,
                                                           const ModelFileSet& modelNames);
}  // namespace VoridiRizModelCompatibility

class VoridiRizModelCacheMigrationCoordinator {
 public:
  static constexpr std::string_view backupSuffix = ".pre-flexible-shape-migration";

  // Renames one entry without following a link at either end (std::filesystem::rename).
  using Mover = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

  static VoridiRizModelCacheMigrationCoordinator& shared();
  // A coordinator of its own, moving entries with `mover` (tests use one that fails).
  explicit VoridiRizModelCacheMigrationCoordinator(Mover mover);

  // Recovers, finds the bundles needing replacement, moves them aside,
  // downloads the repository into `modelsDirectory`, verifies and finishes.
  // Throws the recovery's or a move's file-system error, the download's
  // error, or VoridiRizError::downloadFailed naming replacements still
  // unmarked; every failure after a move leaves the old bundles in place.
  // Blocking; one repair at a time, its download included.
  void repairIfNeeded(Repo repo, const std::filesystem::path& modelsDirectory,
                      const std::filesystem::path& repoDirectory, const DownloadProgressHandler& progressHandler = {});

 private:
  void recoverInterruptedMigration(const std::filesystem::path& folder, const ModelFileSet& modelNames);
  void rollback(const std::vector<std::string>& moved, const std::filesystem::path& folder);

  const Mover mover_;
  const AppLogger logger_{"VoridiRizModelCacheMigration"};
  std::mutex mutex_;
};

}  // namespace tessaro
