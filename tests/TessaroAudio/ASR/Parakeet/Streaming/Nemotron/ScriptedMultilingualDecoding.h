#pragma once
// Scripted multilingual models that decode: every model of a folder picks
// its tokens by one rule, so each decode path (the four per-frame layouts
// and the speculative windows) must give the same tokens, times and states
// for the same audio.
//
// The encoder writes a label for each frame into element 0 of "encoded"
// and of "encoder_proj": label(chunk, frame), the chunk counted by its
// "cache_len" input (or, for a stateful encoder, by its state). The token of
// a step fed token x at a frame labelled L is blank for L = 0, 13 for
// L = kEndless (a frame that never ends), blank when x = L, and L otherwise.
// The prediction network adds the fed token to h[0] and 1 to c[0]; its
// "decoder_out" holds the fed token in element 0. Logits score the picked
// token `winningLogit` and every other 0, except at a near-miss label: the
// pick is blank, and the label's near-miss token (unless it was just fed)
// scores `nearMissLogit`, so only a bias can choose it.

#include "platform/ml/Float16.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualModels.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr std::int64_t kEndless = 99;
inline constexpr std::int64_t kEndlessToken = 13;

struct DecodingScript {
  // Frame labels by chunk (0-based since the stream began) and frame.
  std::function<std::int64_t(std::int64_t chunk, std::int64_t frame)> label = [](std::int64_t, std::int64_t) {
    return std::int64_t{0};
  };
  platform::ml::DataType projectionType = platform::ml::DataType::float32;
  platform::ml::DataType logitsType = platform::ml::DataType::float32;
  // Outputs padded (every array a view with gaps between its elements).
  bool padded = false;
  // Outputs declared with a fixed shape, so the recognizer backs them.
  bool backed = true;
  std::int64_t window = 4;
  bool statefulEncoder = false;
  // The width of "encoder_proj"; 0 for an encoder without it.
  std::int64_t projectionWidth = 640;
  // Per stem: the prediction (1-based, the load's warm-up included) that fails.
  std::map<std::string, std::int64_t> failOn;
  // Per stem: an output left out of every answer.
  std::map<std::string, std::string> omit;
  std::chrono::microseconds encoderDelay{0};
  // Whether the scripts keep copies of their calls' inputs (off for benchmarks).
  bool recordInputs = true;
  float winningLogit = 1.0f;
  // Frame labels that decode to blank with a runner-up: label → token.
  std::map<std::int64_t, std::int64_t> nearMiss;
  float nearMissLogit = 0.0f;
};

