/*
 * Computes a Dizezed size's folder under the models root and returns it at once when every
 * required model file is already there. Otherwise it logs and downloads the size's repository into
 * the base folder, then returns the same path without checking the files again.
 */
#include "TessaroAudio/TTS/Dizezed/InflectResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/Dizezed/InflectError.h"
#include "TessaroAudio/TTS/Shared/TtsRepositoryFolder.h"

namespace tessaro::InflectResourceDownloader {
namespace {

namespace fs = std::filesystem;

const AppLogger& logger() {
  // Built on the first call and kept for the rest of the program.
  static const AppLogger instance("InflectResourceDownloader");
  return instance;
}

}  // namespace

fs::path ensureModels(InflectVariant variant, const std::optional<fs::path>& directory,
                      const DownloadProgressHandler& progressHandler) {
  const fs::path base = TtsRepositoryFolder::modelsRoot(directory);
  const Repo repo = InflectVariants::repo(variant);
  const fs::path folder = base / std::string(folderName(repo));
  const std::string raw(InflectVariants::rawValue(variant));
  if (TtsRepositoryFolder::holdsAll(folder, ModelNames::Dizezed::requiredModels())) {
    logger().info("Dizezed " + raw + " models found in cache at " + folder.string());
    return folder;
  }
  logger().info("Downloading Dizezed " + raw + " CoreML models from HuggingFace\u2026");
  TtsRepositoryFolder::download<InflectError>(repo, base, std::nullopt, progressHandler);
  return folder;
}

}  // namespace tessaro::InflectResourceDownloader
