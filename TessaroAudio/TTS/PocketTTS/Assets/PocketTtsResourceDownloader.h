#pragma once
// Puts the PocketTTS assets on disk below <root>/Models/pocket-tts (root: the
// caller's folder, or the synthesis cache folder): a language pack for a
// precision and placement, with the repairs of caches written by older
// releases (the unused FlowLM variant removed, three single files
// backfilled); named voices; the shared and the per-pack Mimi encoders.
// Required assets make an operation fail; optional ones give one log line.
//
// No shared state besides the logger; blocking calls for worker threads, each
// stopping promptly when `cancellation` is cancelled. Concurrent calls for
// the same files are not coordinated.

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsPrecision.h"
#include "platform/core/Cancellation.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::PocketTtsResourceDownloader {

// The hub repository every asset comes from, and its local folder name.
inline constexpr std::string_view repositoryId = "TessaroInference/pocket-tts-coreml";

// <root>/Models/pocket-tts for `directory` as root, else the synthesis cache
// folder (created; its creation error is thrown).
std::filesystem::path repositoryFolder(const std::optional<std::filesystem::path>& directory);

// The language-pack folder <root>/Models/pocket-tts/v2.1/<raw> once every name
// of ModelNames::PocketTTS::requiredModels(precision, placement) exists there.
// Cached: existence alone counts; backfills of absent single files follow.
// Otherwise the pack folder is fetched with shouldSkipAsset as filter. The
// FlowLM variant the precision does not use is removed either way. Throws the
// download's errors unchanged, PocketTTSError::modelNotFound when the
// aneState model is still missing after a download, or the cache folder's
// creation error. `progressHandler` hears only the folder download.
std::filesystem::path ensureModels(PocketTtsLanguage language, const std::optional<std::filesystem::path>& directory,
                                   PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                   const DownloadProgressHandler& progressHandler = {},
                                   const platform::CancellationToken& cancellation = {});

// Whether a pack download leaves out `path` (relative to the repository root,
// a file or a folder): ".DS_Store", "verify.wav", packages, compiled models
// outside `required`, and "constants" folders.
bool shouldSkipAsset(std::string_view path, const ModelFileSet& required);

// The voice `name` of the pack in `languageRoot` (as ensureModels returned
// it), fetched into its constants_bin when absent. The file name keeps the
// name's letters, numbers and "_". Throws PocketTTSError::processingFailed
// ("Invalid voice name: …") when nothing is kept, AssetDownloader::Error for
// an answer outside 2xx (nothing written), and the transfer's, the write's and
// the voice loader's errors.
PocketTtsVoiceData ensureVoice(const std::string& name, PocketTtsLanguage language,
                               const std::filesystem::path& languageRoot,
                               const platform::CancellationToken& cancellation = {});

// The shared encoder folder "mimi_encoderv2.mlmodelc" in the repository
// folder, fetched when absent (presence alone counts). Throws the download's
// errors, or PocketTTSError::downloadFailed when the folder is still missing.
std::filesystem::path ensureMimiEncoder(const std::optional<std::filesystem::path>& directory,
                                        const platform::CancellationToken& cancellation = {});

// The pack's own encoder "v2.1/<raw>/mimi_encoderv3.mlmodelc" once it is
// complete (fetched, or resumed; one clear and fetch again when a fetch still
// leaves it incomplete), or nullopt when the caller is to use the shared
// encoder with re-projection. Only a cancellation is thrown; every other
// failure is a warning.
std::optional<std::filesystem::path> ensurePackMimiEncoder(PocketTtsLanguage language,
                                                           const std::optional<std::filesystem::path>& directory,
                                                           const platform::CancellationToken& cancellation = {});

}  // namespace tessaro::PocketTtsResourceDownloader
