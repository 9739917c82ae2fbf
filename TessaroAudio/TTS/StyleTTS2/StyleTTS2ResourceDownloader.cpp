/*
 * Makes sure StyleTTS2 resources are on disk before use. Each entry point builds a folder path,
 * checks that every expected file name exists with `present`, and calls a downloader only when at
 * least one is missing. Failures from the hub and the asset downloader are rethrown as
 * StyleTTS2Error::downloadFailed, with the underlying what() text appended. ensureDefaultModels
 * and ensureG2PAssets resolve the models root from the optional directory. ensureBucket works from
 * a styletts2 folder the caller already has. ensureLexiconCache always uses the default cache
 * root. The only shared object is the lazily built logger.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2ResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"

#include <string_view>

namespace tessaro::StyleTTS2ResourceDownloader {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLexiconFile = "us_lexicon_cache.json";
constexpr const char* kKokoroRepository = "TessaroInference/kokoro-82m-coreml";

// A function-local static, so the logger is built once on first use and C++ makes that
// construction thread-safe.
const AppLogger& logger() {
  static const AppLogger instance(std::string(AppLogger::packageSubsystem) + ".TTS", "StyleTTS2ResourceDownloader");
  return instance;
}

// Anything at the path counts, a dangling link included.
bool present(const fs::path& folder, const std::string& name) {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts. The
  // error_code overload never throws, and any error makes the file count as absent.
  return fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error;
}

// An empty name set counts as all present.
bool allPresent(const fs::path& folder, const ModelFileSet& names) {
  for (const auto& name : names) {
    if (!present(folder, name)) return false;
  }
  return true;
}

// The folder a repository's local folder sits in: one level up per component of its name.
fs::path destinationAbove(fs::path folder, std::string_view repositoryFolder) {
  size_t start = 0;
  while (start <= repositoryFolder.size()) {
    size_t slash = repositoryFolder.find('/', start);
    if (slash == std::string_view::npos) slash = repositoryFolder.size();
    if (slash > start) folder = folder.parent_path();
    start = slash + 1;
  }
  return folder;
}

}  // namespace

// A single missing file triggers a download of the whole repository into the models root. The
// returned folder is not checked again after the download.
fs::path ensureDefaultModels(const std::optional<fs::path>& directory, const DownloadProgressHandler& progressHandler) {
  const fs::path root = TtsRepositoryFolder::modelsRoot(directory);
  const fs::path folder = root / std::string(folderName(Repo::styletts2));
  if (allPresent(folder, ModelNames::StyleTTS2::requiredModels())) {
    logger().info("StyleTTS2 default models found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading StyleTTS2 LibriTTS models (iteration_3) from HuggingFace\u2026");
  TtsRepositoryFolder::download<StyleTTS2Error>(Repo::styletts2, root, std::nullopt, progressHandler);
  return folder;
}

// An empty name set from bucketModels means the size has no bucket, so the call throws before
// touching the disk. The missing count only feeds the log line. The download asks for variant "t"
// plus the size, for example "t128", and passes no progress handler.
void ensureBucket(int tokens, const fs::path& styletts2Folder) {
  const ModelFileSet names = ModelNames::StyleTTS2::bucketModels(tokens);
  if (names.empty()) throw StyleTTS2Error::noBucketAvailable(tokens);
  size_t missing = 0;
  for (const auto& name : names) missing += present(styletts2Folder, name) ? 0 : 1;
  if (missing == 0) return;
  logger().info("Fetching StyleTTS2 bucket T=" + std::to_string(tokens) + " (" + std::to_string(missing) + " bundles)");
  // Undoes the `root / folderName` join that ensureDefaultModels makes, because ModelHub::download
  // takes the root, as in ensureG2PAssets. This holds only when styletts2Folder really ends in the
  // repository folder name.
  const fs::path destination = destinationAbove(styletts2Folder, folderName(Repo::styletts2));
  try {
    ModelHub::download(Repo::styletts2, destination, "t" + std::to_string(tokens), {}, DownloadConfig::defaultConfig(),
                       {});
  } catch (const std::exception& failure) {
    throw StyleTTS2Error::downloadFailed("bucket T=" + std::to_string(tokens) + " \u2014 " + failure.what());
  }
}

// Same check-then-download pattern, fetching the "g2p-only" variant into the models root and
// forwarding the caller's progress handler.
void ensureG2PAssets(const std::optional<fs::path>& directory, const DownloadProgressHandler& progressHandler) {
  const fs::path root = TtsRepositoryFolder::modelsRoot(directory);
  if (allPresent(root / std::string(folderName(Repo::kokoro)), ModelNames::G2P::requiredModels())) return;
  logger().info("Downloading kokoro G2P assets (g2p-only variant) from HuggingFace\u2026");
  try {
    ModelHub::download(Repo::kokoro, root, std::string("g2p-only"), {}, DownloadConfig::defaultConfig(), progressHandler);
  } catch (const std::exception& failure) {
    throw StyleTTS2Error::downloadFailed(std::string("kokoro G2P assets: ") + failure.what());
  }
}

fs::path ensureLexiconCache() {
  const fs::path folder = defaultCacheRoot() / std::string(folderName(Repo::kokoro));
  // Runs outside the try, so a failure to create the folder propagates as the filesystem library's
  // own exception, not as downloadFailed.
  fs::create_directories(folder);
  if (present(folder, kLexiconFile)) return folder;
  try {
    AssetDownloader::Descriptor descriptor;
    descriptor.description = kLexiconFile;
    descriptor.remoteURL = ModelRegistry::resolveModel(kKokoroRepository, kLexiconFile);
    descriptor.destinationURL = folder / kLexiconFile;
    // A second guard against overwriting the file if it appears between the presence check and the
    // download.
    descriptor.skipIfExists = true;
    AssetDownloader::ensure(descriptor, HFClient::session(), logger());
  } catch (const std::exception& failure) {
    throw StyleTTS2Error::downloadFailed(std::string(kLexiconFile) + ": " + failure.what());
  }
  return folder;
}

}  // namespace tessaro::StyleTTS2ResourceDownloader
