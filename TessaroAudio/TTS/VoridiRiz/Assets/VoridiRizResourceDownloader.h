#pragma once
// Makes the Kokoro voice's files present in the local model cache, looking
// at the disk first and fetching only what is missing. Whole model sets (a
// variant's stages, vocabulary and default voice; the shared English G2P
// models) come through the hub's repository download, after the cache repair
// of old stage bundles; single files (other voice packs, the Mandarin
// dictionaries, the jieba tables, the g2pW text files, the English lexicon)
// are fetched one by one and written atomically. Required assets throw;
// optional ones log one message and give nothing, so the caller degrades.
// No shared state; blocking calls for worker threads.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVariant.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::VoridiRizResourceDownloader {

inline constexpr std::string_view modelsSubdirectory = "Models";

// The variant's repository folder below `directory` (default: the synthesis
// cache + "Models"). Errors of the repair and the download pass through.
std::filesystem::path ensureModels(VoridiRizVariant variant, const std::optional<std::filesystem::path>& directory,
                                   const DownloadProgressHandler& progressHandler = {});

// The voice's file. The name keeps only letters, numbers and "_"; nothing
// left throws VoridiRizError::downloadFailed("Invalid voice name: <voice>").
std::filesystem::path ensureVoicePack(const std::string& voice, const std::filesystem::path& repoDirectory,
                                      VoridiRizVariant variant);

// repoDirectory/"g2p" with both pinyin dictionaries; errors pass through.
std::filesystem::path ensureMandarinG2P(const std::filesystem::path& repoDirectory,
                                        const DownloadProgressHandler& progressHandler = {});
// repoDirectory/"g2p" with the three jieba tables, or nothing (one warning).
std::optional<std::filesystem::path> ensureMandarinJiebaHmm(const std::filesystem::path& repoDirectory);
// repoDirectory/"g2pw" with the two text files and the bundle, or nothing (one message).
std::optional<std::filesystem::path> ensureMandarinG2pw(const std::filesystem::path& repoDirectory);

// The shared English G2P models in the "kokoro" folder; errors pass through.
void ensureG2PAssets(const std::optional<std::filesystem::path>& directory,
                     const DownloadProgressHandler& progressHandler = {});
// The "kokoro" folder holding "us_lexicon_cache.json", or nothing (one warning).
std::optional<std::filesystem::path> ensureEnglishLexicon(const std::optional<std::filesystem::path>& directory);

}  // namespace tessaro::VoridiRizResourceDownloader
