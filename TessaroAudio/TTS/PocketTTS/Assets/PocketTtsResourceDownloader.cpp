/*
 * Ensures a PocketTTS language pack exists under the cache's Models/pocket-tts folder.
 * ensureModels checks the pack folder for every file required by the chosen precision and
 * placement. When all are present, it only tidies and backfills; otherwise it downloads the pack
 * subdirectory, using shouldSkipAsset as the filter. Both paths drop the FlowLM step file the
 * precision does not use, and packs with 24 transformer layers also get encoder_recover_pinv.bin.
 * Backfills go through backfillPackFile or fetchSingleFile, and none of their failures stops the
 * call; they are only logged.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"

#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/ModelNames/TtsModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsDownloadSupport.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsConstants.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"

namespace tessaro::PocketTtsResourceDownloader {
namespace {

namespace fs = std::filesystem;
namespace names = ModelNames::PocketTTS;
using PocketTtsDownloadSupport::fetchSingleFile;
using PocketTtsDownloadSupport::logger;

constexpr std::string_view bosBeforeVoiceFile = "bos_before_voice.bin";

// Uses the error_code overload, so a status that cannot be read counts as absent instead of
// throwing, and the file is then fetched again.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string_view precisionName(PocketTtsPrecision precision) {
  return precision == PocketTtsPrecision::int8 ? "int8" : "fp16";
}

// Only the default cache folder is created here; a caller-given folder is used as it is, and
// subfolders are created by the code that writes into them.
fs::path cacheRoot(const std::optional<fs::path>& directory) { return directory ? *directory : TtsCacheDirectory::ensure(); }

// Models/pocket-tts below the cache root.
fs::path repositoryBelowRoot() {
  return fs::path(std::string(PocketTtsConstants::defaultModelsSubdirectory)) / std::string(folderName(Repo::pocketTts));
}

void removeUnusedFlowlmVariant(const fs::path& root, PocketTtsLanguage language, PocketTtsPrecision keeping) {
  // The name chosen is the other precision's file: keeping fp16 removes flowlmStepV2File, and
  // keeping int8 removes flowlmStepFile.
  const std::string name(keeping == PocketTtsPrecision::fp16 ? names::flowlmStepV2File : names::flowlmStepFile);
  try {
    // The link check starts at the cache root, so a symbolic link anywhere on the
    // Models/pocket-tts path aborts the removal, and that failure is logged below instead of
    // thrown.
    if (PocketTtsDownloadSupport::removeCacheEntry(root, repositoryBelowRoot() / repoSubdirectory(language) / name)) {
      logger().info("Removed unused PocketTTS variant on disk: " + name);
    }
  } catch (const std::exception& failure) {
    logger().warning("Failed to remove unused PocketTTS variant " + name + ": " + failure.what());
  }
}

// Fetches constants_bin/<file> of the pack when it is absent; returns the
// byte count written, or nullopt when the file was there.
std::optional<std::size_t> backfillPackFile(std::string_view file, PocketTtsLanguage language,
                                            const fs::path& languageRoot, bool announce,
                                            const platform::CancellationToken& cancellation) {
  const fs::path constantsBin = languageRoot / std::string(names::constantsBinDir);
  const fs::path destination = constantsBin / std::string(file);
  // Presence alone counts; the size or content of an existing file is not checked.
  if (present(destination)) return std::nullopt;
  fs::create_directories(constantsBin);
  const std::string raw(rawValue(language));
  // The repository path is joined with '/' as a plain string, for example
  // <subdirectory>/<constantsBinDir>/bos_before_voice.bin, independent of the local path
  // separator.
  const std::string repositoryPath = repoSubdirectory(language) + "/" + std::string(names::constantsBinDir) + "/" +
                                     std::string(file);
  // Only the bos_before_voice backfill passes true; the speaker projection backfill stays silent
  // unless it writes a file.
  if (announce) logger().info("Backfilling " + std::string(file) + " for cached " + raw + " pack...");
  return fetchSingleFile(repositoryPath, std::string(file) + " (" + raw + ")", destination, cancellation);
}

void ensureBosBeforeVoice(PocketTtsLanguage language, const fs::path& languageRoot,
                          const platform::CancellationToken& cancellation) {
  if (const auto bytes = backfillPackFile(bosBeforeVoiceFile, language, languageRoot, true, cancellation)) {
    logger().info("Wrote bos_before_voice.bin (" + std::to_string(*bytes) + " bytes)");
  }
}

void ensureSpeakerProjWeight(PocketTtsLanguage language, const fs::path& languageRoot,
                             const platform::CancellationToken& cancellation) {
  const std::string raw(rawValue(language));
  try {
    if (const auto bytes =
            backfillPackFile(names::speakerProjWeightFile, language, languageRoot, false, cancellation)) {
      logger().info("Backfilled speaker_proj_weight.bin for " + raw + " (" + std::to_string(*bytes) + " bytes)");
    }
  } catch (const std::exception& failure) {
    // Any failure, including a file the repository does not have, is logged only at debug level,
    // and ensureModels still returns the pack.
    logger().debug("No speaker_proj_weight.bin for " + raw + " (" + failure.what() +
                   "); voice cloning there is unaffected or unsupported.");
  }
}

void ensureEncoderRecoverPinv(const fs::path& repoDir, const platform::CancellationToken& cancellation) {
  const std::string file(names::encoderRecoverPinvFile);
  const fs::path destination = repoDir / file;
  if (present(destination)) return;
  fs::create_directories(repoDir);
  logger().info("Fetching encoder_recover_pinv.bin (voice-clone reprojection)...");
  // This file sits at the repository root, so the bare file name serves both as the repository
  // path and as the download description.
  const std::size_t bytes = fetchSingleFile(file, file, destination, cancellation);
  logger().info("Wrote encoder_recover_pinv.bin (" + std::to_string(bytes) + " bytes)");
}

void tryEnsureEncoderRecoverPinv(const fs::path& repoDir, const platform::CancellationToken& cancellation) {
  try {
    ensureEncoderRecoverPinv(repoDir, cancellation);
  } catch (const std::exception& failure) {
    logger().warning(std::string("Failed to fetch encoder_recover_pinv.bin: ") + failure.what() +
                     ". Non-English live voice cloning will not re-project correctly until it is available; other "
                     "paths are unaffected.");
  }
}

}  // namespace

fs::path repositoryFolder(const std::optional<fs::path>& directory) {
  return cacheRoot(directory) / repositoryBelowRoot();
}

fs::path ensureModels(PocketTtsLanguage language, const std::optional<fs::path>& directory, PocketTtsPrecision precision,
                      PocketTtsModelPlacement placement, const DownloadProgressHandler& progressHandler,
                      const platform::CancellationToken& cancellation) {
  const fs::path root = cacheRoot(directory);
  const fs::path repoDir = root / repositoryBelowRoot();
  const std::string subdirectory = repoSubdirectory(language);
  const fs::path languageRoot = repoDir / subdirectory;
  const std::string raw(rawValue(language));
  const std::string precisionText(precisionName(precision));
  // Only packs with 24 transformer layers get the speaker projection and encoder_recover_pinv
  // backfills; other packs skip both.
  const bool deepPack = transformerLayers(language) == 24;
  const ModelFileSet required = names::requiredModels(precision, placement);

  // Existence of each required name is enough, so a cache whose files are present but damaged
  // still takes this branch.
  if (TtsRepositoryFolder::holdsAll(languageRoot, required)) {
    logger().info("PocketTTS " + raw + " (" + precisionText + ") models found in cache");
    // Runs for cached packs too, so a cache that still holds both FlowLM variants is trimmed.
    removeUnusedFlowlmVariant(root, language, precision);
    try {
      // A failed bos_before_voice backfill becomes a warning, so a cached pack is returned even
      // when the fetch fails.
      ensureBosBeforeVoice(language, languageRoot, cancellation);
    } catch (const std::exception& failure) {
      logger().warning("Failed to backfill bos_before_voice.bin for " + raw + ": " + failure.what() +
                       ". Cloned-voice v1 prefill will fail until this file is available; shipped snapshot voices "
                       "are unaffected.");
    }
    if (deepPack) {
      ensureSpeakerProjWeight(language, languageRoot, cancellation);
      tryEnsureEncoderRecoverPinv(repoDir, cancellation);
    }
    return languageRoot;
  }

  logger().info("Downloading PocketTTS " + raw + " (" + precisionText + ") language pack from HuggingFace (" +
                subdirectory + ")...");
  // The filter receives each path relative to the repository and returns true to leave it out;
  // progress is reported only for this download.
  ModelHub::downloadSubdirectory(
      Repo::pocketTts, subdirectory, repoDir, DownloadConfig::defaultConfig(), progressHandler,
      [&required](const std::string& path) { return shouldSkipAsset(path, required); }, std::nullopt, cancellation);
  removeUnusedFlowlmVariant(root, language, precision);
  // This check runs only after a download; the cached branch above has already returned.
  if (placement == PocketTtsModelPlacement::aneState && !present(languageRoot / std::string(names::pocketStateFile))) {
    throw PocketTTSError::modelNotFound(
        "pocket_state.mlmodelc is required for the `.aneState` placement but is not published upstream. Install the "
        "Trial 23 multifunction artifact at " +
        languageRoot.string() + ".");
  }
  // After a download, bos_before_voice and speaker_proj_weight are not backfilled separately; only
  // encoder_recover_pinv, which lives outside the pack subdirectory, is fetched.
  if (deepPack) tryEnsureEncoderRecoverPinv(repoDir, cancellation);
  return languageRoot;
}

bool shouldSkipAsset(std::string_view path, const ModelFileSet& required) {
  const auto lastSlash = path.rfind('/');
  const std::string_view last = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
  // Only the last component is matched here, so 'a/b/verify.wav' is skipped but 'verify.wav.bak'
  // is not.
  if (last == ".DS_Store" || last == "verify.wav") return true;
  // Skips a path that is a .mlpackage or lies anywhere inside one.
  if (last.ends_with(".mlpackage") || path.find(".mlpackage/") != std::string_view::npos) return true;
  bool bundleSeen = false;
  std::size_t begin = 0;
  // Visits each component: 'v2.1/en/x.mlmodelc/w.bin' gives v2.1, en, x.mlmodelc and w.bin. The
  // `<=` lets the final component be visited, and empty pieces from doubled or trailing slashes
  // are skipped.
  while (begin <= path.size()) {
    const auto end = std::min(path.find('/', begin), path.size());
    const std::string_view piece = path.substr(begin, end - begin);
    begin = end + 1;
    if (piece.empty()) continue;
    // Only the first .mlmodelc component decides. A bundle outside `required` skips the whole
    // path, while a nested name ending in .mlmodelc inside a required bundle is not checked.
    if (!bundleSeen && piece.ends_with(".mlmodelc")) {
      if (!required.contains(piece)) return true;
      bundleSeen = true;
    }
    // A component named exactly 'constants' skips the path at any depth; 'constants_bin' does not
    // match.
    if (piece == "constants") return true;
  }
  return false;
}

}  // namespace tessaro::PocketTtsResourceDownloader
