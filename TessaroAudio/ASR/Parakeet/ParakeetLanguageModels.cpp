/*
 * Finds, downloads and loads a Parakeet model bundle described by one configuration. download
 * first checks the target folder with modelsExist, or wipes it when forced. It then asks the model
 * hub for the preprocessor, the decoder, the chosen encoder (optionally both encoders) and any
 * joint. load asks the hub again for the same files with one encoder, picks the returned models
 * out by file name, and reads the vocabulary through loadVocabulary. chooseEncoder is the one
 * place that maps the int8 flag to an encoder file and to the word logged.
 */
#include "TessaroAudio/ASR/Parakeet/ParakeetLanguageModels.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/Download/DownloadConfig.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;

AppLogger loggerFor(const ParakeetLanguageModelConfig& config) { return AppLogger(config.loggerCategory); }

struct EncoderChoice {
  std::string file;
  std::string word;  // in the load log line
};

// Without int8 support the configured encoder is used as is. With support, the flag picks
// encoderFile, or else fp32EncoderFile. When no fp32 file is named, encoderFile is used but is
// still logged as "fp32".
EncoderChoice chooseEncoder(const ParakeetLanguageModelConfig& config, bool useInt8Encoder) {
  if (!config.supportsInt8Encoder) return {config.encoderFile, "default"};
  if (useInt8Encoder) return {config.encoderFile, "int8"};
  return {config.fp32EncoderFile.value_or(config.encoderFile), "fp32"};
}

// The error_code overload reports an unreadable path as false instead of throwing, so a folder
// that cannot be inspected counts as missing.
bool fileExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// A decimal integer with one optional sign that fits an id; nullopt otherwise.
std::optional<int> decimalId(const std::string& key) {
  std::string_view digits = key;
  // The sign is noted before it is stripped.
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Rejects an empty key, a bare sign and any other character, such as "1.0", " 3", "0x1" or
  // "+-1".
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t magnitude = 0;
  // Parsing into uint64_t turns a magnitude past its range into an error instead of wrapping it.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // With a 32-bit int the limit is one larger for negatives: "-2147483648" is accepted and
  // "2147483648" is rejected.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int>::min())
                                 : static_cast<int64_t>(std::numeric_limits<int>::max());
  if (magnitude > static_cast<uint64_t>(limit)) return std::nullopt;
  // Negating in int64_t keeps the magnitude of int's minimum representable before it is narrowed.
  return static_cast<int>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
}

}  // namespace

fs::path ParakeetLanguageModels::defaultCacheDirectory(const ParakeetLanguageModelConfig& config) {
  return MLModelConfigurationUtils::defaultModelsDirectory(config.repo);
}

ml::ModelConfiguration ParakeetLanguageModels::defaultConfiguration() {
  ml::ModelConfiguration configuration;
  configuration.allowLowPrecisionAccumulationOnGPU = true;
  configuration.computeUnits = ml::ComputeUnits::cpuAndNeuralEngine;
  return configuration;
}

// When both an int8 and an fp32 encoder are named, either file suffices. Otherwise encoderFile is
// required, even with int8 support. The vocabulary file is checked last, outside the required
// list.
bool ParakeetLanguageModels::modelsExist(const ParakeetLanguageModelConfig& config, const fs::path& folder) {
  std::vector<std::string> required{config.preprocessorFile, config.decoderFile};
  if (config.supportsInt8Encoder && config.fp32EncoderFile) {
    if (!fileExists(folder / config.encoderFile) && !fileExists(folder / *config.fp32EncoderFile)) return false;
  } else {
    required.push_back(config.encoderFile);
  }
  if (config.jointFile) required.push_back(*config.jointFile);
  for (const auto& file : required)
    if (!fileExists(folder / file)) return false;
  return fileExists(folder / config.vocabularyFile);
}

fs::path ParakeetLanguageModels::download(const ParakeetLanguageModelConfig& config,
                                          const std::optional<fs::path>& folder, bool useInt8Encoder,
                                          bool downloadBothEncoders, bool force,
                                          const DownloadProgressHandler& progressHandler,
                                          const platform::CancellationToken& cancellation) {
  const AppLogger logger = loggerFor(config);
  // value_or takes its argument eagerly, so the cache directory is computed even when a folder is
  // given.
  const fs::path target = folder.value_or(defaultCacheDirectory(config));
  logger.info("Preparing " + config.displayName + " models at: " + target.string());
  // Forcing wipes the folder so that no earlier file remains. Unforced, a complete folder returns
  // at once.
  if (force) {
    if (fileExists(target)) fs::remove_all(target);  // throws the file system's error
  } else if (modelsExist(config, target)) {
    logger.info(config.displayName + " models already present at: " + target.string());
    return target;
  }

  std::vector<std::string> files{config.preprocessorFile, config.decoderFile};
  // Example: with useInt8Encoder false and both encoders requested, the list gets fp32EncoderFile
  // and then encoderFile as the other one. With no fp32 file named, only encoderFile is added.
  if (config.supportsInt8Encoder) {
    const EncoderChoice chosen = chooseEncoder(config, useInt8Encoder);
    files.push_back(chosen.file);
    if (downloadBothEncoders && config.fp32EncoderFile)
      files.push_back(chosen.file == config.encoderFile ? *config.fp32EncoderFile : config.encoderFile);
  } else {
    files.push_back(config.encoderFile);
  }
  if (config.jointFile) files.push_back(*config.jointFile);

  // download takes no model configuration, so the hub always gets cpuAndNeuralEngine here. The
  // hub's returned models are not kept; load requests the files again.
  ModelHub::loadModels(config.repo, files, target.parent_path(), ml::ComputeUnits::cpuAndNeuralEngine, std::nullopt,
                       DownloadConfig::defaultConfig(), progressHandler, cancellation);
  logger.info("Successfully downloaded " + config.displayName + " models");
  return target;
}

