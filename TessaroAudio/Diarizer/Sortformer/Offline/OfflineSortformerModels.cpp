/*
 * Holds the offline Sortformer model with its preallocated input arrays and feeds it one window at
 * a time. The constructor validates the configuration and allocates the arrays once. Copies of the
 * struct share the model and both arrays. runOffline rewrites every element of the mel array from
 * frame-major input into its band-major layout, sets the valid length and runs the model. load
 * compiles a package when given one; loadFromHuggingFace goes through the model hub. Both time the
 * work and pass the model to the constructor.
 */
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerModels.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/DoubleText.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"
#include "TessaroAudio/Shared/SystemInfo.h"
#include "TessaroAudio/Shared/ZeroCopyDiarizerFeatureProvider.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace tessaro {

namespace {

namespace ml = platform::ml;

const AppLogger& logger() {
  // A function-local static, created on first use and shared by every call here.
  static const AppLogger instance("OfflineSortformerModels");
  return instance;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

OfflineSortformerModels::OfflineSortformerModels(const OfflineSortformerConfig& config_,
                                                 std::shared_ptr<ml::Model> main, double compilationDuration_)
    : mainModel(std::move(main)),
      compilationDuration(compilationDuration_),
      config(config_),
      memoryOptimizer(std::make_shared<ANEMemoryOptimizer>()),
      melArray((config.validate(), memoryOptimizer->createAlignedArray(
                                       {1, config.melFeatures, config.windowMelFrames()}, ml::DataType::float32))),
      melLengthArray(memoryOptimizer->createAlignedArray({1}, ml::DataType::int32)) {}

std::vector<float> OfflineSortformerModels::runOffline(std::span<const float> melTimeMajor,
                                                       int64_t validMelFrames) const {
  const int64_t windowFrames = config.windowMelFrames();
  const int64_t bands = config.melFeatures;
  // Out-of-range counts are pulled into the window: −5 becomes 0 and 5000 becomes 3072.
  const int64_t valid = std::clamp<int64_t>(validMelFrames, 0, windowFrames);
  // Integer division drops a trailing partial frame from the span.
  const int64_t available = static_cast<int64_t>(melTimeMajor.size()) / bands;

  float* mel = melArray.data<float>();
  const int64_t bandStride = melArray.strides()[1];
  const int64_t frameStride = melArray.strides()[2];
  // Every element of the window is rewritten, zero past the valid or available frames, so values
  // from the previous window never leak into this one.
  for (int64_t band = 0; band < bands; ++band) {
    float* row = mel + band * bandStride;
    for (int64_t frame = 0; frame < windowFrames; ++frame)
      row[frame * frameStride] =
          frame < valid && frame < available ? melTimeMajor[static_cast<std::size_t>(frame * bands + band)] : 0.0f;
  }
  // mel_length tells the model how many leading frames are real, the rest being padding.
  melLengthArray.data<int32_t>()[0] = static_cast<int32_t>(valid);

  const ZeroCopyDiarizerFeatureProvider inputs({{"mel", melArray}, {"mel_length", melLengthArray}});
  const auto outputs = mainModel->prediction(inputs);
  const auto preds = outputs.multiArray("speaker_preds");
  // Any element type other than float32 or float16 is treated like a missing output.
  if (!preds || (preds->dataType() != ml::DataType::float32 && preds->dataType() != ml::DataType::float16))
    throw SortformerError::inferenceFailed("Missing speaker_preds");
  return preds->floatValues();
}

OfflineSortformerModels OfflineSortformerModels::load(const OfflineSortformerConfig& config,
                                                      const std::filesystem::path& modelPath,
                                                      ml::ComputeUnits computeUnits) {
  const auto start = std::chrono::steady_clock::now();
  // A compiled folder is loaded as is; anything else is compiled first, and that time counts
  // toward the reported duration.
  const std::filesystem::path compiled =
      modelPath.extension() == ".mlmodelc" ? modelPath : ml::Model::compileModel(modelPath);
  ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  auto model = ml::Model::load(compiled, configuration);
  // Covers compilation and loading, and is stored as compilationDuration.
  const double duration = secondsSince(start);
  logger().info("Loaded offline Sortformer model in " + secondsText(duration) + " (computeUnits=" +
                std::to_string(static_cast<int>(computeUnits)) + ")");
  return OfflineSortformerModels(config, std::move(model), duration);
}

OfflineSortformerModels OfflineSortformerModels::loadFromHuggingFace(
    const OfflineSortformerConfig& config, const std::optional<std::filesystem::path>& cacheDirectory,
    ml::ComputeUnits computeUnits, const DownloadProgressHandler& progressHandler) {
  const auto start = std::chrono::steady_clock::now();
  // Without a cache directory the shared default models directory is used.
  const std::filesystem::path base = cacheDirectory ? *cacheDirectory : MLModelConfigurationUtils::defaultModelsDirectory();
  const std::string bundle = ModelNames::Sortformer::offlineBundle(config.precision);
  logger().info("Downloading offline Sortformer model: " + bundle + "...");
  SystemInfo::logOnce(logger());
  auto models = ModelHub::loadModels(Repo::sortformer, {bundle}, base, computeUnits, bundle,
                                     DownloadConfig::defaultConfig(), progressHandler);
  const auto found = models.find(bundle);
  // A missing entry and a null model both mean the bundle did not load.
  if (found == models.end() || !found->second)
    throw SortformerError::modelLoadFailed("Failed to load offline Sortformer model from HuggingFace");
  const double duration = secondsSince(start);
  logger().info("Offline Sortformer model loaded from HuggingFace in " + secondsText(duration));
  return OfflineSortformerModels(config, found->second, duration);
}

}  // namespace tessaro
