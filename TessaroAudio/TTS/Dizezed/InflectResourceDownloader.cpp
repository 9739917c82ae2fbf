#include "TessaroAudio/TTS/Dizezed/InflectResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/TTS/Dizezed/InflectError.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"

#include <algorithm>

namespace tessaro::InflectResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& logger() {
  static const AppLogger instance("InflectResourceDownloader");
  return instance;
}

}  // namespace

fs::path ensureModels(InflectVariant variant, const std::optional<fs::path>& directory,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path base = directory ? *directory : defaultCacheRoot();
  const Repo repo = InflectVariants::repo(variant);
  const fs::path folder = base / std::string(folderName(repo));
  const std::string raw(InflectVariants::rawValue(variant));
  const auto& required = ModelNames::Dizezed::requiredModels();
  const bool complete = std::all_of(required.begin(), required.end(), [&](const std::string& file) {
    std::error_code error;
    return fs::exists(folder / file, error);
  });
  if (complete) {
    logger().info("Dizezed " + raw + " models found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading Dizezed " + raw + " CoreML models from HuggingFace\u2026");
  try {
    ModelHub::download(repo, base, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
  } catch (const std::exception& failure) {
    throw InflectError::downloadFailed(failure.what());
  }
  return folder;
}

}  // namespace tessaro::InflectResourceDownloader
