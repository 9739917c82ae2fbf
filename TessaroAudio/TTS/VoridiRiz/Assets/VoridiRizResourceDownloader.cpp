/*
 * Makes the voice's models, voice packs and text-processing files present under a models cache
 * folder, checking the disk before any network fetch. `ensureModels` and `ensureG2PAssets` hand a
 * whole repository to `ModelHub::download` only when `TtsRepositoryFolder::holdsAll` finds a
 * required name missing, and `ensureModels` first runs the shared migration coordinator's repair.
 * Single files go through `fetchFile`, which resolves a hub URL, fetches the bytes over the shared
 * `HFClient` session and writes them to the destination. Required assets let exceptions propagate.
 * The jieba, g2pW and lexicon helpers catch a per-file failure, log once and return `nullopt`.
 */
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizResourceDownloader.h"

#include "TessaroAudio/ModelNames/G2PModelNames.h"
#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/ModelRegistry.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizModelCacheMigration.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

#include <unicode/uchar.h>

namespace tessaro::VoridiRizResourceDownloader {
namespace {

namespace fs = std::filesystem;

// A function-local static, so one logger named for this module is built on first use and shared by
// every helper; C++ makes that first initialization thread-safe.
const AppLogger& logger() {
  static const AppLogger instance("VoridiRizResourceDownloader");
  return instance;
}

// Uses the non-throwing overload, so a filesystem error such as a permission failure is reported
// as "absent" and the caller goes on to create or download.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// An explicit directory is used exactly as given; otherwise `TtsCacheDirectory::ensure()` supplies
// the cache root and `modelsSubdirectory` ("Models") is appended.
fs::path modelsFolder(const std::optional<fs::path>& directory) {
  return directory ? *directory : TtsCacheDirectory::ensure() / std::string(modelsSubdirectory);
}

// Picks the file-name set that `holdsAll` must find before a cached repository counts as complete.
const ModelFileSet& requiredNames(VoridiRizVariant variant) {
  switch (variant) {
    case VoridiRizVariant::english: return ModelNames::VoridiRiz::requiredModels();
    case VoridiRizVariant::mandarin: return ModelNames::VoridiRiz::requiredModelsZh();
    case VoridiRizVariant::japanese: return ModelNames::VoridiRiz::requiredModelsJa();
  }
  // Reached only for a value outside the three enumerators, for example an integer cast to the
  // enum, which then gets the English set.
  return ModelNames::VoridiRiz::requiredModels();
}

// Letters and numbers in the Unicode sense (general categories L and N).
bool isLetterOrNumber(char32_t scalar) {
  // `U_GET_GC_MASK` turns the code point's general category into a single bit, so one AND tests
  // the letter and number groups together.
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Keeps whole characters, as split by `MandarinText::characters`, whose first scalar is `_`, a
// letter or a number. For example "af_heart.bin" becomes "af_heartbin" and "../x" becomes "x", so
// no '/', '.' or space reaches the relative path built from the result.
std::string sanitizedVoiceName(const std::string& voice) {
  std::string name;
  for (const auto& character : MandarinText::characters(voice)) {
    const char32_t first = MandarinText::firstScalar(character);
    if (first == U'_' || isLetterOrNumber(first)) name += character;
  }
  return name;
}

// One file from the hub to `destination`, written atomically; returns its size.
std::size_t fetchFile(std::string_view repository, const std::string& remotePath, const std::string& description,
                      const fs::path& destination) {
  // Turns the repository id and the path inside it into the download URL.
  const std::string url = ModelRegistry::resolveModel(repository, remotePath);
  // The whole file is held in memory as one string, and its length is the byte count returned
  // below.
  const std::string bytes = AssetDownloader::fetchData(url, description, HFClient::session(), logger());
  AssetDownloader::defaultDataWriter(bytes, destination);
  return bytes.size();
}

// Integer division gives the logged size, so 1500 bytes logs as "1 KB" and anything under 1024
// bytes logs as "0 KB".
void fetchAndLog(std::string_view repository, const std::string& remotePath, const std::string& description,
                 const fs::path& destination) {
  const std::size_t size = fetchFile(repository, remotePath, description, destination);
  logger().info("Cached " + description + " (" + std::to_string(size / 1024) + " KB)");
}

}  // namespace

fs::path ensureModels(VoridiRizVariant variant, const std::optional<fs::path>& directory,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path models = modelsFolder(directory);
  const Repo repo = VoridiRizVariants::repo(variant);
  const fs::path repoDirectory = models / std::string(folderName(repo));
  // The repair runs before the completeness check, so the check sees the folder as the repair left
  // it.
  VoridiRizModelCacheMigrationCoordinator::shared().repairIfNeeded(repo, models, repoDirectory, progressHandler);
  const std::string raw(VoridiRizVariants::rawValue(variant));
  // Fast path: when every required name is already there, nothing is fetched and the folder is
  // returned.
  if (TtsRepositoryFolder::holdsAll(repoDirectory, requiredNames(variant))) {
    logger().info("Kokoro models (" + raw + ") found in cache at " + repoDirectory.string());
    return repoDirectory;
  }
  logger().info("Downloading Kokoro models (" + raw + ") from HuggingFace...");
  // Downloads the variant's repository into `models`. The folder path is returned without checking
  // the files again afterwards.
  ModelHub::download(repo, models, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
  return repoDirectory;
}

fs::path ensureVoicePack(const std::string& voice, const fs::path& repoDirectory, VoridiRizVariant variant) {
  const std::string name = sanitizedVoiceName(voice);
  if (name.empty()) throw VoridiRizError::downloadFailed("Invalid voice name: " + voice);
  // For example, voice "af_heart" in a variant that uses the voices subdirectory gives
  // "voices/af_heart.bin"; otherwise the result is "af_heart.bin".
  const std::string relative = (VoridiRizVariants::useVoicesSubdir(variant) ? "voices/" : "") + name + ".bin";
  const fs::path destination = repoDirectory / relative;
  // An existing file is returned as is, with no size or content check.
  if (present(destination)) return destination;
  // This throwing overload creates "voices" when needed, and a failure propagates out of this
  // function.
  if (!present(destination.parent_path())) fs::create_directories(destination.parent_path());
  const std::string raw(VoridiRizVariants::rawValue(variant));
  logger().info("Downloading voice pack '" + name + "' (" + raw + ") from HuggingFace...");
  const Repo repo = VoridiRizVariants::repo(variant);
  const std::optional<std::string_view> sub = subPath(repo);
  // The repository's sub path, when it has one, prefixes the same relative path, so a sub path S
  // gives "S/voices/af_heart.bin" on the hub.
  const std::string remote = sub ? std::string(*sub) + "/" + relative : relative;
  const std::size_t size = fetchFile(remotePath(repo), remote, name + " voice pack", destination);
  logger().info("Downloaded voice pack '" + name + "' (" + std::to_string(size / 1024) + " KB)");
  return destination;
}

// Errors propagate here. When the second dictionary fails, the first stays on disk, and the next
// call fetches only the missing one because each file is checked separately.
fs::path ensureMandarinG2P(const fs::path& repoDirectory, const DownloadProgressHandler&) {
  const fs::path folder = repoDirectory / std::string(VoridiRizConstants::g2pSubdir);
  // The throwing overload: if the folder cannot be created, this required asset fails with the
  // filesystem exception.
  if (!present(folder)) fs::create_directories(folder);
  const std::string remoteFolder(VoridiRizConstants::g2pRemoteSubdir);
  for (const std::string_view file :
       {VoridiRizConstants::g2pPinyinPhrasesFile, VoridiRizConstants::g2pPinyinSingleFile}) {
    const std::string name(file);
    if (present(folder / name)) continue;
    logger().info("Downloading Mandarin G2P asset '" + name + "' from " + std::string(VoridiRizConstants::g2pRemoteRepo) +
                  "/" + remoteFolder + "/...");
    fetchAndLog(VoridiRizConstants::g2pRemoteRepo, remoteFolder + "/" + name, "Mandarin G2P asset " + name,
                folder / name);
  }
  return folder;
}

std::optional<fs::path> ensureMandarinJiebaHmm(const fs::path& repoDirectory) {
  const fs::path folder = repoDirectory / std::string(VoridiRizConstants::g2pSubdir);
  std::error_code error;
  // With an error code, `create_directories` returns false both on failure and when there was
  // nothing to create. The `&& error` test keeps the second case from being read as a failure.
  if (!present(folder) && !fs::create_directories(folder, error) && error) {
    logger().warning("Could not create jieba HMM cache dir: " + error.message());
    return std::nullopt;
  }
  const std::string remoteFolder(VoridiRizConstants::g2pRemoteSubdir);
  for (const std::string_view file :
       {VoridiRizConstants::jiebaHmmStartFile, VoridiRizConstants::jiebaHmmTransFile, VoridiRizConstants::jiebaHmmEmitFile}) {
    const std::string name(file);
    if (present(folder / name)) continue;
    logger().info("Downloading jieba HMM asset '" + name + "' from " + std::string(VoridiRizConstants::g2pRemoteRepo) +
                  "/" + remoteFolder + "/...");
    // The first table that fails ends the loop with `nullopt`. Tables already written stay cached,
    // so a later call fetches only the rest.
    try {
      fetchAndLog(VoridiRizConstants::g2pRemoteRepo, remoteFolder + "/" + name, "jieba HMM asset " + name, folder / name);
    } catch (const std::exception& failure) {
      logger().warning("Jieba HMM asset '" + name + "' unavailable (" + failure.what() +
                       "); HMM segmentation disabled.");
      return std::nullopt;
    }
  }
  return folder;
}

std::optional<fs::path> ensureMandarinG2pw(const fs::path& repoDirectory) {
  const fs::path folder = repoDirectory / std::string(VoridiRizConstants::g2pwSubdir);
  std::error_code error;
  // Same non-throwing creation as the jieba helper, but a failure here is logged at info level
  // instead of as a warning.
  if (!present(folder) && !fs::create_directories(folder, error) && error) {
    logger().info("g2pW assets unavailable (could not create cache dir: " + error.message() + ")");
    return std::nullopt;
  }
  const std::string remoteFolder(VoridiRizConstants::g2pwRemoteSubdir);
  for (const std::string_view file : {VoridiRizConstants::g2pwVocabFile, VoridiRizConstants::g2pwPolyphonicCharsFile}) {
    const std::string name(file);
    if (present(folder / name)) continue;
    // Any download failure of either text file disables g2pW for this call; files fetched before
    // it remain on disk.
    try {
      fetchAndLog(VoridiRizConstants::g2pRemoteRepo, remoteFolder + "/" + name, "Mandarin g2pW asset " + name,
                  folder / name);
    } catch (const std::exception& failure) {
      logger().info("g2pW asset '" + name + "' unavailable (" + failure.what() +
                    ") \u2014 Mandarin G2P will run dict-only");
      return std::nullopt;
    }
  }
  // The model bundle is never downloaded here, only looked for. The text files can therefore be
  // cached while the function still returns `nullopt` until the bundle exists.
  const fs::path bundle = folder / std::string(VoridiRizConstants::g2pwModelBundle);
  if (present(bundle)) return folder;
  logger().info("g2pW CoreML bundle missing at " + bundle.string() + " \u2014 Mandarin G2P will run dict-only");
  return std::nullopt;
}

void ensureG2PAssets(const std::optional<fs::path>& directory, const DownloadProgressHandler& progressHandler) {
  const fs::path models = modelsFolder(directory);
  const fs::path kokoro = models / std::string(folderName(Repo::kokoro));
  // Checked against the G2P name set inside the shared "kokoro" folder, whichever variant is in
  // use.
  if (TtsRepositoryFolder::holdsAll(kokoro, ModelNames::G2P::requiredModels())) return;
  logger().info("Downloading shared kokoro G2P assets from HuggingFace...");
  // Unlike `ensureModels`, this passes "g2p-only" as the third argument, in the slot that
  // `ensureModels` leaves empty.
  ModelHub::download(Repo::kokoro, models, std::string("g2p-only"), {}, DownloadConfig::defaultConfig(),
                     progressHandler);
}

std::optional<fs::path> ensureEnglishLexicon(const std::optional<fs::path>& directory) {
  constexpr std::string_view lexiconFile = "us_lexicon_cache.json";
  // The try covers folder resolution and creation as well, so any `std::exception` on this path
  // becomes one warning and `nullopt` instead of an error.
  try {
    const fs::path kokoro = modelsFolder(directory) / std::string(folderName(Repo::kokoro));
    fs::create_directories(kokoro);
    const fs::path file = kokoro / std::string(lexiconFile);
    // The lexicon is fetched from the G2P asset repository, but it is stored in the "kokoro"
    // models folder, and that folder is what is returned.
    if (present(file)) return kokoro;
    AssetDownloader::Descriptor descriptor;
    descriptor.description = std::string(lexiconFile);
    descriptor.remoteURL = ModelRegistry::resolveModel(VoridiRizConstants::g2pRemoteRepo, lexiconFile);
    descriptor.destinationURL = file;
    descriptor.skipIfExists = true;
    // The shared downloader fetches the descriptor's URL over the same hub session as single-file
    // fetches and places the file at `destinationURL`.
    AssetDownloader::ensure(descriptor, HFClient::session(), logger());
    return kokoro;
  } catch (const std::exception& failure) {
    logger().warning(std::string("English lexicon cache unavailable (") + failure.what() +
                     ") \u2014 falling back to BART G2P only");
    return std::nullopt;
  }
}

}  // namespace tessaro::VoridiRizResourceDownloader
