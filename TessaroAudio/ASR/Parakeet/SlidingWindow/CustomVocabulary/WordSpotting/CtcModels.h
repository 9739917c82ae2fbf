#pragma once
// The CTC model pair of custom-vocabulary boosting (mel spectrogram and audio
// encoder with the CTC head) with its vocabulary, and the operations that put
// a pair on disk and load it.
//
// A complete model folder holds "MelSpectrogram.mlmodelc",
// "AudioEncoder.mlmodelc", "vocab.json" (decimal token ids, as strings, to
// token texts) and "tokenizer.json" (read by CtcTokenizer).
//
// CtcModels is a value whose copies share the loaded models. The static
// operations block the calling thread (call them from a worker thread) and
// stop promptly when `cancellation` fires; they may run concurrently.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModelVariant.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Cancellation.h"
#include "platform/folders/Folders.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

struct CtcModels {
  using ModelPointer = std::shared_ptr<platform::ml::Model>;
  // Token id → token text; its size is the index of the CTC blank.
  using Vocabulary = std::map<std::int64_t, std::string>;

  ModelPointer melSpectrogram;
  ModelPointer encoder;
  platform::ml::ModelConfiguration configuration;
  Vocabulary vocabulary;
  CtcModelVariant variant = CtcModelVariant::ctc110m;

  // <application support>/TessaroAudio/Models/<the variant's folder name>.
  static std::filesystem::path defaultCacheDirectory(
      CtcModelVariant variant, const platform::Folders& folders = platform::XdgFolders::shared());

  // Both compiled models and "vocab.json" exist in `folder`. Never throws.
  static bool modelsExist(const std::filesystem::path& folder);

  // Makes the variant's models present and loadable in `directory` (default:
  // the variant's default folder) and returns that folder. Without `force` a
  // complete folder is returned at once. With `force` the folder is removed
  // first; only a folder named after the variant's folder is ever removed (a
  // symbolic link is removed itself, never followed), anything else is
  // refused with AsrModelsError.downloadFailed naming the path. Each model
  // is fetched and opened through the model hub, with its recovery.
  static std::filesystem::path download(const std::optional<std::filesystem::path>& directory, CtcModelVariant variant,
                                        bool force = false, const platform::CancellationToken& cancellation = {});

  // Loads both models through the model hub (fetching what is missing, with
  // one delete-and-download recovery) from the folder named after the variant
  // beside `folder` (`folder` itself when it carries that name), and the
  // vocabulary from that same folder. Throws the hub's errors,
  // AsrModelsError.loadingFailed when a model is missing from its answer, and
  // loadVocabulary's errors.
  static CtcModels load(const std::filesystem::path& folder, CtcModelVariant variant,
                        const platform::CancellationToken& cancellation = {});

  // download() without force, then load() from the folder it returned.
  static CtcModels downloadAndLoad(const std::optional<std::filesystem::path>& directory, CtcModelVariant variant,
                                   const platform::CancellationToken& cancellation = {});

  // Loads both models from `folder` itself, with no cache and no download; a
  // model that does not load as it is is compiled and the result loaded.
  // Throws AsrModelsError.modelNotFound for a missing model folder, the
  // runtime's errors, and loadVocabulary's errors.
  static CtcModels loadDirect(const std::filesystem::path& folder, CtcModelVariant variant);

  // The vocabulary in the bytes of a "vocab.json": an object whose values are
  // all strings, keyed by decimal integers (an optional sign and digits);
  // other keys are skipped, and any other shape gives an empty vocabulary.
  // Throws the JSON reader's own failure: nlohmann::json::parse_error for
  // bytes that are not JSON, out_of_range for a number beyond a double.
  static Vocabulary parseVocabulary(std::string_view json);

  // Category "CtcModels".
  static const AppLogger& logger();

private:
  // Throws AsrModelsError.modelNotFound("vocab.json", file) when missing,
  // the read and parse errors otherwise.
  static Vocabulary loadVocabulary(const std::filesystem::path& folder);
};

}  // namespace tessaro
