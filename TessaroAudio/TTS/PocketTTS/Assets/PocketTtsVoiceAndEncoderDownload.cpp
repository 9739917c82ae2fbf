// The fetch-on-demand assets of PocketTtsResourceDownloader: named voices
// and the two Mimi encoders used for voice cloning.

#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/ModelNames/TtsModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelCache.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RetryPolicy.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsDownloadSupport.h"
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"

namespace tessaro::PocketTtsResourceDownloader {
namespace {

namespace fs = std::filesystem;
namespace names = ModelNames::PocketTTS;
using PocketTtsDownloadSupport::logger;

// Uses the error_code overload, so a status that cannot be read counts as absent and leads to a
// fetch instead of an exception.
bool onDisk(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Takes one repository subfolder with the default configuration and empty progress and filter
// arguments.
void downloadFolder(const std::string& subdirectory, const fs::path& repoDir,
                    const platform::CancellationToken& cancellation) {
  ModelHub::downloadSubdirectory(Repo::pocketTts, subdirectory, repoDir, DownloadConfig::defaultConfig(), {}, {},
                                 std::nullopt, cancellation);
}

}  // namespace

PocketTtsVoiceData ensureVoice(const std::string& name, PocketTtsLanguage language, const fs::path& languageRoot,
                               const platform::CancellationToken& cancellation) {
  // The sanitized name decides the file, so 'my voice!' and 'myvoice' map to the same safetensors
  // file.
  const std::string kept = PocketTtsConstantsLoader::sanitizedVoiceName(name);
  if (kept.empty()) throw PocketTTSError::processingFailed("Invalid voice name: " + name);
  const std::string fileName = kept + ".safetensors";
  const fs::path file = languageRoot / std::string(names::constantsBinDir) / fileName;
  // loadVoice receives the original name and sanitizes it itself, so it arrives at the same file
  // checked here.
  if (onDisk(file)) return PocketTtsConstantsLoader::loadVoice(name, languageRoot);

  const std::string raw(rawValue(language));
  const std::string repositoryPath = repoSubdirectory(language) + "/" + std::string(names::constantsBinDir) + "/" + fileName;
  logger().info("Downloading voice '" + kept + "' for " + raw + " from HuggingFace (" + repositoryPath + ")...");
  // The write is atomic, so a failed fetch leaves no partial file behind, and a later call fetches
  // again.
  const std::size_t bytes = PocketTtsDownloadSupport::fetchSingleFile(
      repositoryPath, kept + " voice prompt (" + raw + ")", file, cancellation);
  // Integer division: 5000 bytes are logged as 4 KB.
  logger().info("Downloaded voice '" + kept + "' (" + std::to_string(bytes / 1024) + " KB)");
  // A fresh download is read back from disk, through the same loader as the cached case.
  return PocketTtsConstantsLoader::loadVoice(name, languageRoot);
}

fs::path ensureMimiEncoder(const std::optional<fs::path>& directory, const platform::CancellationToken& cancellation) {
  const fs::path repoDir = repositoryFolder(directory);
  const std::string bundleName(names::mimiEncoderFile);
  const fs::path bundle = repoDir / bundleName;
  // Presence of the bundle folder alone counts; its contents are not checked.
  if (onDisk(bundle)) {
    logger().info("Mimi encoder found in cache");
    return bundle;
  }
  fs::create_directories(repoDir);
  logger().info("Downloading Mimi encoder for voice cloning...");
  downloadFolder(bundleName, repoDir, cancellation);
  // Checked again after the download, so a fetch that leaves no folder becomes downloadFailed
  // instead of a returned path.
  if (!onDisk(bundle)) throw PocketTTSError::downloadFailed("Failed to download Mimi encoder model");
  return bundle;
}

std::optional<fs::path> ensurePackMimiEncoder(PocketTtsLanguage language, const std::optional<fs::path>& directory,
                                              const platform::CancellationToken& cancellation) {
  const std::string raw(rawValue(language));
  const std::string relative = repoSubdirectory(language) + "/" + std::string(names::mimiEncoderV3File);
  try {
    const fs::path repoDir = repositoryFolder(directory);
    const fs::path bundle = repoDir / relative;
    // Completeness is judged by ModelCache::incompleteFiles for this one relative path; an empty
    // list counts as complete.
    const auto complete = [&] { return ModelCache::incompleteFiles(repoDir, {relative}).empty(); };
    if (complete()) return bundle;
    fs::create_directories(repoDir);
    logger().info("Downloading per-language Mimi encoder for " + raw + " voice cloning...");
    downloadFolder(relative, repoDir, cancellation);
    // A second check after the first fetch: a resumed download that still leaves files incomplete
    // falls through to one clear and refetch.
    if (complete()) return bundle;

    logger().warning("Per-language Mimi encoder bundle for " + raw +
                     " is corrupt after resume; clearing and re-downloading once...");
    try {
      // Checked for links from the cache root down, two levels above the repository folder.
      PocketTtsDownloadSupport::removeCacheEntry(repoDir.parent_path().parent_path(),
                                                 repoDir.parent_path().filename() / repoDir.filename() / relative);
    } catch (const std::exception&) {
      // A bundle that cannot be cleared is fetched over; the check below judges the result.
    }
    // Exactly one more fetch; if the bundle is still incomplete, the caller is sent to the shared
    // encoder.
    downloadFolder(relative, repoDir, cancellation);
    if (complete()) return bundle;
    logger().warning("Per-language Mimi encoder unavailable or incomplete for " + raw +
                     "; falling back to the shared encoder + reprojection.");
    return std::nullopt;
  } catch (const std::exception& failure) {
    // Cancellation is the only failure passed on; every other one, including the cache folder's
    // creation error, becomes a warning and nullopt.
    if (RetryPolicy::isCancellation(std::current_exception())) throw;
    logger().warning("Failed to fetch per-language Mimi encoder for " + raw + ": " + failure.what() +
                     ". Falling back to the shared encoder + reprojection.");
    return std::nullopt;
  }
}

}  // namespace tessaro::PocketTtsResourceDownloader