ParakeetLanguageModels ParakeetLanguageModels::load(const ParakeetLanguageModelConfig& config, const fs::path& folder,
                                                    bool useInt8Encoder,
                                                    const std::optional<ml::ModelConfiguration>& configuration,
                                                    const DownloadProgressHandler& progressHandler,
                                                    const platform::CancellationToken& cancellation) {
  const AppLogger logger = loggerFor(config);
  logger.info("Loading " + config.displayName + " models from: " + folder.string());
  // A caller's configuration replaces the default as a whole. Its computeUnits go to the hub, and
  // the whole configuration is stored in the bundle.
  const ml::ModelConfiguration chosenConfiguration = configuration.value_or(defaultConfiguration());
  const EncoderChoice encoder = chooseEncoder(config, useInt8Encoder);
  // Only the chosen encoder is requested, even when both encoders are on disk.
  std::vector<std::string> files{config.preprocessorFile, encoder.file, config.decoderFile};
  if (config.jointFile) files.push_back(*config.jointFile);

  const ModelHub::LoadedModels loaded =
      ModelHub::loadModels(config.repo, files, folder.parent_path(), chosenConfiguration.computeUnits, std::nullopt,
                           DownloadConfig::defaultConfig(), progressHandler, cancellation);
  // A file missing from the hub's map becomes null, so the checks below report it instead of the
  // lookup throwing.
  auto find = [&](const std::string& name) -> ModelPointer {
    const auto it = loaded.find(name);
    return it == loaded.end() ? nullptr : it->second;
  };
  ParakeetLanguageModels bundle;
  bundle.preprocessor = find(config.preprocessorFile);
  bundle.encoder = find(encoder.file);
  bundle.decoder = find(config.decoderFile);
  if (!bundle.preprocessor || !bundle.encoder || !bundle.decoder)
    throw AsrModelsError::loadingFailed("Failed to load " + config.displayName +
                                        " models (preprocessor, encoder, or decoder missing)");
  // The joint is checked separately so that its absence gets its own message. With no jointFile
  // configured, the joint stays null.
  if (config.jointFile) {
    bundle.joint = find(*config.jointFile);
    if (!bundle.joint) throw AsrModelsError::loadingFailed("Failed to load " + config.displayName + " joint model");
  }
  logger.info("Loaded preprocessor, encoder (" + encoder.word + "), decoder" + (bundle.joint ? ", and joint" : ""));

  // The vocabulary is read only after every model has loaded, so a missing vocabulary file
  // surfaces after the model errors.
  bundle.vocabulary = loadVocabulary(config, folder);
  bundle.configuration = chosenConfiguration;
  bundle.blankId = config.blankId;
  logger.info("Successfully loaded " + config.displayName + " models with " +
              std::to_string(bundle.vocabulary.size()) + " tokens");
  return bundle;
}

ParakeetLanguageModels ParakeetLanguageModels::downloadAndLoad(
    const ParakeetLanguageModelConfig& config, const std::optional<fs::path>& folder, bool useInt8Encoder,
    const std::optional<ml::ModelConfiguration>& configuration, const DownloadProgressHandler& progressHandler,
    const platform::CancellationToken& cancellation) {
  const fs::path target = download(config, folder, useInt8Encoder, false, false, progressHandler, cancellation);
  return load(config, target, useInt8Encoder, configuration, progressHandler, cancellation);
}

TokenVocabulary ParakeetLanguageModels::loadVocabulary(const ParakeetLanguageModelConfig& config,
                                                       const fs::path& folder) {
  const fs::path file = folder / config.vocabularyFile;
  // A missing file is reported before any opening attempt, under the fixed name "vocab.json"
  // whatever vocabularyFile says.
  if (!fileExists(file)) throw AsrModelsError::modelNotFound("vocab.json", file);
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::system_error(errno, std::generic_category(), "Cannot read " + file.string());
  std::stringstream contents;
  contents << stream.rdbuf();
  if (stream.bad()) throw std::system_error(errno, std::generic_category(), "Cannot read " + file.string());

  const auto parseError = [] {
    return AsrModelsError::loadingFailed("Failed to parse vocab.json - expected array or dictionary format");
  };
  // Parsing with exceptions off yields a discarded value for malformed text instead of a
  // parse_error throw, so every format problem maps to the same loadingFailed.
  const nlohmann::json json = nlohmann::json::parse(contents.str(), nullptr, false);
  if (json.is_discarded()) throw parseError();
  TokenVocabulary vocabulary;
  if (json.is_array()) {
    // In the array form the index is the id: ["<blank>", "a"] gives 0 → "<blank>" and 1 → "a".
    int id = 0;
    for (const auto& element : json) {
      // One non-string element rejects the whole file rather than being skipped.
      if (!element.is_string()) throw parseError();
      vocabulary[id++] = element.get<std::string>();
    }
  } else if (json.is_object()) {
    // Every value must be a string, but keys that are not decimal ids are skipped. "07" parses as
    // 7, and when two keys yield one id, the later one in iteration order wins.
    for (const auto& [key, value] : json.items()) {
      if (!value.is_string()) throw parseError();
      if (auto id = decimalId(key)) vocabulary[*id] = value.get<std::string>();
    }
  } else {
    throw parseError();
  }
  // The count is of distinct ids, so skipped keys and duplicate ids are not counted.
  loggerFor(config).info("Loaded " + config.displayName + " vocabulary with " + std::to_string(vocabulary.size()) +
                         " tokens from " + file.string());
  return vocabulary;
}

}  // namespace tessaro
