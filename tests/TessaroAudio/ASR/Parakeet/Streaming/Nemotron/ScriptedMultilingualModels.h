#pragma once
// A scripted multilingual Nemotron model set and its folders, small enough
// to load in milliseconds: every asset a multilingual folder may hold
// (encoder, bare decoder and joint, the three fused decoders, the batched
// joint), "metadata.json" with prompts and language tags, "tokenizer.json".
//
// The models answer zeros of their declared shapes, except the prediction
// network (bare and fused): "h_out" is "h_in" with the fed token added to
// element 0 and "c_out" is "c_in" with 1 added to element 0, so a test can
// see how far a state was advanced and by which token.

#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr std::int64_t kMultilingualEncoderWidth = 16;
inline constexpr std::int64_t kMultilingualDecoderWidth = 8;
inline constexpr std::int64_t kMultilingualLayers = 2;
inline constexpr std::int64_t kMultilingualBlank = 20;
inline constexpr std::int64_t kMultilingualFrames = 14;
inline constexpr std::int64_t kEnglishTag = 15;
inline constexpr std::int64_t kFrenchTag = 16;
inline constexpr std::int64_t kUsEnglishTag = 17;

// Every model stem a multilingual folder may hold.
inline const std::vector<std::string> kMultilingualStems{"encoder",          "decoder",
                                                         "joint",            "decoder_joint",
                                                         "decoder_joint_argmax", "decoder_joint_noencproj",
                                                         "joint_noencproj_batched"};

inline nlohmann::json multilingualMetadata() {
  return {{"chunk_mel_frames", 112},
          {"chunk_ms", 1120},
          {"vocab_size", kMultilingualBlank},
          {"encoder_dim", kMultilingualEncoderWidth},
          {"decoder_hidden", kMultilingualDecoderWidth},
          {"decoder_layers", kMultilingualLayers},
          {"cache_channel_shape", {1, 2, 3, 4}},
          {"cache_time_shape", {1, 2, 4, 2}},
          {"num_prompts", 8},
          {"default_prompt_id", 101},
          {"prompt_dictionary", {{"auto", 101}, {"en", 3}, {"en-US", 4}, {"fr", 5}, {"de", 6}}},
          {"lang_tag_token_ids", {kEnglishTag, kFrenchTag, kUsEnglishTag}}};
}

// Pieces of ids 1…17: words, then the tags "<en>", "<fr>", "<en-US>"
// ("<de>" is in the vocabulary under id 18 but not a tag).
inline std::string multilingualVocabularyJson() {
  nlohmann::json vocab = nlohmann::json::object();
  for (int id = 1; id <= 14; ++id) vocab[std::to_string(id)] = "\u2581w" + std::to_string(id);
  vocab[std::to_string(kEnglishTag)] = "<en>";
  vocab[std::to_string(kFrenchTag)] = "<fr>";
  vocab[std::to_string(kUsEnglishTag)] = "<en-US>";
  vocab["18"] = "<de>";
  return vocab.dump();
}

struct MultilingualScriptOptions {
  // The encoder declares a model state.
  bool statefulEncoder = false;
  // The shape of the batched joint's "encoder_proj" input.
  std::vector<std::int64_t> batchedInputShape{1, 4, 640};
  // The batched joint's "logits" shape; any dimension below 1 leaves it unbacked.
  std::vector<std::int64_t> batchedLogitsShape{1, 4, 1, kMultilingualBlank + 1};
  // The bare decoder's prediction with this number (1-based; a load's warm-up
  // makes the first) fails.
  std::optional<std::int64_t> decoderFailsOn;
  // The bare decoder answers without "h_out" and "c_out".
  bool decoderOmitsState = false;
};

// The registered scripts of one set, by stem.
struct ScriptedMultilingual {
  std::string prefix;
  std::map<std::string, std::shared_ptr<platform::ml::ScriptHandle>> scripts;

  std::int64_t predictions(const std::string& stem) const { return scripts.at(stem)->predictionCount(); }
  std::int64_t loads(const std::string& stem) const {
    return static_cast<std::int64_t>(scripts.at(stem)->loads().size());
  }
};

