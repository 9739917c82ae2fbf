#pragma once
// Finds a Dizezed size's models ("encoder.mlmodelc" and the eight
// synthesizers) in its folder below the base folder (the caller's, or the
// synthesis models root) and fetches the size from the model hub when any is
// missing. A download that returns without error is trusted. No shared
// state; a blocking call for worker threads.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/Dizezed/InflectVariant.h"

#include <filesystem>
#include <optional>

namespace tessaro::InflectResourceDownloader {

// The size's repository folder ("inflect-v2-coreml/micro" or ".../nano"
// below the base folder). Throws InflectError::downloadFailed with the hub's
// text; a cache folder that cannot be created throws the file system's error.
std::filesystem::path ensureModels(InflectVariant variant, const std::optional<std::filesystem::path>& directory,
                                   const DownloadProgressHandler& progressHandler = {});

}  // namespace tessaro::InflectResourceDownloader
