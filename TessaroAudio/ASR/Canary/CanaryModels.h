#pragma once
// The Canary model set: preprocessor (samples to log-mel features), encoder,
// decoder and projection (one decoder state to vocabulary logits), with the
// vocabulary; and the static operations that put a precision's five files on
// disk and load them.
//
// A precision's model folder holds "Preprocessor.mlmodelc", the precision's
// encoder and decoder ("EncoderInt4.mlmodelc"/"DecoderInt4.mlmodelc",
// "Encoder.mlmodelc"/"Decoder.mlmodelc" or
// "EncoderInt8.mlmodelc"/"DecoderInt8.mlmodelc"), "Projection.mlmodelc" and
// "vocab.json". All precisions share one folder, "canary-1b-v2" in the models
// root "<application support>/TessaroAudio/Models" (the temporary folder's
// "TessaroAudio/Models" when there is no application-support folder).
//
// CanaryModels is a value whose copies share the loaded models and the
// vocabulary. The static operations block the calling thread (call them from
// a worker thread); the downloads stop promptly when `cancellation` fires.
// Two downloads into the same folder at once are not coordinated.

#include "TessaroAudio/ASR/Canary/CanaryPrecision.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/folders/Folders.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace tessaro {

struct CanaryModels {
  using ModelPointer = std::shared_ptr<const platform::ml::Model>;

  ModelPointer preprocessor;
  ModelPointer encoder;
  ModelPointer decoder;
  ModelPointer projection;
  std::shared_ptr<const Tokenizer> tokenizer;

  // Makes the precision's five files present in the Canary model folder and
  // returns that folder. Without `force` a folder holding all five entries is
  // returned at once, without any network access; otherwise the hub fetches
  // them. With `force` every file is fetched afresh into a staging folder
  // beside the models root and moved over the old entries only once all of
  // them have arrived, so a forced download that fails leaves the folder as
  // it was. Throws the hub's errors unchanged (DownloadError, the file
  // system's errors, platform::CancellationError).
  static std::filesystem::path download(CanaryPrecision precision, bool force,
                                        const DownloadProgressHandler& progressHandler = {},
                                        const platform::CancellationToken& cancellation = {},
                                        const platform::Folders& folders = platform::XdgFolders::shared());

  // download() without force, then load() from the folder it returned.
  static CanaryModels downloadAndLoad(CanaryPrecision precision, const DownloadProgressHandler& progressHandler = {},
                                      const platform::CancellationToken& cancellation = {},
                                      const platform::Folders& folders = platform::XdgFolders::shared());

  // Loads the four models and the vocabulary from `folder`: the preprocessor
  // on the CPU, the encoder and decoder on the precision's compute units, the
  // projection on the CPU and the neural engine. Each model is taken as
  // "<name>.mlmodelc", else compiled from "<name>.mlpackage" (at every load;
  // nothing is written into the folder). Stops at the first failure:
  // ASRError.processingFailed("Canary model not found: <name>") when neither
  // exists, the runtime's MLError, and the vocabulary reader's errors. A
  // failed load deletes and downloads nothing.
  static CanaryModels load(const std::filesystem::path& folder, CanaryPrecision precision);

  // Whether an entry (file or folder, whatever it holds) of each of the
  // precision's five names exists in `folder`, the model folder itself.
  // Packages do not count. Never throws.
  static bool modelsExist(const std::filesystem::path& folder, CanaryPrecision precision);

  // The models root, worked out afresh at each call; nothing is created.
  static std::filesystem::path modelsRootDirectory(const platform::Folders& folders = platform::XdgFolders::shared());

  // Category "CanaryModels".
  static const AppLogger& logger();

private:
  static ModelPointer loadModel(std::string_view name, const std::filesystem::path& folder,
                                const platform::ml::ModelConfiguration& configuration);
};

}  // namespace tessaro