namespace multilingual {

namespace ml = platform::ml;

inline ml::FeatureDescription array(std::string name, ml::DataType type, std::vector<std::int64_t> shape) {
  return ml::ModelDescription::arrayFeature(std::move(name), type, std::move(shape));
}

// Zeros of every declared output shape.
inline ml::DictionaryFeatureProvider zeroOutputs(const ml::ModelDescription& description) {
  ml::DictionaryFeatureProvider outputs;
  for (const auto& output : description.outputs) {
    std::vector<std::int64_t> shape = output.multiArrayConstraint->shape;
    for (auto& extent : shape) extent = std::max<std::int64_t>(extent, 1);
    outputs.set(output.name, ml::MultiArray(shape, output.multiArrayConstraint->dataType));
  }
  return outputs;
}

// The prediction network's step: the token added to element 0 of the hidden
// state and 1 to element 0 of the cell state.
inline void advanceState(const ml::ScriptedCall& call, ml::DictionaryFeatureProvider& outputs) {
  const double token = call.input("token").value(0);
  ml::MultiArray h(call.input("h_in").shape(), ml::DataType::float32);
  h.copyFrom(call.input("h_in"));
  h.setValue(0, h.value(0) + token);
  ml::MultiArray c(call.input("c_in").shape(), ml::DataType::float32);
  c.copyFrom(call.input("c_in"));
  c.setValue(0, c.value(0) + 1);
  outputs.set("h_out", h);
  outputs.set("c_out", c);
}

inline std::vector<ml::FeatureDescription> decoderInputs() {
  const std::vector<std::int64_t> state{kMultilingualLayers, 1, kMultilingualDecoderWidth};
  return {array("token", ml::DataType::int32, {1, 1}), array("token_length", ml::DataType::int32, {1}),
          array("h_in", ml::DataType::float32, state), array("c_in", ml::DataType::float32, state)};
}

inline ml::ScriptedModel script(const std::string& stem, const MultilingualScriptOptions& options) {
  using ml::DataType;
  const std::vector<std::int64_t> state{kMultilingualLayers, 1, kMultilingualDecoderWidth};
  const std::int64_t vocabulary = kMultilingualBlank + 1;
  ml::ScriptedModel model;
  ml::ModelDescription& d = model.description;
  bool predictionNetwork = false;
  if (stem == "encoder") {
    d.inputs = {array("mel", DataType::float32, {1, 128, 121}), array("mel_length", DataType::int32, {1}),
                array("cache_channel", DataType::float32, {1, 2, 3, 4}),
                array("cache_time", DataType::float32, {1, 2, 4, 2}), array("cache_len", DataType::int32, {1}),
                array("prompt_id", DataType::int32, {1})};
    d.outputs = {array("encoded", DataType::float32, {1, kMultilingualEncoderWidth, kMultilingualFrames}),
                 array("encoder_proj", DataType::float32, {1, kMultilingualFrames, 640}),
                 array("cache_channel_out", DataType::float32, {1, 2, 3, 4}),
                 array("cache_time_out", DataType::float32, {1, 2, 4, 2}),
                 array("cache_len_out", DataType::int32, {1})};
    if (options.statefulEncoder) d.states = {ml::ModelDescription::arrayState("cache", DataType::float32, {1, 4})};
  } else if (stem == "decoder") {
    d.inputs = decoderInputs();
    d.outputs = {array("decoder_out", DataType::float32, {1, kMultilingualDecoderWidth, 1}),
                 array("h_out", DataType::float32, state), array("c_out", DataType::float32, state)};
    predictionNetwork = !options.decoderOmitsState;
    if (options.decoderOmitsState) d.outputs.resize(1);
    model.failOnPrediction = options.decoderFailsOn;
  } else if (stem == "joint") {
    d.inputs = {array("encoder", DataType::float32, {1, kMultilingualEncoderWidth, 1}),
                array("decoder", DataType::float32, {1, 640, 1})};
    d.outputs = {array("logits", DataType::float32, {1, 1, 1, vocabulary})};
  } else if (stem == "joint_noencproj_batched") {
    d.inputs = {array("encoder_proj", DataType::float32, options.batchedInputShape),
                array("decoder", DataType::float32, {1, 640, 1})};
    d.outputs = {array("logits", DataType::float32, options.batchedLogitsShape)};
  } else {  // the fused decoders
    d.inputs = decoderInputs();
    d.inputs.push_back(stem == "decoder_joint_noencproj" ? array("encoder_proj", DataType::float32, {1, 1, 640})
                                                         : array("encoder", DataType::float32,
                                                                 {1, kMultilingualEncoderWidth, 1}));
    d.outputs = {stem == "decoder_joint_argmax" ? array("token_id", DataType::int32, {1})
                                                : array("logits", DataType::float32, {1, 1, 1, vocabulary}),
                 array("h_out", DataType::float32, state), array("c_out", DataType::float32, state)};
    predictionNetwork = true;
  }
  const ml::ModelDescription description = d;
  model.predict = [description, predictionNetwork](const ml::ScriptedCall& call) {
    auto outputs = zeroOutputs(description);
    if (predictionNetwork) advanceState(call, outputs);
    return outputs;
  };
  return model;
}

}  // namespace multilingual

inline ScriptedMultilingual registerScriptedMultilingual(const std::string& name,
                                                         const MultilingualScriptOptions& options = {}) {
  static std::atomic<int> counter{0};
  ScriptedMultilingual set{"multilingual-" + name + "-" + std::to_string(counter++), {}};
  for (const auto& stem : kMultilingualStems)
    set.scripts[stem] =
        platform::ml::ScriptedModels::registerScript(set.prefix + "-" + stem, multilingual::script(stem, options));
  return set;
}

// What a folder holds: the stems written compiled, those written only as
// packages, and the two documents (absent when nullopt).
struct MultilingualFolderContents {
  std::set<std::string> compiled{"encoder", "decoder", "joint"};
  std::set<std::string> packaged;
  std::optional<std::string> metadata = multilingualMetadata().dump();
  std::optional<std::string> vocabulary = multilingualVocabularyJson();
};

inline void writeMultilingualFolder(const std::filesystem::path& folder, const ScriptedMultilingual& set,
                                    const MultilingualFolderContents& contents = {}) {
  namespace ml = platform::ml;
  std::filesystem::create_directories(folder);
  for (const auto& stem : contents.compiled) {
    const auto& handle = set.scripts.at(stem);
    ml::writeScriptedModel(folder / (stem + ".mlmodelc"), handle->name(), handle->model().description);
  }
  for (const auto& stem : contents.packaged) {
    const auto& handle = set.scripts.at(stem);
    ml::writeModelPackage(folder / (stem + ".mlpackage"),
                          ml::scriptedManifest(handle->name(), handle->model().description));
  }
  if (contents.metadata) std::ofstream(folder / "metadata.json", std::ios::binary) << *contents.metadata;
  if (contents.vocabulary) std::ofstream(folder / "tokenizer.json", std::ios::binary) << *contents.vocabulary;
}

}  // namespace tessaro::test
