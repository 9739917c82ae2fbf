#pragma once
// A scripted Parakeet model set (preprocessor, encoder, decoder, joint) that
// recognizes recordings made by tokenRecording(): every 80 ms frame of such a
// recording holds one constant level, token id / 10000, or silence.
//
// Preprocessor: "audio_signal" [1, N], "audio_length" [1] → "mel" [1, 1, F]
//   (the mean of each 1280-sample frame, F = ceil(N / 1280)) and "mel_length"
//   [1] = ceil(audio_length / 1280). A fused preprocessor answers "encoder"
//   and "encoder_length" itself.
// Encoder: "mel", "mel_length" → "encoder" [1, hidden, F] whose frame f holds
//   f in element 0 and the frame's token in element 1, and "encoder_length".
// Decoder: as in ScriptedTdtModels.h ("decoder" element 0 = the fed token).
// Joint: the token of the frame with duration class 1 and probability
//   tokenProbability(token), token + 100 as the second top-K candidate;
//   blank with duration class 1 on silence.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr double kTokenLevelScale = 10000.0;
inline constexpr int64_t kSamplesPerFrame = 1280;

// Varies with the token so that a wrong average shows.
inline float tokenProbability(int64_t token) { return 0.6f + 0.1f * static_cast<float>(token % 4); }

// One frame per entry: the token's level for a positive id, silence for 0.
inline std::vector<float> tokenRecording(const std::vector<int64_t>& frameTokens) {
  std::vector<float> samples;
  samples.reserve(frameTokens.size() * kSamplesPerFrame);
  for (int64_t token : frameTokens)
    samples.insert(samples.end(), kSamplesPerFrame, static_cast<float>(static_cast<double>(token) / kTokenLevelScale));
  return samples;
}

// "▁Hel" at frame 1, "lo" at frame 3, "▁world" at frame 6 (ids 5, 6, 7),
// then silence up to `count` samples: "Hello world" with helloWorldVocabulary.
inline std::vector<float> helloWorldRecording(std::size_t count = 16000) {
  std::vector<int64_t> frames(13, 0);
  frames[1] = 5;
  frames[3] = 6;
  frames[6] = 7;
  auto samples = tokenRecording(frames);
  samples.resize(count, 0.0f);
  return samples;
}

struct ParakeetScriptOptions {
  int64_t hiddenSize = 1024;
  int64_t blankId = 8192;
  bool fused = false;
  // Further inputs the encoder declares, looked up in the preprocessor's
  // output and then its input ("audio_length" is found there).
  std::vector<std::string> extraEncoderInputs;
  // The preprocessor leaves out "mel_length" (and a fused one "encoder_length").
  bool omitLengthOutput = false;
  // Kept copies of every preprocessor input (off for long recordings).
  bool recordPreprocessorInputs = true;
};

struct ScriptedParakeet {
  std::string prefix;
  ParakeetScriptOptions options;
  std::shared_ptr<platform::ml::ScriptHandle> preprocessor;
  std::shared_ptr<platform::ml::ScriptHandle> encoder;  // null for a fused set
  std::shared_ptr<platform::ml::ScriptHandle> decoder;
  std::shared_ptr<platform::ml::ScriptHandle> joint;
};

namespace detail {

inline platform::ml::ModelDescription parakeetDescription(
    std::vector<std::pair<std::string, platform::ml::DataType>> inputs,
    std::vector<std::pair<std::string, platform::ml::DataType>> outputs) {
  platform::ml::ModelDescription description;
  for (auto& [name, type] : inputs)
    description.inputs.push_back(platform::ml::ModelDescription::arrayFeature(name, type, {}));
  for (auto& [name, type] : outputs)
    description.outputs.push_back(platform::ml::ModelDescription::arrayFeature(name, type, {}));
  return description;
}

inline int64_t framesOf(int64_t samples) { return (samples + kSamplesPerFrame - 1) / kSamplesPerFrame; }

// [1, hidden, F] with frame f = (f, token of mel frame f, 0, …).
inline platform::ml::MultiArray encoderFrames(const platform::ml::MultiArray& mel, int64_t hidden) {
  namespace ml = platform::ml;
  const int64_t frames = mel.shape()[2];
  ml::MultiArray output({1, hidden, frames}, ml::DataType::float32);
  for (int64_t f = 0; f < frames; ++f) {
    output.setValue({0, 0, f}, static_cast<double>(f));
    output.setValue({0, 1, f}, std::round(mel.value({0, 0, f}) * kTokenLevelScale));
  }
  return output;
}

}  // namespace detail

