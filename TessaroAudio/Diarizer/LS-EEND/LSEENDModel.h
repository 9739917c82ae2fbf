#pragma once
// A loaded LS-EEND model with its metadata. Predictions are serialised by
// the model's lock, so one model may serve several diarizers.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDInput.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"
#include "TessaroAudio/ModelNames/DiarizerModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaro {

class LSEENDModel {
public:
  // Loads the compiled model and decodes the JSON under its creator metadata
  // key "config". Throws the runtime's load errors,
  // LSEENDError::initializationFailed ("No `config` found in model metadata",
  // or metadata that cannot describe a model) and the JSON decoding errors.
  LSEENDModel(const std::filesystem::path& modelURL,
              platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);
  // The same over a model already loaded.
  explicit LSEENDModel(std::shared_ptr<platform::ml::Model> model);

  const LSEENDMetadata& metadata() const { return metadata_; }

  // Runs one chunk: the model writes its probabilities and new state into
  // the input's arrays; returns the (chunkSize − warmupFrames) × maxSpeakers
  // probabilities after the warm-up, frame-major, or nothing when no frame
  // is left. Throws LSEENDError::inferenceFailed when the probabilities'
  // innermost stride is not 1; the runtime's errors pass through.
  std::vector<float> predict(LSEENDInput& input);

  // The variant's model at that step, from `cacheDirectory` (default: the
  // models directory) when present there, fetched from the hub otherwise.
  // The progress handler is forwarded to the download.
  static std::unique_ptr<LSEENDModel> loadFromHuggingFace(
      ModelNames::LSEEND::Variant variant, ModelNames::LSEEND::StepSize stepSize,
      const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
      platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
      const DownloadProgressHandler& progressHandler = {});

private:
  std::shared_ptr<platform::ml::Model> model_;
  LSEENDMetadata metadata_;
  std::mutex lock_;
};

}  // namespace tessaro
