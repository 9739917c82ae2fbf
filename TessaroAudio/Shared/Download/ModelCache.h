#pragma once
// Checks and repairs of the on-disk model folders: which required entries are
// missing or unfinished, whether a compiled model folder is whole, deleting a
// corrupted folder, and which local files are smaller than the hub says.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/Shared/Download/RemoteFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::ModelCache {

// Makes the folder even when a plain file blocks a component of its path
// (the file is removed, with a warning). Throws std::filesystem::filesystem_error.
void createDirectoryRobustly(const std::filesystem::path& folder);

// Required names that are missing or unfinished, sorted: a ".mlmodelc" whose
// layout fails or that holds a ".partial" file anywhere below it; any other
// name with nothing at its path.
std::vector<std::string> incompleteFiles(const std::filesystem::path& folder, const ModelFileSet& requiredFiles);

// Names with nothing at folder/name, sorted.
std::vector<std::string> missingModels(const std::filesystem::path& folder, const ModelFileSet& models);

// Throws DownloadError::modelNotFound naming the first missing name.
void verifyModelsPresent(const std::filesystem::path& folder, const ModelFileSet& models);

// Throws DomainError (domain Cocoa): 4 when nothing is there, 259 when it is
// not a folder or holds no "coremldata.bin" (then the path names that file).
void validateCompiledModelLayout(const std::filesystem::path& model, const std::string& name);

// Deletes the folder and its contents; never throws.
void purgeCorruptedCache(const std::filesystem::path& folder);

// "relative path (local/listed bytes)" for every listed file with a positive
// size whose local copy is smaller (missing counts 0), sorted.
std::vector<std::string> undersizedFiles(const std::vector<RemoteFile>& remote, const std::filesystem::path& folder,
                                         const std::optional<std::string>& subPath);

}  // namespace tessaro::ModelCache