// Registers the scripts "<prefix>-preprocessor", "-encoder", "-decoder", "-joint".
inline ScriptedParakeet registerScriptedParakeet(const std::string& prefix, ParakeetScriptOptions options = {}) {
  namespace ml = platform::ml;
  using ml::DataType;
  ScriptedParakeet set;
  set.prefix = prefix;
  set.options = options;

  ml::ScriptedModel preprocessor;
  preprocessor.recordInputs = options.recordPreprocessorInputs;
  std::vector<std::pair<std::string, DataType>> preprocessorOutputs;
  if (options.fused) {
    preprocessorOutputs = {{"encoder", DataType::float32}};
    if (!options.omitLengthOutput) preprocessorOutputs.push_back({"encoder_length", DataType::int32});
  } else {
    preprocessorOutputs = {{"mel", DataType::float32}};
    if (!options.omitLengthOutput) preprocessorOutputs.push_back({"mel_length", DataType::int32});
  }
  preprocessor.description = detail::parakeetDescription(
      {{"audio_signal", DataType::float32}, {"audio_length", DataType::int32}}, preprocessorOutputs);
  preprocessor.predict = [options](const ml::ScriptedCall& call) {
    const ml::MultiArray signal = call.input("audio_signal");
    const auto samples = signal.shape()[1];
    const int64_t frames = detail::framesOf(samples);
    ml::MultiArray mel({1, 1, frames}, DataType::float32);
    const float* data = signal.data<float>();
    for (int64_t f = 0; f < frames; ++f) {
      const int64_t begin = f * kSamplesPerFrame;
      const int64_t end = std::min(begin + kSamplesPerFrame, samples);
      double sum = 0;
      for (int64_t i = begin; i < end; ++i) sum += data[i];
      mel.setValue({0, 0, f}, sum / static_cast<double>(kSamplesPerFrame));
    }
    const auto length = ml::MultiArray::fromValues(
        {1}, DataType::int32, {static_cast<double>(detail::framesOf(static_cast<int64_t>(call.input("audio_length").value(0))))});
    ml::DictionaryFeatureProvider out;
    if (options.fused) {
      out.set("encoder", detail::encoderFrames(mel, options.hiddenSize));
      if (!options.omitLengthOutput) out.set("encoder_length", length);
    } else {
      out.set("mel", mel);
      if (!options.omitLengthOutput) out.set("mel_length", length);
    }
    return out;
  };
  set.preprocessor = ml::ScriptedModels::registerScript(prefix + "-preprocessor", std::move(preprocessor));

  if (!options.fused) {
    ml::ScriptedModel encoder;
    encoder.recordInputs = false;
    std::vector<std::pair<std::string, DataType>> inputs{{"mel", DataType::float32}, {"mel_length", DataType::int32}};
    for (const auto& extra : options.extraEncoderInputs) inputs.push_back({extra, DataType::int32});
    encoder.description =
        detail::parakeetDescription(inputs, {{"encoder", DataType::float32}, {"encoder_length", DataType::int32}});
    encoder.predict = [options](const ml::ScriptedCall& call) {
      ml::MultiArray length({1}, DataType::int32);
      length.copyFrom(call.input("mel_length"));
      return ml::DictionaryFeatureProvider{{"encoder", detail::encoderFrames(call.input("mel"), options.hiddenSize)},
                                           {"encoder_length", length}};
    };
    set.encoder = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));
  }

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  decoder.description = detail::parakeetDescription(
      {{"targets", DataType::int32}, {"target_length", DataType::int32}, {"h_in", DataType::float32}, {"c_in", DataType::float32}},
      {{"h_out", DataType::float32}, {"c_out", DataType::float32}, {"decoder", DataType::float32}});
  decoder.predict = [](const ml::ScriptedCall& call) {
    const ml::MultiArray hidden = call.input("h_in");
    const ml::MultiArray cell = call.input("c_in");
    ml::MultiArray hOut(hidden.shape(), DataType::float32);
    hOut.copyFrom(hidden);
    hOut.setValue(0, hidden.value(0) + 1);
    ml::MultiArray cOut(cell.shape(), DataType::float32);
    cOut.copyFrom(cell);
    ml::MultiArray projection({1, 640, 1}, DataType::float32);
    projection.setValue(0, call.input("targets").value(0));
    return ml::DictionaryFeatureProvider{{"h_out", hOut}, {"c_out", cOut}, {"decoder", projection}};
  };
  set.decoder = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = detail::parakeetDescription(
      {{"encoder_step", DataType::float32}, {"decoder_step", DataType::float32}},
      {{"token_id", DataType::int32}, {"token_prob", DataType::float32}, {"duration", DataType::int32},
       {"top_k_ids", DataType::int32}, {"top_k_logits", DataType::float32}});
  joint.predict = [options](const ml::ScriptedCall& call) {
    const auto token = static_cast<int64_t>(std::llround(call.input("encoder_step").value(1)));
    const bool silent = token <= 0;
    const int64_t answer = silent ? options.blankId : token;
    const double probability = silent ? 0.99 : tokenProbability(token);
    const std::vector<double> topIds{static_cast<double>(answer), static_cast<double>(answer + 100)};
    const std::vector<double> topLogits{2.0, 1.0};
    return ml::DictionaryFeatureProvider{
        {"token_id", ml::MultiArray::fromValues({1, 1, 1}, DataType::int32, {static_cast<double>(answer)})},
        {"token_prob", ml::MultiArray::fromValues({1, 1, 1}, DataType::float32, {probability})},
        {"duration", ml::MultiArray::fromValues({1, 1, 1}, DataType::int32, {1.0})},
        {"top_k_ids", ml::MultiArray::fromValues({2}, DataType::int32, topIds)},
        {"top_k_logits", ml::MultiArray::fromValues({2}, DataType::float32, topLogits)}};
  };
  set.joint = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
  return set;
}

