/*
 * Resolves the "supertonic-3" folder under the models root and fetches what is missing from the
 * model hub: the whole file set of a vector-estimator variant, or a single voice style file. Only
 * a check for file presence decides whether to download. After a repository download, nothing
 * checks the files again; after a voice download, the file must exist. The logger is a
 * function-local static, built on first use.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"

namespace tessaro::Supertonic3ResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& logger() {
  static const AppLogger instance("Supertonic3ResourceDownloader");
  return instance;
}

// The error_code overload never throws. A folder that cannot be read counts as a missing file,
// which leads to a download.
bool present(const fs::path& file) {
  std::error_code error;
  return fs::exists(file, error);
}

fs::path repositoryFolder(const std::optional<fs::path>& directory) {
  return TtsRepositoryFolder::modelsRoot(directory) / std::string(folderName(Repo::supertonic3));
}

}  // namespace

fs::path ensureModels(const std::optional<fs::path>& directory, const std::optional<std::string>& veVariant,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path base = TtsRepositoryFolder::modelsRoot(directory);
  const fs::path folder = base / std::string(folderName(Repo::supertonic3));
  // The string_view refers into *veVariant, which outlives this call.
  const ModelFileSet required =
      ModelNames::Supertonic3::requiredFiles(veVariant ? std::optional<std::string_view>(*veVariant) : std::nullopt);
  // One missing file triggers the download of the whole variant's set.
  if (TtsRepositoryFolder::holdsAll(folder, required)) {
    logger().info("Supertonic-3 assets found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading Supertonic-3 CoreML assets from HuggingFace\u2026");
  // The folder is returned without checking the files again once the download returns.
  TtsRepositoryFolder::download<Supertonic3Error>(Repo::supertonic3, base, veVariant, progressHandler);
  return folder;
}

fs::path downloadVoiceStyle(Supertonic3Voice voice, const std::optional<fs::path>& directory,
                            const DownloadProgressHandler& progressHandler) {
  const fs::path folder = repositoryFolder(directory);
  const std::string raw(Supertonic3Voices::rawValue(voice));
  const std::string wanted = Supertonic3Voices::fileName(voice);
  const fs::path file = folder / wanted;
  if (present(file)) {
    logger().info("Supertonic-3 voice " + raw + " found in cache");
    return file;
  }
  logger().info("Downloading Supertonic-3 voice " + raw + " from HuggingFace\u2026");
  try {
    // The filter is true for every path except the wanted file name, so only that voice's file is
    // fetched from "voice_styles".
    ModelHub::downloadSubdirectory(Repo::supertonic3, "voice_styles", folder, DownloadConfig::defaultConfig(),
                                   progressHandler, [&wanted](const std::string& path) { return path != wanted; });
  } catch (const std::exception& failure) {
    // Any exception from the hub becomes downloadFailed, with the voice name in front of its text.
    throw Supertonic3Error::downloadFailed("voice " + raw + ": " + failure.what());
  }
  // Catches a download that ends without error but does not leave the file behind.
  if (!present(file)) throw Supertonic3Error::downloadFailed("voice " + raw + " missing after download");
  return file;
}

Supertonic3VoiceStyle loadVoiceStyle(Supertonic3Voice voice, const std::optional<fs::path>& directory,
                                     const DownloadProgressHandler& progressHandler) {
  return Supertonic3VoiceStyle::load(downloadVoiceStyle(voice, directory, progressHandler));
}

}  // namespace tessaro::Supertonic3ResourceDownloader
