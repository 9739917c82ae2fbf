#pragma once
// The Paraformer model set: preprocessor, encoder, CIF weight model, decoder
// and vocabulary, in the folder "paraformer-large-zh" of the models
// directory, fetched from the hub repository of the Chinese Paraformer.
//
// A value: copies share the loaded models. Every operation is type-level and
// keeps no state, so any number may run at once; downloads block the calling
// thread (call from a worker) and stop when `cancellation` is cancelled.

#include "TessaroAudio/ASR/Paraformer/ParaformerPrecision.h"
#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tessaro {

struct ParaformerModels {
  using Vocabulary = std::map<int64_t, std::string>;

  std::shared_ptr<platform::ml::Model> preprocessor;  // waveform to feature frames
  std::shared_ptr<platform::ml::Model> encoder;       // feature frames to encoder rows
  std::shared_ptr<platform::ml::Model> cifAlphas;     // encoder rows to one firing weight per frame
  std::shared_ptr<platform::ml::Model> decoder;       // rows and token embeddings to token logits
  Vocabulary vocabulary;

  // Downloads what is missing, loads, and on a failed load deletes the
  // folder, downloads again and loads once more (the hub's recovery policy;
  // offline, cancelled or transient failures keep the folder and are
  // rethrown).
  static ParaformerModels downloadAndLoad(ParaformerPrecision precision,
                                          const DownloadProgressHandler& progressHandler = {},
                                          const platform::CancellationToken& cancellation = {});

  // Makes sure the model folder is complete and returns it. `force` fetches
  // the whole repository again; the old files are replaced only once the new
  // ones are complete, so a failed forced download keeps them. The hub's
  // errors pass through.
  static std::filesystem::path download(ParaformerPrecision precision, bool force = false,
                                        const DownloadProgressHandler& progressHandler = {},
                                        const platform::CancellationToken& cancellation = {});

  // Whether `folder` holds the precision's five entries, each complete.
  static bool modelsExist(const std::filesystem::path& folder, ParaformerPrecision precision);

  // Loads from `folder` without network access: the preprocessor on the CPU
  // alone, the others on CPU and neural engine; a ".mlpackage" is compiled
  // when no ".mlmodelc" is there. Throws ASRError::processingFailed for a
  // model with neither ("Paraformer model not found: <name>") or a vocabulary
  // of another shape; the runtime's and the file system's errors pass through.
  static ParaformerModels load(const std::filesystem::path& folder, ParaformerPrecision precision);

  // "vocab.json" of `folder`: an array of strings (ids are positions) or an
  // object of strings whose decimal keys are the ids (other keys skipped).
  static Vocabulary loadVocabulary(const std::filesystem::path& folder);

  // The five entry names of a precision.
  static ModelFileSet requiredFiles(ParaformerPrecision precision);

  // "<models directory>/paraformer-large-zh".
  static std::filesystem::path modelFolder();
};

}  // namespace tessaro
