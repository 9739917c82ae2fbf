#pragma once
// The models both Unified recognizers load from one model folder: an encoder
// chosen by precision (and, streaming, by window shape), the recurrent
// prediction network, the single-step joint decision and the vocabulary,
// with the mel front end and a fresh greedy decoder over them. Loaded whole:
// a recognizer installs a set only once every part of it has loaded, so a
// failure leaves the set it had before.
//
// Compute units: the prediction network and the joint run on the CPU alone
// (they are called once or twice per token with tiny inputs); the encoder
// runs on the recognizer's configuration, except that an int8 encoder is
// never given every unit: it gets the CPU and the neural engine instead.

#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedEncoderPrecision.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedMelExtractor.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedRnntDecoder.h"
#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tessaro {

struct UnifiedModelSet {
  std::shared_ptr<const platform::ml::Model> encoder;
  std::shared_ptr<const platform::ml::Model> decoder;
  std::shared_ptr<const platform::ml::Model> jointDecision;
  std::shared_ptr<const Tokenizer> tokenizer;
  // Keeps scratch buffers: used by one operation of its recognizer at a time.
  UnifiedMelExtractor melExtractor;
  // The recognizer configuration the set was loaded under.
  platform::ml::ModelConfiguration configuration;

  // What a load produces: the shared set and the decoder whose state the
  // recognizer carries.
  struct Loaded {
    std::shared_ptr<const UnifiedModelSet> models;
    std::unique_ptr<UnifiedRnntDecoder> rnntDecoder;
  };

  // Loads `encoderFile`, the prediction network, the joint decision and
  // "vocab.json" from `folder`, then builds the decoder over `config` and a
  // mel front end for windows of `windowSamples`. Throws the runtime's, the
  // tokenizer's and the decoder's errors; an int8 encoder failure is logged
  // on `logger` first.
  static Loaded load(const std::filesystem::path& folder, const std::string& encoderFile,
                     UnifiedEncoderPrecision precision, const UnifiedConfig& config, std::int64_t windowSamples,
                     const platform::ml::ModelConfiguration& configuration, const AppLogger& logger);

  // The configuration the encoder is loaded with.
  static platform::ml::ModelConfiguration encoderConfiguration(const platform::ml::ModelConfiguration& configured,
                                                               UnifiedEncoderPrecision precision);
  // CPU only: the prediction network and the joint decision.
  static platform::ml::ModelConfiguration cpuOnlyConfiguration();
  // Without a configuration the recognizers use the CPU and the neural
  // engine with low-precision accumulation allowed.
  static platform::ml::ModelConfiguration defaultConfiguration();
  // "<application support>/TessaroAudio/Models".
  static std::filesystem::path defaultModelsDirectory();
  // The repository folder below a models directory: "parakeet-unified-en-0.6b".
  static std::string folderName();
  // The encoder, the prediction network, the joint decision and "vocab.json".
  static ModelFileSet requiredFiles(const std::string& encoderFile);
};

}  // namespace tessaro
