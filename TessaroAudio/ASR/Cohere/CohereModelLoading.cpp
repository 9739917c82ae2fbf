// Loading the Cohere encoder, the cache-external decoder of a variant and
// the vocabulary from the folders a caller names.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "TessaroAudio/ASR/Cohere/CohereAsrError.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/DecimalText.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessaro {

namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// One logger for the file, category "CoherePipeline", made on first use.
const AppLogger& logger() {
  static const AppLogger instance("CoherePipeline");
  return instance;
}

// Reads the whole file as bytes. A failure to open throws filesystem_error with the errno of that
// moment, and a failed read throws an io_error one; reaching the end is not an error.
std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot open file", file, std::error_code(errno, std::generic_category()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fs::filesystem_error("cannot read file", file, std::make_error_code(std::errc::io_error));
  return bytes;
}

}  // namespace

CoherePipeline::LoadedModels CoherePipeline::loadModels(const fs::path& encoderDir, const fs::path& decoderDir,
                                                        const fs::path& vocabDir, DecoderVariant decoderVariant,
                                                        ml::ComputeUnits computeUnits) {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  // Only the decoder's presence is checked up front; a missing encoder surfaces as Model::load's
  // own error.
  const fs::path encoderPath = encoderDir / "cohere_encoder.mlmodelc";
  const fs::path decoderPath = decoderDir / std::string(compiledFileName(decoderVariant));
  // exists() reports false on an error here, so an unreachable decoder path also counts as not
  // found.
  std::error_code ignored;
  if (!fs::exists(decoderPath, ignored))
    throw CohereAsrError::modelNotFound("Decoder not found at " + decoderPath.string() + " (variant: " +
                                        std::string(name(decoderVariant)) + ").");

  LoadedModels models;
  models.decoderVariant = decoderVariant;
  logger().info("Loading encoder from " + encoderPath.string());
  models.encoder = ml::Model::load(encoderPath, configuration);
  logger().info("Loading decoder from " + decoderPath.string());
  models.decoder = ml::Model::load(decoderPath, configuration);
  // Checked after loading, because only the model's description shows whether it takes the
  // external key cache.
  if (!models.decoder->modelDescription().input("k_cache_0"))
    throw CohereAsrError::decodingFailed("Decoder at " + decoderPath.string() +
                                         " is not cache-external (missing k_cache_0).");
  // The vocabulary loads last, so a bad vocabulary throws after both models have loaded, and
  // nothing is returned.
  models.vocabulary = loadVocabulary(vocabDir);
  return models;
}

CoherePipeline::Vocabulary CoherePipeline::loadVocabulary(const fs::path& vocabDir) {
  // Malformed JSON throws the JSON library's parse error, not a CohereAsrError.
  const nlohmann::json document = nlohmann::json::parse(readWholeFile(vocabDir / "vocab.json"));
  const auto invalid = [] { return CohereAsrError::modelNotFound("Invalid vocab.json format"); };
  // Every value is checked before any is kept, so a bad entry yields no partial vocabulary.
  if (!document.is_object()) throw invalid();
  for (const auto& [key, value] : document.items())
    if (!value.is_string()) throw invalid();

  Vocabulary vocabulary;
  for (const auto& [key, value] : document.items())
    if (const auto id = parseDecimalInt64(key)) vocabulary[*id] = value.get<std::string>();
  logger().info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens");
  return vocabulary;
}

}  // namespace tessaro
