#pragma once
// Scripted prediction and joint networks whose decisions are a table, so that
// a decoding test knows exactly which tokens, frames and durations to expect.
//
// Encoder output: [1, hidden, frames] float32 where element 0 of frame f is f.
// Decoder: "decoder" is a [1, 640, 1] projection whose element 0 is the token
// it was fed; every step adds 1 to element 0 of "h_out" (a step counter).
// Joint: reads the frame from "encoder_step" and the last fed token from
// "decoder_step" and answers from the table: an entry for (frame, last token),
// else one for (frame, any token), else blank with duration class 1.

#include "platform/ml/ScriptedModels.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::test {

inline constexpr int64_t kAnyToken = -1;

struct JointAnswer {
  int64_t token;
  int64_t durationIndex = 1;
  float probability = 0.9f;
  std::vector<int64_t> topKIds = {};
  std::vector<float> topKLogits = {};
};

struct TdtScript {
  int64_t blankId = 8192;
  std::map<std::pair<int64_t, int64_t>, JointAnswer> table;  // (frame, last token) → answer
  bool projectionTimeFirst = false;  // "decoder" as [1, 1, 640] instead of [1, 640, 1]
  bool withTopK = false;             // the joint always outputs top-K lists
  bool omitDecoderOutput = false;    // the decoder forgets "decoder"

  void at(int64_t frame, JointAnswer answer, int64_t afterToken = kAnyToken) {
    table[{frame, afterToken}] = std::move(answer);
  }
};

namespace detail {

inline platform::ml::ModelDescription anyShapes(std::vector<std::pair<std::string, platform::ml::DataType>> inputs,
                                                std::vector<std::pair<std::string, platform::ml::DataType>> outputs) {
  platform::ml::ModelDescription description;
  for (auto& [name, type] : inputs) description.inputs.push_back(platform::ml::ModelDescription::arrayFeature(name, type, {}));
  for (auto& [name, type] : outputs)
    description.outputs.push_back(platform::ml::ModelDescription::arrayFeature(name, type, {}));
  return description;
}

}  // namespace detail

struct ScriptedTdtModels {
  std::shared_ptr<platform::ml::Model> decoder;
  std::shared_ptr<platform::ml::Model> joint;
  std::shared_ptr<platform::ml::ScriptHandle> decoderScript;
  std::shared_ptr<platform::ml::ScriptHandle> jointScript;
};

// Registers the two scripts under `prefix` and loads them.
inline ScriptedTdtModels makeScriptedTdtModels(const std::string& prefix, std::shared_ptr<const TdtScript> script) {
  namespace ml = platform::ml;
  using ml::DataType;

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  decoder.description = detail::anyShapes(
      {{"targets", DataType::int32}, {"target_length", DataType::int32}, {"h_in", DataType::float32}, {"c_in", DataType::float32}},
      {{"h_out", DataType::float32}, {"c_out", DataType::float32}, {"decoder", DataType::float32}});
  decoder.predict = [script](const ml::ScriptedCall& call) {
    const ml::MultiArray targets = call.input("targets");
    const ml::MultiArray hidden = call.input("h_in");
    const ml::MultiArray cell = call.input("c_in");
    ml::MultiArray hOut(hidden.shape(), DataType::float32);
    hOut.copyFrom(hidden);
    hOut.setValue(0, hidden.value(0) + 1);
    ml::MultiArray cOut(cell.shape(), DataType::float32);
    cOut.copyFrom(cell);
    ml::MultiArray projection(script->projectionTimeFirst ? std::vector<int64_t>{1, 1, 640}
                                                          : std::vector<int64_t>{1, 640, 1},
                              DataType::float32);
    projection.setValue(0, targets.value(0));
    ml::DictionaryFeatureProvider out{{"h_out", hOut}, {"c_out", cOut}};
    if (!script->omitDecoderOutput) out.set("decoder", projection);
    return out;
  };

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = detail::anyShapes(
      {{"encoder_step", DataType::float32}, {"decoder_step", DataType::float32}},
      {{"token_id", DataType::int32}, {"token_prob", DataType::float32}, {"duration", DataType::int32},
       {"top_k_ids", DataType::int32}, {"top_k_logits", DataType::float32}});
  joint.predict = [script](const ml::ScriptedCall& call) {
    const auto frame = static_cast<int64_t>(call.input("encoder_step").value(0));
    const auto last = static_cast<int64_t>(call.input("decoder_step").value(0));
    JointAnswer answer{script->blankId, 1};
    if (auto it = script->table.find({frame, last}); it != script->table.end())
      answer = it->second;
    else if (auto any = script->table.find({frame, kAnyToken}); any != script->table.end())
      answer = any->second;
    ml::DictionaryFeatureProvider out{
        {"token_id", ml::MultiArray::fromValues({1, 1, 1}, DataType::int32, {static_cast<double>(answer.token)})},
        {"token_prob", ml::MultiArray::fromValues({1, 1, 1}, DataType::float32, {answer.probability})},
        {"duration", ml::MultiArray::fromValues({1, 1, 1}, DataType::int32, {static_cast<double>(answer.durationIndex)})}};
    if (script->withTopK) {
      std::vector<double> ids(answer.topKIds.begin(), answer.topKIds.end());
      std::vector<double> logits(answer.topKLogits.begin(), answer.topKLogits.end());
      if (ids.empty()) {
        ids = {static_cast<double>(answer.token)};
        logits = {1.0};
      }
      out.set("top_k_ids", ml::MultiArray::fromValues({static_cast<int64_t>(ids.size())}, DataType::int32, ids));
      out.set("top_k_logits", ml::MultiArray::fromValues({static_cast<int64_t>(logits.size())}, DataType::float32, logits));
    }
    return out;
  };

  ScriptedTdtModels models;
  models.decoderScript = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));
  models.jointScript = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
  models.decoder = ml::ScriptedModels::makeModel(prefix + "-decoder");
  models.joint = ml::ScriptedModels::makeModel(prefix + "-joint");
  return models;
}

// An encoder output of `frames` frames whose frame f holds f in element 0.
inline platform::ml::MultiArray frameNumberedEncoderOutput(int64_t frames, int64_t hidden, bool timeFirst = false) {
  namespace ml = platform::ml;
  ml::MultiArray output(timeFirst ? std::vector<int64_t>{1, frames, hidden} : std::vector<int64_t>{1, hidden, frames},
                        ml::DataType::float32);
  for (int64_t f = 0; f < frames; ++f) {
    if (timeFirst)
      output.setValue({0, f, 0}, static_cast<double>(f));
    else
      output.setValue({0, 0, f}, static_cast<double>(f));
  }
  return output;
}

}  // namespace tessaro::test
