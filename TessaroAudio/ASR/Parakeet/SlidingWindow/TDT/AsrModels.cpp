/*
 * Builds the immutable model set and holds the static helpers that do not read model files: the
 * default and resolved model folders, the compute configuration, the prediction options and the
 * logger. The vocabulary is moved into a shared_ptr once, so every copy of the set points at the
 * same vocabulary.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"

#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <stdexcept>

namespace tessaro {

AsrModels::AsrModels(ModelPointer encoder, ModelPointer preprocessor, ModelPointer decoder, ModelPointer joint,
                     ModelPointer ctcHead, platform::ml::ModelConfiguration configuration, TokenVocabulary vocabulary,
                     AsrModelVersion version)
    : encoder_(std::move(encoder)),
      preprocessor_(std::move(preprocessor)),
      decoder_(std::move(decoder)),
      joint_(std::move(joint)),
      ctcHead_(std::move(ctcHead)),
      configuration_(std::move(configuration)),
      vocabulary_(std::make_shared<const TokenVocabulary>(std::move(vocabulary))),
      version_(version) {
  // Checked after the members are moved in; the encoder and the CTC head are not checked because a
  // fused set has no encoder and the head is optional.
  if (!preprocessor_ || !decoder_ || !joint_)
    throw std::invalid_argument("An ASR model set needs a preprocessor, a decoder and a joint model");
}

const ModelFileSet& AsrModels::requiredModelNames() { return ModelNames::ASR::requiredModels(); }

std::filesystem::path AsrModels::defaultCacheDirectory(AsrModelVersion version) {
  return MLModelConfigurationUtils::defaultModelsDirectory(AsrModelFiles::repository(version));
}

std::filesystem::path AsrModels::modelFolder(const std::filesystem::path& folder, AsrModelVersion version) {
  // A trailing separator would make the folder its own parent.
  std::filesystem::path given = folder;
  // Example: "/cache/x/" has an empty filename, so it becomes "/cache/x", and the result is
  // "/cache" / the repository folder name, the same as for "/cache/x". Without the trim the parent
  // of "/cache/x/" would be "/cache/x" itself.
  if (!given.has_filename() && given.has_parent_path()) given = given.parent_path();
  return given.parent_path() / std::string(folderName(AsrModelFiles::repository(version)));
}

platform::ml::ModelConfiguration AsrModels::optimizedConfiguration(bool enableFP16,
                                                                   const platform::Environment& environment) {
  const bool onCI = environment.get("CI").has_value();
  auto configuration = MLModelConfigurationUtils::defaultConfiguration(
      onCI ? platform::ml::ComputeUnits::cpuOnly : platform::ml::ComputeUnits::cpuAndNeuralEngine);
  // enableFP16 only sets the accumulation flag; the compute units were already chosen from the
  // environment above.
  configuration.allowLowPrecisionAccumulationOnGPU = enableFP16;
  return configuration;
}

platform::ml::PredictionOptions AsrModels::optimizedPredictionOptions() { return {}; }

const AppLogger& AsrModels::logger() {
  // A function-local static, constructed once on first use; C++ makes that initialisation
  // thread-safe.
  static const AppLogger logger("AsrModels");
  return logger;
}

}  // namespace tessaro
