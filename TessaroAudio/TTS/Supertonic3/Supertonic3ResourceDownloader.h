#pragma once
// Finds the Supertonic-3 files in "supertonic-3" below the base folder (the
// caller's, or the synthesis models root) and fetches them from the model hub
// when any is missing: the models of a vector-estimator choice with the two
// companion files, and one stock voice's style at a time. A download that
// returns without error is trusted. No shared state; blocking calls for
// worker threads.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Voice.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tessaro::Supertonic3ResourceDownloader {

// The repository folder once the files of ModelNames::Supertonic3::requiredFiles(veVariant)
// are there ("dyn-int8", "ane-int4" or none). Throws Supertonic3Error::downloadFailed
// with the hub's text; a cache folder that cannot be created throws the file system's error.
std::filesystem::path ensureModels(const std::optional<std::filesystem::path>& directory,
                                   const std::optional<std::string>& veVariant,
                                   const DownloadProgressHandler& progressHandler = {});

// The voice's style file, fetching only that file when it is missing.
// Throws Supertonic3Error::downloadFailed ("voice M1: …", "voice M1 missing after download").
std::filesystem::path downloadVoiceStyle(Supertonic3Voice voice, const std::optional<std::filesystem::path>& directory,
                                         const DownloadProgressHandler& progressHandler = {});

// downloadVoiceStyle, then Supertonic3VoiceStyle::load of the file.
Supertonic3VoiceStyle loadVoiceStyle(Supertonic3Voice voice, const std::optional<std::filesystem::path>& directory,
                                     const DownloadProgressHandler& progressHandler = {});

}  // namespace tessaro::Supertonic3ResourceDownloader
