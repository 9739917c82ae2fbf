/*
 * Loads ParakeetEngine's recognizer through the tessaro package: downloads the model folder for
 * modelVersion and encoderPrecision, loads the models from that folder, and gives them to a new
 * AsrManager with the default configuration. The progress handler and cancellation token reach
 * both the download and the load.
 */
#include "app/Engines/ParakeetEngine.h"

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"

namespace tolvane {

ParakeetEngine::Recognizer ParakeetEngine::loadModelSet(const tessaro::DownloadProgressHandler& progress,
                                                       const platform::CancellationToken& cancellation) {
  const auto folder = tessaro::AsrModels::download(std::nullopt, false, modelVersion, encoderPrecision, progress,
                                                   cancellation);
  const auto models = tessaro::AsrModels::load(folder, std::nullopt, modelVersion, encoderPrecision, std::nullopt,
                                               progress, cancellation);
  // The manager itself is returned as the Recognizer.
  auto manager = std::make_shared<tessaro::AsrManager>(tessaro::ASRConfig::defaultConfig());
  manager->loadModels(models);
  return manager;
}

}  // namespace tolvane
