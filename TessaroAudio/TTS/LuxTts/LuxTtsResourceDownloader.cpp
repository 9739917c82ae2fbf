/*
 * Resolves the "luxtts" folder below the base folder and returns it at once when every required
 * file of the variant is present. Otherwise it downloads the variant into the base folder and
 * returns the same path, without checking the files a second time.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"

namespace tessaro::LuxTtsResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& logger() {
  // The static is created on first use and shared by every call.
  static const AppLogger instance("LuxTtsResourceDownloader");
  return instance;
}

}  // namespace

fs::path ensureModels(const std::optional<fs::path>& directory, const std::string& variant,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path base = TtsRepositoryFolder::modelsRoot(directory);
  const fs::path folder = base / std::string(folderName(Repo::luxtts));
  if (TtsRepositoryFolder::holdsAll(folder, ModelNames::LuxTts::requiredFiles(variant))) {
    logger().info("LuxTTS assets found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading LuxTTS CoreML assets (" + variant + "/) from HuggingFace\u2026");
  // Download errors surface as LuxTtsError; the variant names the subfolder fetched.
  TtsRepositoryFolder::download<LuxTtsError>(Repo::luxtts, base, variant, progressHandler);
  return folder;
}

}  // namespace tessaro::LuxTtsResourceDownloader
