/*
 * Inspects and repairs model folders on disk. incompleteFiles and missingModels check a set of
 * required names and return the failing ones sorted. incompleteFiles also runs
 * validateCompiledModelLayout on each compiled-model folder and looks for leftover ".partial"
 * files, and verifyModelsPresent throws for the first missing name. undersizedFiles compares a
 * remote listing with local file sizes, while purgeCorruptedCache and createDirectoryRobustly
 * delete or make folders.
 */
#include "TessaroAudio/Shared/Download/ModelCache.h"

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DomainError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"

#include <algorithm>

namespace tessaro::ModelCache {
namespace fs = std::filesystem;
namespace {

const AppLogger& logger() {
  static const AppLogger instance("DownloadUtils");
  return instance;
}

// Uses symlink_status, so a symbolic link counts as present even when its target is gone; an error
// reading the entry counts as absent.
bool existsAt(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

void createDirectoryRobustly(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  fs::path prefix = folder.is_absolute() ? folder.root_path() : fs::path();
  // At the first missing prefix, create_directories makes the rest in one call; an existing
  // non-directory prefix is replaced. Example: for /a/b/c with /a/b a plain file, /a/b is removed
  // and recreated, then c is missing and gets created.
  for (const auto& component : folder.relative_path()) {
    if (component.empty()) continue;
    prefix /= component;
    auto status = fs::status(prefix, error);
    if (!fs::exists(status)) {
      fs::create_directories(folder);
      return;
    }
    if (!fs::is_directory(status)) {
      logger().warning("Removing file blocking directory creation: " + prefix.string());
      // These calls throw on failure, unlike the status queries above.
      fs::remove(prefix);
      fs::create_directory(prefix);
    }
  }
}

void validateCompiledModelLayout(const fs::path& model, const std::string& name) {
  std::error_code error;
  // An unreadable path gives a status that does not exist, so it is reported as not found.
  auto status = fs::status(model, error);
  if (!fs::exists(status))
    throw DomainError(DomainError::cocoaDomain, DomainError::fileNoSuchFile, "Model file not found: " + name,
                      model.string());
  if (!fs::is_directory(status))
    throw DomainError(DomainError::cocoaDomain, DomainError::fileReadCorruptFile,
                      "Model path is not a directory: " + name, model.string());
  auto data = model / "coremldata.bin";
  if (!fs::exists(data, error)) {
    logger().error("Missing coremldata.bin in " + name);
    throw DomainError(DomainError::cocoaDomain, DomainError::fileReadCorruptFile,
                      "Missing coremldata.bin in model: " + name, data.string());
  }
}

std::vector<std::string> incompleteFiles(const fs::path& folder, const ModelFileSet& requiredFiles) {
  std::vector<std::string> incomplete;
  for (const auto& name : requiredFiles) {
    auto path = folder / name;
    bool unfinished;
    // The 9-character suffix ".mlmodelc" marks a compiled-model folder: "Encoder.mlmodelc" gets
    // the layout and partial-file checks, while "vocab.json" gets only an existence check.
    if (name.size() >= 9 && name.compare(name.size() - 9, 9, ".mlmodelc") == 0) {
      try {
        validateCompiledModelLayout(path, name);
        unfinished = false;
        std::error_code error;
        // An error while walking ends the scan without marking the entry unfinished.
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
          if (it->path().extension() == ".partial") {
            unfinished = true;
            break;
          }
      } catch (const DomainError&) {
        unfinished = true;
      }
    } else {
      unfinished = !existsAt(path);
    }
    if (unfinished) incomplete.push_back(name);
  }
  std::sort(incomplete.begin(), incomplete.end());
  return incomplete;
}

std::vector<std::string> missingModels(const fs::path& folder, const ModelFileSet& models) {
  std::vector<std::string> missing;
  // Checks existence only, so a half-written compiled model counts as present here, unlike in
  // incompleteFiles.
  for (const auto& name : models)
    if (!existsAt(folder / name)) missing.push_back(name);
  std::sort(missing.begin(), missing.end());
  return missing;
}

void verifyModelsPresent(const fs::path& folder, const ModelFileSet& models) {
  auto missing = missingModels(folder, models);
  // missing is sorted, so the alphabetically first name is the one reported.
  if (!missing.empty()) throw DownloadError::modelNotFound(missing.front());
}

void purgeCorruptedCache(const fs::path& folder) {
  if (!existsAt(folder)) return;
  std::error_code error;
  // A failure is logged, not thrown, and the folder is left for the re-download to overwrite.
  fs::remove_all(folder, error);
  if (!error) {
    logger().info("Successfully deleted corrupted cache at " + folder.string());
    return;
  }
  logger().warning("Failed to delete cache: " + error.message());
  logger().info("Will attempt to overwrite during re-download");
}

std::vector<std::string> undersizedFiles(const std::vector<RemoteFile>& remote, const fs::path& folder,
                                         const std::optional<std::string>& subPath) {
  std::vector<std::string> lines;
  for (const auto& file : remote) {
    if (file.size <= 0) continue;
    std::string relative = file.path;
    // With subPath "v2", "v2/vocab.json" is looked up as folder/vocab.json; other paths are used
    // as listed.
    if (subPath && relative.rfind(*subPath + "/", 0) == 0) relative = relative.substr(subPath->size() + 1);
    std::error_code error;
    auto size = fs::file_size(folder / relative, error);
    // A missing or unreadable file, or a directory, counts as 0 bytes. A 100-byte copy of a
    // 2048-byte file gives "vocab.json (100/2048 bytes)".
    std::int64_t local = error ? 0 : static_cast<std::int64_t>(size);
    if (local < file.size)
      lines.push_back(relative + " (" + std::to_string(local) + "/" + std::to_string(file.size) + " bytes)");
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace tessaro::ModelCache
