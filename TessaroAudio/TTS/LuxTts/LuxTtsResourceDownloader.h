#pragma once
// Finds the LuxTTS files of one variant in "luxtts" below the base folder
// (the caller's, or the synthesis models root) and fetches the variant from
// the model hub when any of them is missing. A download that returns without
// error is trusted. No shared state; a blocking call for worker threads.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tessaro::LuxTtsResourceDownloader {

// The repository folder once every file of ModelNames::LuxTts::requiredFiles(variant)
// is there. Throws LuxTtsError::downloadFailed with the hub's text; a cache
// folder that cannot be created throws the file system's error.
std::filesystem::path ensureModels(const std::optional<std::filesystem::path>& directory, const std::string& variant,
                                   const DownloadProgressHandler& progressHandler = {});

}  // namespace tessaro::LuxTtsResourceDownloader