// The set loaded in memory (no folders), as AsrModels of `version`.
inline AsrModels makeScriptedAsrModels(const ScriptedParakeet& set, AsrModelVersion version,
                                       TokenVocabulary vocabulary, bool withEncoder = true) {
  namespace ml = platform::ml;
  auto load = [](const std::shared_ptr<ml::ScriptHandle>& handle) {
    return handle ? ml::ScriptedModels::makeModel(handle->name()) : nullptr;
  };
  return AsrModels(withEncoder ? load(set.encoder) : nullptr, load(set.preprocessor), load(set.decoder),
                   load(set.joint), nullptr, ml::ModelConfiguration{}, std::move(vocabulary), version);
}

// Writes the set as compiled model folders named as `version` names them
// (each with a weight file of `weightBytes` bytes) into `folder`.
inline void writeScriptedParakeetFolder(const std::filesystem::path& folder, const ScriptedParakeet& set,
                                        AsrModelVersion version,
                                        ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                                        std::size_t weightBytes = 512) {
  namespace ml = platform::ml;
  auto write = [&](std::string_view file, const std::shared_ptr<ml::ScriptHandle>& handle) {
    std::string weights(weightBytes, '\0');
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<char>((i * 7 + file.size()) % 251);
    ml::writeScriptedModel(folder / std::string(file), handle->name(), handle->model().description,
                           {{"weights/weight.bin", weights, {}}});
  };
  write(AsrModelFiles::preprocessor(version), set.preprocessor);
  if (auto encoder = AsrModelFiles::encoder(version, precision)) write(*encoder, set.encoder);
  write(AsrModelFiles::decoder(version), set.decoder);
  write(AsrModelFiles::joint(version), set.joint);
}

}  // namespace tessaro::test
