#pragma once
// A scripted Cohere encoder and cache-external decoder that check what the
// pipeline hands them.
//
// The encoder writes the feature length it was given into its first
// "hidden_states" value. The decoder finds its step from the caches it is
// fed (each step marks its position in "k_cache_0" and writes the fed token
// there in base-16 digits, exact in float16), so decoding that feeds fresh,
// copied or stale caches loses its place. It answers the tokens the test
// planned for the feature length, then the end token; when the position, the
// prompt, either mask or the identity of the fed-back caches is wrong it
// answers `poisonToken` instead, which the test vocabulary spells "POISON".

#include "TessaroAudio/ASR/Cohere/CohereAsrConfig.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

namespace ml = platform::ml;

inline constexpr int64_t poisonToken = 15000;

struct CohereScriptOptions {
  ml::DataType cacheType = ml::DataType::float16;
  ml::DataType logitsType = ml::DataType::float32;
  bool staticSelfMask = true;
  CohereAsrConfig::Language language = CohereAsrConfig::Language::english;
  int64_t encoderSequenceLength = 438;
  // The tokens to generate for a feature length (then the end token).
  std::function<std::vector<int64_t>(int64_t featureLength)> plan = [](int64_t) {
    return std::vector<int64_t>{};
  };
  // Scores before the plan's choice is raised to 10 (all 0 when unset).
  std::function<std::vector<float>(int64_t step)> baseScores;
  bool omitHiddenStates = false;
  bool omitLogits = false;
  std::optional<int64_t> omitCacheLayer;
  bool declareKCache0 = true;
};

struct ScriptedCohere {
  std::shared_ptr<ml::ScriptHandle> encoder;
  std::shared_ptr<ml::ScriptHandle> decoder;
  // Steps at which the decoder found something wrong.
  std::shared_ptr<std::vector<std::string>> complaints = std::make_shared<std::vector<std::string>>();
};

inline int64_t markedPositions(const ml::MultiArray& cache) {
  int64_t count = 0;
  while (count < CohereAsrConfig::maxSeqLen && cache.value({0, 0, count, 0}) != 0.0) ++count;
  return count;
}

inline ml::ModelDescription cohereEncoderDescription() {
  ml::ModelDescription description;
  description.inputs = {ml::ModelDescription::arrayFeature("input_features", ml::DataType::float32, {1, 128, 3500}),
                        ml::ModelDescription::arrayFeature("feature_length", ml::DataType::int32, {1})};
  description.outputs = {ml::ModelDescription::arrayFeature("hidden_states", ml::DataType::float32, {})};
  return description;
}

inline ml::ModelDescription cohereDecoderDescription(const CohereScriptOptions& options) {
  ml::ModelDescription description;
  description.inputs = {ml::ModelDescription::arrayFeature("input_id", ml::DataType::int32, {1, 1}),
                        ml::ModelDescription::arrayFeature("position_id", ml::DataType::int32, {1, 1}),
                        ml::ModelDescription::arrayFeature("encoder_hidden_states", ml::DataType::float32, {}),
                        ml::ModelDescription::arrayFeature("cross_attention_mask", options.cacheType, {}),
                        ml::ModelDescription::arrayFeature("attention_mask", options.cacheType, {})};
  for (char kind : {'k', 'v'})
    for (int layer = 0; layer < 8; ++layer) {
      const std::string name = std::string(1, kind) + "_cache_" + std::to_string(layer);
      if (name == "k_cache_0" && !options.declareKCache0) continue;
      description.inputs.push_back(ml::ModelDescription::arrayFeature(name, options.cacheType, {1, 8, 108, 128}));
    }
  description.outputs = {ml::ModelDescription::arrayFeature("logits", options.logitsType, {})};
  return description;
}