namespace decoding {

namespace ml = platform::ml;

inline std::int64_t tokenFor(double label, double fed, const DecodingScript& script = {}) {
  const auto frameLabel = std::llround(label);
  if (frameLabel == 0 || script.nearMiss.contains(frameLabel)) return kMultilingualBlank;
  if (frameLabel == kEndless) return kEndlessToken;
  return std::llround(fed) == frameLabel ? kMultilingualBlank : frameLabel;
}

// A new array of `shape`, a padded view when asked: every innermost element
// two apart.
inline ml::MultiArray makeArray(const std::vector<std::int64_t>& shape, ml::DataType type, bool padded) {
  if (!padded) return ml::MultiArray(shape, type);
  std::vector<std::int64_t> wide = shape;
  wide.back() *= 2;
  ml::MultiArray storage(wide, type);
  std::vector<std::int64_t> strides = ml::MultiArray::denseStrides(wide);
  strides.back() = 2;
  return ml::MultiArray::view(storage, 0, shape, strides);
}

inline ml::FeatureDescription output(std::string name, ml::DataType type, std::vector<std::int64_t> shape,
                                     bool backed) {
  ml::ShapeConstraint constraint;
  if (!backed) {
    constraint.kind = ml::ShapeConstraint::Kind::enumerated;
    constraint.enumeratedShapes = {shape};
  }
  return ml::ModelDescription::arrayFeature(std::move(name), type, std::move(shape), constraint);
}

// One step's scores written at `offset` (a row's first element) of `logits`.
inline void scoreStep(const ml::MultiArray& logits, std::int64_t offset, double label, double fed,
                      const DecodingScript& script) {
  logits.setValue(offset + tokenFor(label, fed, script), script.winningLogit);
  const auto near = script.nearMiss.find(std::llround(label));
  if (near != script.nearMiss.end() && std::llround(fed) != near->second)
    logits.setValue(offset + near->second, script.nearMissLogit);
}

inline ml::MultiArray logitsFor(double label, double fed, std::vector<std::int64_t> shape,
                                const DecodingScript& script, ml::DataType type) {
  ml::MultiArray logits = makeArray(shape, type, script.padded);
  scoreStep(logits, 0, label, fed, script);
  return logits;
}

inline void advance(const ml::ScriptedCall& call, ml::DictionaryFeatureProvider& outputs) {
  multilingual::advanceState(call, outputs);
}

inline ml::ScriptedModel model(const std::string& stem, const std::shared_ptr<const DecodingScript>& shared) {
  using ml::DataType;
  const DecodingScript& script = *shared;
  const std::int64_t vocabulary = kMultilingualBlank + 1;
  const std::int64_t frames = kMultilingualFrames;
  const std::int64_t width = kMultilingualEncoderWidth;
  const std::vector<std::int64_t> state{kMultilingualLayers, 1, kMultilingualDecoderWidth};
  const auto in = [](std::string name, DataType type, std::vector<std::int64_t> shape) {
    return ml::ModelDescription::arrayFeature(std::move(name), type, std::move(shape));
  };
  const bool backed = script.backed;
  ml::ScriptedModel model;
  ml::ModelDescription& d = model.description;
  if (stem == "encoder") {
    d.inputs = {in("mel", DataType::float32, {1, 128, 121}), in("mel_length", DataType::int32, {1}),
                in("cache_len", DataType::int32, {1}), in("prompt_id", DataType::int32, {1})};
    if (!script.statefulEncoder) {
      d.inputs.push_back(in("cache_channel", DataType::float32, {1, 2, 3, 4}));
      d.inputs.push_back(in("cache_time", DataType::float32, {1, 2, 4, 2}));
    }
    d.outputs = {output("encoded", DataType::float32, {1, width, frames}, backed),
                 in("cache_channel_out", DataType::float32, {1, 2, 3, 4}),
                 in("cache_time_out", DataType::float32, {1, 2, 4, 2}), in("cache_len_out", DataType::int32, {1})};
    if (script.projectionWidth > 0)
      d.outputs.push_back(output("encoder_proj", script.projectionType, {1, frames, script.projectionWidth}, backed));
    if (script.statefulEncoder) d.states = {ml::ModelDescription::arrayState("cache", DataType::float32, {1, 4})};
  } else if (stem == "decoder") {
    d.inputs = multilingual::decoderInputs();
    d.outputs = {output("decoder_out", DataType::float32, {1, kMultilingualDecoderWidth, 1}, backed),
                 in("h_out", DataType::float32, state), in("c_out", DataType::float32, state)};
  } else if (stem == "joint") {
    d.inputs = {in("encoder", DataType::float32, {1, width, 1}),
                in("decoder", DataType::float32, {1, kMultilingualDecoderWidth, 1})};
    d.outputs = {output("logits", DataType::float32, {1, 1, 1, vocabulary}, backed)};
  } else if (stem == "joint_noencproj_batched") {
    d.inputs = {in("encoder_proj", DataType::float32, {1, script.window, 640}),
                in("decoder", DataType::float32, {1, kMultilingualDecoderWidth, 1})};
    d.outputs = {output("logits", script.logitsType, {1, script.window, 1, vocabulary}, backed)};
  } else {
    d.inputs = multilingual::decoderInputs();
    d.inputs.push_back(stem == "decoder_joint_noencproj" ? in("encoder_proj", DataType::float32, {1, 1, 640})
                                                         : in("encoder", DataType::float32, {1, width, 1}));
    d.outputs = {stem == "decoder_joint_argmax" ? output("token_id", DataType::int32, {1}, backed)
                                                : output("logits", DataType::float32, {1, 1, 1, vocabulary}, backed),
                 in("h_out", DataType::float32, state), in("c_out", DataType::float32, state)};
  }
  if (auto failing = script.failOn.find(stem); failing != script.failOn.end()) model.failOnPrediction = failing->second;
  if (stem == "encoder") model.delay = script.encoderDelay;
  model.recordInputs = script.recordInputs;
  const std::string omitted = script.omit.contains(stem) ? script.omit.at(stem) : std::string();
  model.predict = [shared, stem, omitted, vocabulary, frames, width](const ml::ScriptedCall& call) {
    const DecodingScript& s = *shared;
    ml::DictionaryFeatureProvider outputs;
    if (stem == "encoder") {
      std::int64_t chunk = 0;
      if (call.state) {
        const ml::MultiArray& counter = call.state->buffer("cache");
        chunk = std::llround(counter.value(0));
        counter.setValue(0, counter.value(0) + 1);
      } else {
        chunk = std::llround(call.input("cache_len").value(0)) - 1;
        for (const char* name : {"cache_channel", "cache_time"}) {
          ml::MultiArray next(call.input(name).shape(), DataType::float32);
          next.copyFrom(call.input(name));
          next.setValue(0, next.value(0) + 1);
          outputs.set(std::string(name) + "_out", next);
        }
      }
      // A fingerprint of the mel input, so that a wrong mel cache shows.
      const ml::MultiArray mel = call.input("mel");
      double melSum = 0;
      for (std::int64_t frame = 0; frame < 121; frame += 10) melSum += mel.value({0, 3, frame});
      ml::MultiArray encoded = makeArray({1, width, frames}, DataType::float32, s.padded);
      std::optional<ml::MultiArray> projected;
      if (s.projectionWidth > 0) projected = makeArray({1, frames, s.projectionWidth}, s.projectionType, s.padded);
      for (std::int64_t frame = 0; frame < frames; ++frame) {
        const auto label = static_cast<double>(s.label(chunk, frame));
        encoded.setValue({0, 0, frame}, label);
        encoded.setValue({0, 1, frame}, melSum);
        if (projected) projected->setValue({0, frame, 0}, label);
      }
      outputs.set("encoded", encoded);
      if (projected) outputs.set("encoder_proj", *projected);
      outputs.set("cache_len_out",
                  ml::MultiArray::fromValues({1}, DataType::int32, {call.input("cache_len").value(0) + 1}));
    } else if (stem == "decoder") {
      ml::MultiArray out = makeArray({1, kMultilingualDecoderWidth, 1}, DataType::float32, s.padded);
      out.setValue(0, call.input("token").value(0));
      outputs.set("decoder_out", out);
      advance(call, outputs);
    } else if (stem == "joint") {
      outputs.set("logits", logitsFor(call.input("encoder").value(0), call.input("decoder").value(0),
                                      {1, 1, 1, vocabulary}, s, DataType::float32));
    } else if (stem == "joint_noencproj_batched") {
      const ml::MultiArray rows = call.input("encoder_proj");
      const double fed = call.input("decoder").value(0);
      ml::MultiArray logits = makeArray({1, s.window, 1, vocabulary}, s.logitsType, s.padded);
      for (std::int64_t row = 0; row < s.window; ++row)
        scoreStep(logits, row * vocabulary, rows.value({0, row, 0}), fed, s);
      outputs.set("logits", logits);
    } else {
      const double label =
          stem == "decoder_joint_noencproj" ? call.input("encoder_proj").value(0) : call.input("encoder").value(0);
      const double fed = call.input("token").value(0);
      if (stem == "decoder_joint_argmax")
        outputs.set("token_id", ml::MultiArray::fromValues(
                                    {1}, DataType::int32, {static_cast<double>(tokenFor(label, fed, s))}));
      else
        outputs.set("logits", logitsFor(label, fed, {1, 1, 1, vocabulary}, s, DataType::float32));
      advance(call, outputs);
    }
    if (!omitted.empty()) outputs.erase(omitted);
    return outputs;
  };
  return model;
}

}  // namespace decoding

// Registers the decoding scripts of every stem under a fresh prefix.
inline ScriptedMultilingual registerDecodingMultilingual(const std::string& name, const DecodingScript& script) {
  static std::atomic<int> counter{0};
  auto shared = std::make_shared<const DecodingScript>(script);
  ScriptedMultilingual set{"decoding-" + name + "-" + std::to_string(counter++), {}};
  for (const auto& stem : kMultilingualStems)
    set.scripts[stem] =
        platform::ml::ScriptedModels::registerScript(set.prefix + "-" + stem, decoding::model(stem, shared));
  return set;
}

// Samples of `chunks` whole chunks of a steady tone at amplitude 0.1.
inline std::vector<float> toneChunks(double chunks) {
  std::vector<float> samples(static_cast<std::size_t>(chunks * 17920));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  return samples;
}

}  // namespace tessaro::test
