#pragma once
// The whole-file Sortformer model with its two input arrays, allocated once
// per model set and rewritten for every window. Copies share the model and
// the arrays, so one set serves one window at a time.

#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerConfig.h"
#include "TessaroAudio/Shared/ANEMemoryOptimizer.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/MultiArray.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tessaro {

struct OfflineSortformerModels {
  std::shared_ptr<platform::ml::Model> mainModel;
  double compilationDuration = 0;  // seconds spent compiling and loading
  OfflineSortformerConfig config;
  std::shared_ptr<ANEMemoryOptimizer> memoryOptimizer;
  platform::ml::MultiArray melArray;        // float32 [1, melFeatures, windowMelFrames], band-major
  platform::ml::MultiArray melLengthArray;  // int32 [1]: valid frames

  // Allocates the input arrays. Throws SortformerError::configurationError
  // for a configuration the model cannot be fed with, and
  // DiarizerError::memoryAllocationFailed.
  OfflineSortformerModels(const OfflineSortformerConfig& config, std::shared_ptr<platform::ml::Model> main,
                          double compilationDuration);

  // Runs one window: the first min(windowMelFrames, validMelFrames) frames of
  // the frame-major `melTimeMajor` (melFeatures values per frame; frames it
  // does not hold count as zeros), the rest of the window zero. Returns
  // "speaker_preds" in logical frame-major order. Throws
  // SortformerError::inferenceFailed("Missing speaker_preds") when the output
  // is missing or not a float array; the runtime's errors pass through.
  std::vector<float> runOffline(std::span<const float> melTimeMajor, int64_t validMelFrames) const;

  // Loads a compiled folder ("….mlmodelc") or compiles a package first.
  static OfflineSortformerModels load(const OfflineSortformerConfig& config, const std::filesystem::path& modelPath,
                                      platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);

  // Fetches the precision's offline bundle from the sortformer repository into
  // `cacheDirectory` (default: the models directory) and loads it with the
  // hub's recovery. Throws SortformerError::modelLoadFailed when the bundle is
  // not among the loaded models; the hub's errors pass through.
  static OfflineSortformerModels loadFromHuggingFace(
      const OfflineSortformerConfig& config, const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
      platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
      const DownloadProgressHandler& progressHandler = {});
};

}  // namespace tessaro