inline ScriptedCohere registerScriptedCohere(const CohereScriptOptions& options) {
  static std::atomic<int> counter{0};
  const std::string suffix = std::to_string(counter++);
  ScriptedCohere scripted;

  ml::ScriptedModel encoder;
  encoder.description = cohereEncoderDescription();
  const int64_t sequence = options.encoderSequenceLength;
  const bool omitHidden = options.omitHiddenStates;
  encoder.predict = [sequence, omitHidden](const ml::ScriptedCall& call) {
    ml::DictionaryFeatureProvider out;
    if (omitHidden) return out;
    ml::MultiArray hidden({1, sequence, 4}, ml::DataType::float32);
    hidden.setValue({0, 0, 0}, call.input("feature_length").value(0));
    out.set("hidden_states", hidden);
    return out;
  };
  scripted.encoder = ml::ScriptedModels::registerScript("cohere-encoder-" + suffix, encoder);

  ml::ScriptedModel decoder;
  decoder.description = cohereDecoderDescription(options);
  decoder.recordInputs = false;  // 16 caches per step
  auto complaints = scripted.complaints;
  auto lastCache = std::make_shared<std::optional<ml::MultiArray>>();
  auto mutex = std::make_shared<std::mutex>();
  decoder.predict = [options, complaints, lastCache, mutex](const ml::ScriptedCall& call) {
    std::lock_guard lock(*mutex);
    const ml::MultiArray k0 = call.input("k_cache_0");
    const int64_t step = markedPositions(k0);
    std::vector<std::string> problems;
    if (call.input("position_id").value(0) != static_cast<double>(step)) problems.push_back("position");
    if (step > 0 && (!*lastCache || !k0.isSameArray(**lastCache))) problems.push_back("cache not fed back as returned");

    // The fed tokens, read back from the caches, then this step's token.
    std::vector<int64_t> fed;
    for (int64_t p = 0; p < step; ++p) {
      int64_t token = 0;
      for (int64_t d = 1; d <= 4; ++d) token = token * 16 + static_cast<int64_t>(k0.value({0, 0, p, d}));
      fed.push_back(token);
    }
    const auto token = static_cast<int64_t>(call.input("input_id").value(0));
    fed.push_back(token);
    const auto prompt = CohereAsrConfig::promptSequence(options.language);
    for (std::size_t i = 0; i < fed.size() && i < prompt.size(); ++i)
      if (fed[i] != prompt[i]) problems.push_back("prompt token " + std::to_string(i));

    const ml::MultiArray self = call.input("attention_mask");
    const int64_t width = options.staticSelfMask ? 108 : step + 1;
    if (self.shape() != std::vector<int64_t>{1, 1, 1, width}) {
      problems.push_back("self mask shape " + self.shapeDescription());
    } else {
      for (int64_t i = 0; i < width; ++i)
        if (self.value(i) != (i <= step ? 0.0 : -10000.0)) problems.push_back("self mask value");
    }

    const ml::MultiArray hidden = call.input("encoder_hidden_states");
    const auto featureLength = static_cast<int64_t>(hidden.value({0, 0, 0}));
    const int64_t sequence = hidden.shape()[1];
    const int64_t valid = std::max<int64_t>(
        1, std::min<int64_t>(sequence, static_cast<int64_t>(std::ceil(featureLength * 438.0 / 3500.0))));
    const ml::MultiArray cross = call.input("cross_attention_mask");
    if (cross.shape() != std::vector<int64_t>{1, 1, 1, sequence}) problems.push_back("cross mask shape");
    else
      for (int64_t i = 0; i < sequence; ++i)
        if (cross.value(i) != (i < valid ? 0.0 : -10000.0)) problems.push_back("cross mask value");

    std::vector<float> scores = options.baseScores ? options.baseScores(step) : std::vector<float>(16384, 0.0f);
    const auto plan = options.plan(featureLength);
    int64_t answer = 77;  // ignored during the prompt
    if (step >= 9) {
      const auto generated = static_cast<std::size_t>(step - 9);
      answer = generated < plan.size() ? plan[generated] : CohereAsrConfig::SpecialTokens::eosToken;
    }
    if (!problems.empty()) {
      for (const auto& problem : problems) complaints->push_back("step " + std::to_string(step) + ": " + problem);
      answer = poisonToken;
    }
    scores[static_cast<std::size_t>(answer)] = 10.0f;

    ml::DictionaryFeatureProvider out;
    if (!options.omitLogits) {
      ml::MultiArray logits({1, 1, static_cast<int64_t>(scores.size())}, options.logitsType);
      logits.setFloatValues(scores);
      out.set("logits", logits);
    }
    ml::MultiArray next(k0.shape(), k0.dataType());
    next.copyFrom(k0);
    next.setValue({0, 0, step, 0}, 1.0);
    for (int64_t d = 4, rest = token; d >= 1; --d, rest /= 16) next.setValue({0, 0, step, d}, static_cast<double>(rest % 16));
    *lastCache = next;
    for (char kind : {'k', 'v'})
      for (int64_t layer = 0; layer < 8; ++layer) {
        if (options.omitCacheLayer == layer && kind == 'v') continue;
        const std::string name = std::string(1, kind) + "_cache_" + std::to_string(layer);
        if (name == "k_cache_0") out.set("k_cache_0_out", next);
        else if (auto in = call.inputs.multiArray(name)) out.set(name + "_out", *in);
      }
    return out;
  };
  scripted.decoder = ml::ScriptedModels::registerScript("cohere-decoder-" + suffix, decoder);
  return scripted;
}

// The model folders of a scripted set: encoder, the variant's decoder and a vocabulary.
inline void writeScriptedCohereFolder(const std::filesystem::path& folder, const ScriptedCohere& scripted,
                                      const CohereScriptOptions& options, const std::string& decoderFile,
                                      const std::string& vocabularyJson) {
  ml::writeScriptedModel(folder / "cohere_encoder.mlmodelc", scripted.encoder->name(), cohereEncoderDescription());
  ml::writeScriptedModel(folder / decoderFile, scripted.decoder->name(), cohereDecoderDescription(options));
  std::ofstream(folder / "vocab.json", std::ios::binary) << vocabularyJson;
}

}  // namespace tessaro::test
