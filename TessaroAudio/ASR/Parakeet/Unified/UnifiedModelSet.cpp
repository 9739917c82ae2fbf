/*
 * Loads the Unified model set and supplies its compute configurations and paths. load loads the
 * encoder first, then the prediction network and the joint on the CPU, then the tokenizer. Only
 * after that does it build the decoder and the mel front end. Any of these can throw before
 * anything is returned, so a caller never holds a partly loaded set. An int8 encoder failure is
 * logged with advice and then rethrown unchanged.
 */
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedModelSet.h"

#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/DefaultModelConfiguration.h"
#include "platform/folders/Folders.h"

#include <stdexcept>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;
namespace names = ModelNames::ParakeetUnified;

namespace {

const std::string kInt8FailureMessage =
    "int8 unified encoder failed to load. On some A-series chips (A16 verified) it cannot build an execution plan "
    "on any compute unit even from an intact download — retry with encoderPrecision: .fp16. Underlying error: ";

}  // namespace

ml::ModelConfiguration UnifiedModelSet::encoderConfiguration(const ml::ModelConfiguration& configured,
                                                            UnifiedEncoderPrecision precision) {
  // Only a request for every unit is narrowed. The replacement is a fresh configuration with just
  // the compute units set, so the other settings of `configured` do not reach an int8 encoder.
  if (precision == UnifiedEncoderPrecision::int8 && configured.computeUnits == ml::ComputeUnits::all) {
    ml::ModelConfiguration configuration;
    configuration.computeUnits = ml::ComputeUnits::cpuAndNeuralEngine;
    return configuration;
  }
  return configured;
}

ml::ModelConfiguration UnifiedModelSet::cpuOnlyConfiguration() {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = ml::ComputeUnits::cpuOnly;
  return configuration;
}

ml::ModelConfiguration UnifiedModelSet::defaultConfiguration() {
  return MLModelConfigurationUtils::defaultConfiguration(ml::ComputeUnits::cpuAndNeuralEngine);
}

fs::path UnifiedModelSet::defaultModelsDirectory() {
  const fs::path support = platform::XdgFolders::shared().applicationSupport();
  // An empty support path throws here instead of becoming the relative path "TessaroAudio/Models".
  if (support.empty()) throw std::runtime_error("Cannot locate the application support folder for the Unified models");
  return support / "TessaroAudio" / "Models";
}

std::string UnifiedModelSet::folderName() { return std::string(tessaro::folderName(Repo::parakeetUnified)); }

ModelFileSet UnifiedModelSet::requiredFiles(const std::string& encoderFile) {
  return ModelFileSet{encoderFile, std::string(names::decoderFile), std::string(names::jointDecisionFile),
                      std::string(names::vocab)};
}

UnifiedModelSet::Loaded UnifiedModelSet::load(const fs::path& folder, const std::string& encoderFile,
                                              UnifiedEncoderPrecision precision, const UnifiedConfig& config,
                                              std::int64_t windowSamples, const ml::ModelConfiguration& configuration,
                                              const AppLogger& logger) {
  auto models = std::make_shared<UnifiedModelSet>();
  // This records the caller's configuration, not the narrowed one the encoder may receive.
  models->configuration = configuration;
  try {
    models->encoder = ml::Model::load(folder / encoderFile, encoderConfiguration(configuration, precision));
  } catch (const std::exception& error) {
    if (precision == UnifiedEncoderPrecision::int8) logger.error(kInt8FailureMessage + error.what());
    // A bare throw rethrows the original exception object, so callers see the runtime's own error
    // type and message.
    throw;
  }
  models->decoder = ml::Model::load(folder / names::decoderFile, cpuOnlyConfiguration());
  models->jointDecision = ml::Model::load(folder / names::jointDecisionFile, cpuOnlyConfiguration());
  models->tokenizer = std::make_shared<const Tokenizer>(folder / names::vocab);
  // The decoder shares the two models just loaded. Its constructor validates `config` and can
  // still throw, which also discards the set.
  auto decoder = std::make_unique<UnifiedRnntDecoder>(models->decoder, models->jointDecision, config);
  // The caller chooses windowSamples, so one loader serves both the streaming and the batch window
  // lengths.
  models->melExtractor = UnifiedMelExtractor::make(config, windowSamples);
  return {std::move(models), std::move(decoder)};
}

}  // namespace tessaro
