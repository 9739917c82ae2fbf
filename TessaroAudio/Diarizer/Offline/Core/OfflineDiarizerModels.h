#pragma once
// The model set of the offline diarizer: segmentation, filter-bank features,
// speaker embedding and PLDA projection, plus the PLDA psi vector of
// "plda-parameters.json". An immutable value; copies share the models.

#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

struct OfflineDiarizerModels {
  std::shared_ptr<platform::ml::Model> segmentationModel;
  std::shared_ptr<platform::ml::Model> fbankModel;
  std::shared_ptr<platform::ml::Model> embeddingModel;
  std::shared_ptr<platform::ml::Model> pldaRhoModel;
  // One value per PLDA dimension, used by VBx as its phi parameters.
  std::vector<double> pldaPsi;
  // Seconds from the start of load() to the end of reading the PLDA
  // parameters, downloads included.
  double compilationDuration = 0;

  // Loads the set from `directory` (defaultModelsDirectory() when absent),
  // the hub downloading what is missing from the diarizer repository. The
  // three main models use the configuration's compute units (all units
  // without one); the filter-bank model always runs on the CPU only. Blocks
  // the caller. Throws the hub's errors unchanged,
  // OfflineDiarizationError::modelNotLoaded when the hub's answer lacks a
  // model, and loadPLDAPsi's errors.
  static OfflineDiarizerModels load(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                    const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
                                    const DownloadProgressHandler& progressHandler = {},
                                    const platform::CancellationToken& cancellation = {});

  // "<application support>/TessaroAudio/Models".
  static std::filesystem::path defaultModelsDirectory();

  // The psi vector of the first "plda-parameters.json" found in `directory`
  // or in its folders "speaker-diarization", "speaker-diarization-coreml",
  // "speaker-diarization-offline": the Base64 text at tensors.psi.data_base64
  // read as little-endian 32-bit floats (1 to 3 trailing bytes ignored).
  // Throws OfflineDiarizationError::processingFailed (no file, keys or Base64
  // unusable, fewer than 4 bytes); read and JSON parse errors pass through.
  static std::vector<double> loadPLDAPsi(const std::filesystem::path& directory);
};

}  // namespace tessaro
