#pragma once
// Makes sure the StyleTTS2 voice's files are in the synthesis models root,
// fetching what is missing from the model hub: the eight default models, the
// two models of a token-length bucket, the English grapheme-to-phoneme assets
// and the English lexicon (both in the "kokoro" folder). Every operation
// checks the disk first and downloads nothing when all files are present;
// a download that returns without error is trusted. No shared state.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"

#include <filesystem>
#include <optional>

namespace tessaro::StyleTTS2ResourceDownloader {

// The "styletts2" folder below `directory` (nullopt: defaultCacheRoot()).
// Throws StyleTTS2Error::downloadFailed for a failed download; a failed
// models root is thrown unchanged.
std::filesystem::path ensureDefaultModels(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                          const DownloadProgressHandler& progressHandler = {});

// The two models of the 64-, 128- or 256-token bucket in `styletts2Folder`.
// Throws StyleTTS2Error::noBucketAvailable for another size, before touching
// the disk, and downloadFailed for a failed download.
void ensureBucket(int tokens, const std::filesystem::path& styletts2Folder);

// The three G2P assets in the "kokoro" folder below `directory`.
void ensureG2PAssets(const std::optional<std::filesystem::path>& directory = std::nullopt,
                     const DownloadProgressHandler& progressHandler = {});

// The "kokoro" folder below defaultCacheRoot(), created if missing, once
// "us_lexicon_cache.json" is in it. Returns the folder, not the file.
std::filesystem::path ensureLexiconCache();

}  // namespace tessaro::StyleTTS2ResourceDownloader
