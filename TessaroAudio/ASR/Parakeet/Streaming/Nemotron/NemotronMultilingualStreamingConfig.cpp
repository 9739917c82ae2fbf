/*
 * Turns a multilingual "metadata.json" into a config, maps a language code to the encoder's prompt
 * id, and checks that the values can run. fromFile reads the whole file and hands the text to
 * fromJson. fromJson starts from the struct's defaults and overrides them key by key. The
 * chunk-length and encoder-input fallbacks are computed from the chunk frames just read. validate
 * sends the bounds shared with the English model to NemotronStreamingSizes, then refuses ids that
 * do not fit in 32 bits.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMetadataValues.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingSizes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace tessaro {

namespace {

using json = nlohmann::json;
namespace values = NemotronMetadataValues;
using values::refuse;

// Returns nullopt when the key is missing, is not an object, or has any value that is not
// integral. One bad entry therefore discards the whole table, and the caller keeps its default
// instead of a partial dictionary.
std::optional<std::map<std::string, std::int64_t>> promptDictionaryOf(const json& object) {
  const auto found = object.find("prompt_dictionary");
  if (found == object.end() || !found->is_object()) return std::nullopt;
  std::map<std::string, std::int64_t> dictionary;
  for (const auto& [code, id] : found->items()) {
    const auto value = values::integral(id);
    if (!value) return std::nullopt;
    dictionary.emplace(code, *value);
  }
  return dictionary;
}

bool fits32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Works byte by byte. The cast to unsigned char keeps bytes above 127 valid arguments for tolower;
// the same holds for uppered below.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string uppered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

// Any failure to open is reported as no_such_file_or_directory, whatever the real cause. A
// readable file is slurped whole before parsing.
NemotronMultilingualStreamingConfig NemotronMultilingualStreamingConfig::fromFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    throw std::filesystem::filesystem_error("Cannot read metadata", file,
                                            std::make_error_code(std::errc::no_such_file_or_directory));
  std::ostringstream text;
  text << stream.rdbuf();
  return fromJson(text.str());
}

NemotronMultilingualStreamingConfig NemotronMultilingualStreamingConfig::fromJson(std::string_view document) {
  const json object = json::parse(document);
  if (!object.is_object()) throw ASRError::processingFailed("Invalid multilingual metadata.json format");
  NemotronMultilingualStreamingConfig config;
  // The chunk frames are read before chunkMs and totalMelFrames because both of their fallbacks
  // are derived from the value read here.
  config.chunkMelFrames = values::integer(object, "chunk_mel_frames").value_or(112);
  config.sampleRate = values::integer(object, "sample_rate").value_or(16000);
  config.melFeatures = values::integer(object, "mel_features").value_or(128);
  if (const auto chunkMs = values::integer(object, "chunk_ms")) {
    config.chunkMs = *chunkMs;
  } else if (__builtin_mul_overflow(config.chunkMelFrames, std::int64_t{10}, &config.chunkMs)) {
    refuse("chunk_mel_frames", "the chunk length in milliseconds overflows");
  }
  config.preEncodeCache = values::integer(object, "pre_encode_cache").value_or(9);
  if (const auto total = values::integer(object, "total_mel_frames")) {
    config.totalMelFrames = *total;
  } else if (__builtin_add_overflow(config.chunkMelFrames, std::int64_t{9}, &config.totalMelFrames)) {
    refuse("chunk_mel_frames", "the encoder input length overflows");
  }
  const auto vocabSize = values::integer(object, "vocab_size");
  config.vocabSize = vocabSize.value_or(13087);
  // "blank_idx" falls back to "vocab_size" when that key is present, so a file with only
  // vocab_size 5000 gets blank 5000. With neither key, both values are 13087.
  config.blankIdx = values::integer(object, "blank_idx").value_or(vocabSize.value_or(13087));
  config.encoderDim = values::integer(object, "encoder_dim").value_or(1024);
  config.decoderHidden = values::integer(object, "decoder_hidden").value_or(640);
  config.decoderLayers = values::integer(object, "decoder_layers").value_or(2);
  config.cacheChannelShape = values::integerList(object, "cache_channel_shape").value_or(config.cacheChannelShape);
  config.cacheTimeShape = values::integerList(object, "cache_time_shape").value_or(config.cacheTimeShape);
  config.numPrompts = values::integer(object, "num_prompts").value_or(128);
  config.defaultPromptId = values::integer(object, "default_prompt_id").value_or(101);
  // The dictionary from the file replaces the default table rather than merging with it, so "auto"
  // survives only if the file lists it.
  config.promptDictionary = promptDictionaryOf(object).value_or(config.promptDictionary);
  // Without the key, the set stays empty and no token is treated as a language tag. Repeated ids
  // in the list collapse in the set.
  if (const auto tags = values::integerList(object, "lang_tag_token_ids"))
    config.langTagTokenIds = std::set<std::int64_t>(tags->begin(), tags->end());
  return config;
}

// Tries successively looser spellings and stops at the first hit. For "pt_br" it tries "pt_br",
// then "pt-br", then "pt-BR", then "pt". For "zh-Hant-TW" only the first dash splits, so it tries
// "zh-HANT-TW" and then "zh".
std::int64_t NemotronMultilingualStreamingConfig::promptId(const std::optional<std::string>& language) const {
  if (!language || language->empty()) return defaultPromptId;
  auto lookUp = [this](const std::string& code) -> std::optional<std::int64_t> {
    const auto found = promptDictionary.find(code);
    if (found == promptDictionary.end()) return std::nullopt;
    return found->second;
  };
  if (const auto id = lookUp(*language)) return *id;
  std::string dashed = *language;
  std::replace(dashed.begin(), dashed.end(), '_', '-');
  if (const auto id = lookUp(dashed)) return *id;
  std::vector<std::string> parts;
  const auto dash = dashed.find('-');
  // With no dash, substr(0, npos) is the whole code and the second part is empty. Empty parts are
  // dropped, so "-x" leaves only "x".
  for (std::string part : {dashed.substr(0, dash), dash == std::string::npos ? std::string() : dashed.substr(dash + 1)})
    if (!part.empty()) parts.push_back(std::move(part));
  if (parts.size() == 2)
    if (const auto id = lookUp(lowered(parts[0]) + "-" + uppered(parts[1]))) return *id;
  if (!parts.empty())
    if (const auto id = lookUp(lowered(parts[0]))) return *id;
  return defaultPromptId;
}

// Each refuse throws, so the first failing check ends validation.
void NemotronMultilingualStreamingConfig::validate() const {
  // The same front end and the same kind of arrays as the English model's:
  // its bounds hold here too, checked before anything is allocated.
  NemotronStreamingSizes{.melFeatures = melFeatures,
                         .chunkMelFrames = chunkMelFrames,
                         .preEncodeCache = preEncodeCache,
                         .totalMelFrames = totalMelFrames,
                         .encoderDim = encoderDim,
                         .decoderHidden = decoderHidden,
                         .decoderLayers = decoderLayers,
                         .cacheChannelShape = cacheChannelShape,
                         .cacheTimeShape = cacheTimeShape}
      .validate();
  // Custom vocabulary walks every token id up to the vocabulary's size.
  values::checkArray("vocab_size", "the vocabulary", vocabSize, NemotronStreamingConfig::maxArrayElements);
  if (!fits32(blankIdx)) refuse("blank_idx", std::to_string(blankIdx) + " does not fit in 32 bits");
  if (!fits32(defaultPromptId))
    refuse("default_prompt_id", std::to_string(defaultPromptId) + " does not fit in 32 bits");
  for (const auto& [code, id] : promptDictionary)
    if (!fits32(id)) refuse("prompt_dictionary", "the id " + std::to_string(id) + " of " + code + " does not fit in 32 bits");
}

}  // namespace tessaro
