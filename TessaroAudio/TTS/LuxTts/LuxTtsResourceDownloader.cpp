#include "TessaroAudio/TTS/LuxTts/LuxTtsResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"

namespace tessaro::LuxTtsResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& logger() {
  static const AppLogger instance("LuxTtsResourceDownloader");
  return instance;
}

}  // namespace

fs::path ensureModels(const std::optional<fs::path>& directory, const std::string& variant,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path base = directory ? *directory : defaultCacheRoot();
  const fs::path folder = base / std::string(folderName(Repo::luxtts));
  bool complete = true;
  for (const auto& file : ModelNames::LuxTts::requiredFiles(variant)) {
    std::error_code error;
    if (!fs::exists(folder / file, error)) {
      complete = false;
      break;
    }
  }
  if (complete) {
    logger().info("LuxTTS assets found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading LuxTTS CoreML assets (" + variant + "/) from HuggingFace\u2026");
  try {
    ModelHub::download(Repo::luxtts, base, variant, {}, DownloadConfig::defaultConfig(), progressHandler);
  } catch (const std::exception& failure) {
    throw LuxTtsError::downloadFailed(failure.what());
  }
  return folder;
}

}  // namespace tessaro::LuxTtsResourceDownloader
