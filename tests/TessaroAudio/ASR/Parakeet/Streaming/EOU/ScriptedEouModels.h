#pragma once
// A scripted end-of-utterance model set (streaming encoder, prediction
// network, joint, fused prediction + joint) that recognizes the token audio
// of StreamingTokenAudio.h and threads the stream through its inputs and
// outputs, so that any lost sample, cache, state or frame changes the
// transcript:
//
// Encoder: reads each decoded frame's code from the mel features; counts
//   chunks and frames in its caches (chunks in "pre_cache", the channel cache
//   and the length cache, frames in the time cache) and marks every frame
//   "poison" when they disagree. With `expectedAudio` it also compares the
//   chunk's mel with that of the stream audio at the position its caches
//   name. Output [1, 16, valid + 2]: frame j holds (stream frame, first
//   symbol, second symbol, count before, poison); the two frames past the
//   valid ones are poison, so decoding them shows.
// Prediction network: "h_out" holds the fed token and the number of tokens
//   emitted so far (the step count), "c_out" the count again; the step is
//   marked poison when "h_in" and "c_in" disagree or the blank is fed after
//   tokens were emitted (or a token before any). "decoder" is
//   [1, 640, U] with the step in its last time step (earlier steps garbage).
// Joint: by frame and state: the count of emitted tokens against the
//   frame's count picks the first or second symbol, else blank; poison gives
//   token 62 ("▁POISON"); symbol 63 is the end of utterance (1024).

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingChunkSize.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/RnntDecoder.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr int kPoisonToken = 62;
inline constexpr int kUnnamedToken = 61;  // emitted like any token, but absent from the vocabulary
inline constexpr std::int64_t kEncoderHidden = 16;
inline constexpr std::int64_t kDecoderWidth = 640;

// Pieces of ids 1…62 (61 left out), plus the special tokens.
inline std::string eouVocabularyJson() {
  static const char* words[] = {"\u2581hello", "\u2581world", ".", "\u2581how", "\u2581are", "\u2581you", "?",
                                "\u2581I", "'m", "\u2581fine", "\u2581good", "\u2581bye", "\u2581see", "\u2581it",
                                "\u2581works", ","};
  nlohmann::json vocab = nlohmann::json::object();
  for (int id = 1; id <= 62; ++id) {
    if (id == kUnnamedToken) continue;
    vocab[std::to_string(id)] = id <= 16 ? words[id - 1] : "\u2581w" + std::to_string(id);
  }
  vocab[std::to_string(kPoisonToken)] = "\u2581POISON";
  vocab["1024"] = "<EOU>";
  vocab["1026"] = "<blank>";
  return vocab.dump();
}

struct EouScriptOptions {
  StreamingChunkSize chunkSize = StreamingChunkSize::ms160;
  // Outputs laid out frame-major with padding between rows.
  bool paddedOutputs = false;
  // "encoded_output", "h_out" and "c_out" as float16.
  bool float16Outputs = false;
  // Time steps of the prediction network's "decoder" output.
  std::int64_t decoderSteps = 1;
  // An output each model leaves out (empty: none).
  std::string omitEncoderOutput;
  std::string omitDecoderOutput;
  // The stream's audio, which the encoder checks every chunk against.
  std::optional<std::vector<float>> expectedAudio;
  // The prediction (1-based, per model) that fails.
  std::optional<std::int64_t> encoderFailsOn;
  std::optional<std::int64_t> decoderFailsOn;
  std::optional<std::int64_t> jointFailsOn;
};

struct ScriptedEou {
  std::string prefix;
  EouScriptOptions options;
  std::shared_ptr<platform::ml::ScriptHandle> encoder;
  std::shared_ptr<platform::ml::ScriptHandle> decoder;
  std::shared_ptr<platform::ml::ScriptHandle> joint;
  std::shared_ptr<platform::ml::ScriptHandle> fused;
};

inline std::string uniqueEouPrefix(const std::string& name) {
  static std::atomic<int> counter{0};
  return "eou-" + name + "-" + std::to_string(counter++);
}

namespace detail {

namespace ml = platform::ml;

inline ml::MultiArray eouOutputArray(std::vector<std::int64_t> shape, bool padded, bool half) {
  const auto type = half ? ml::DataType::float16 : ml::DataType::float32;
  if (!padded) return ml::MultiArray(shape, type);
  // Storage frame-major: [d0, last, middle + 3] read as [d0, middle, last].
  const std::int64_t middle = shape[1], last = shape[2], row = middle + 3;
  ml::MultiArray storage({shape[0], last, row}, type);
  return ml::MultiArray::view(storage, 0, shape, {last * row, 1, row});
}

inline double poisonOf(bool consistent) { return consistent ? 0.0 : 1.0; }

struct DecoderStep {
  ml::MultiArray h;
  ml::MultiArray c;
  double token;
  double count;
  bool consistent;
};

inline DecoderStep predictionStep(const ml::ScriptedCall& call, const EouScriptOptions& options) {
  const double token = call.input("targets").value(0);
  const ml::MultiArray hIn = call.input("h_in");
  const ml::MultiArray cIn = call.input("c_in");
  const double count = hIn.value(1);
  // The blank is fed exactly while nothing was emitted; the two states agree on the count.
  const bool consistent = cIn.value(0) == count && (count == 0) == (token == RnntDecoder::blankId);
  auto h = eouOutputArray(hIn.shape(), options.paddedOutputs, options.float16Outputs);
  h.copyFrom(hIn);
  h.setValue(0, token);
  h.setValue(1, count + 1);
  auto c = eouOutputArray(cIn.shape(), options.paddedOutputs, options.float16Outputs);
  c.copyFrom(cIn);
  c.setValue(0, count + 1);
  return {h, c, token, count, consistent};
}

// The joint's answer for one encoder frame and prediction-network step.
inline std::int32_t jointToken(const std::array<double, 5>& frame, double count, bool decoderConsistent) {
  if (frame[4] != 0 || !decoderConsistent) return kPoisonToken;
  const auto stream = static_cast<std::int64_t>(frame[0]);
  const int first = unshiftSymbol(static_cast<int>(frame[1]), stream);
  const int second = unshiftSymbol(static_cast<int>(frame[2]), stream);
  const auto k = ((static_cast<std::int64_t>(count) - static_cast<std::int64_t>(frame[3])) % 8 + 8) % 8;
  const int symbol = k == 0 ? first : k == 1 ? second : kNoSymbol;
  if (symbol == kNoSymbol) return RnntDecoder::blankId;
  if (symbol == kEouSymbol) return RnntDecoder::eouId;
  return symbol;
}

inline std::array<double, 5> frameValues(const ml::MultiArray& step) {
  return {step.value({0, 0, 0}), step.value({0, 1, 0}), step.value({0, 2, 0}), step.value({0, 3, 0}),
          step.value({0, 4, 0})};
}

inline ml::MultiArray tokenArray(std::int32_t token) {
  return ml::MultiArray::fromValues({1, 1, 1}, ml::DataType::int32, {static_cast<double>(token)});
}

inline ml::ModelDescription describe(std::vector<ml::FeatureDescription> inputs, std::vector<std::string> outputs) {
  ml::ModelDescription description;
  description.inputs = std::move(inputs);
  for (auto& name : outputs)
    description.outputs.push_back(ml::ModelDescription::arrayFeature(name, ml::DataType::float32, {}));
  return description;
}

}  // namespace detail

inline ScriptedEou registerScriptedEou(const std::string& prefix, EouScriptOptions options = {}) {
  namespace ml = platform::ml;
  using ml::DataType;
  using ml::ModelDescription;
  ScriptedEou set{prefix, options, nullptr, nullptr, nullptr, nullptr};
  const StreamingChunkSize size = options.chunkSize;
  const std::int64_t valid = validOutputLen(size);
  const std::int64_t frameSamples = shiftSamples(size) / valid;
  const std::int64_t mels = melFrames(size);

  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.description = detail::describe(
      {ModelDescription::arrayFeature("audio_signal", DataType::float32, {1, 128, mels}),
       ModelDescription::arrayFeature("audio_length", DataType::int32, {1}),
       ModelDescription::arrayFeature("pre_cache", DataType::float32, {1, 128, preCacheSize(size)}),
       ModelDescription::arrayFeature("cache_last_channel", DataType::float32, {17, 1, 70, 512}),
       ModelDescription::arrayFeature("cache_last_time", DataType::float32, {17, 1, 512, 8}),
       ModelDescription::arrayFeature("cache_last_channel_len", DataType::int32, {1})},
      {"encoded_output", "new_pre_cache", "new_cache_last_channel", "new_cache_last_time", "new_cache_last_channel_len"});
  encoder.predict = [options, size, valid, frameSamples](const ml::ScriptedCall& call) {
    const ml::MultiArray mel = call.input("audio_signal");
    const double chunks = call.input("cache_last_channel").value(0);
    const double frames = call.input("cache_last_time").value(0);
    bool consistent = call.input("cache_last_channel_len").value(0) == chunks &&
                      call.input("pre_cache").value(0) == chunks && frames == chunks * static_cast<double>(valid) &&
                      call.input("audio_length").value(0) == static_cast<double>(mel.shape()[2]);
    if (options.expectedAudio && consistent) {
      const auto start = static_cast<std::size_t>(chunks) * static_cast<std::size_t>(shiftSamples(size));
      std::vector<float> expected(static_cast<std::size_t>(chunkSamples(size)), 0.0f);
      for (std::size_t i = 0; i < expected.size() && start + i < options.expectedAudio->size(); ++i)
        expected[i] = (*options.expectedAudio)[start + i];
      AudioMelSpectrogram reference(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                                    AudioMelSpectrogram::LogFloorMode::additive, false);
      const auto features = reference.computeFlat(expected, 0.0f);
      const auto actual = mel.floatValues();
      consistent = actual.size() == features.mel.size();
      for (std::size_t i = 0; consistent && i < actual.size(); ++i)
        consistent = std::abs(actual[i] - features.mel[i]) <= 1e-4f;
    }
    const std::int64_t outputFrames = valid + 2;
    auto encoded = detail::eouOutputArray({1, kEncoderHidden, outputFrames}, options.paddedOutputs, options.float16Outputs);
    for (std::int64_t j = 0; j < outputFrames; ++j) {
      if (j >= valid) {
        encoded.setValue({0, 4, j}, 1);
        continue;
      }
      const auto code = FrameCode::fromCode(readCode(mel, middleMelFrame(j, frameSamples)));
      encoded.setValue({0, 0, j}, frames + static_cast<double>(j));
      encoded.setValue({0, 1, j}, code.firstShifted);
      encoded.setValue({0, 2, j}, code.secondShifted);
      encoded.setValue({0, 3, j}, code.countBefore);
      encoded.setValue({0, 4, j}, detail::poisonOf(consistent));
    }
    ml::MultiArray preCache({1, 128, preCacheSize(size)}, DataType::float32);
    preCache.setValue(0, chunks + 1);
    ml::MultiArray channel({17, 1, 70, 512}, DataType::float32);
    channel.setValue(0, chunks + 1);
    ml::MultiArray time({17, 1, 512, 8}, DataType::float32);
    time.setValue(0, frames + static_cast<double>(valid));
    auto len = ml::MultiArray::fromValues({1}, DataType::int32, {chunks + 1});
    ml::DictionaryFeatureProvider out{{"encoded_output", encoded}, {"new_pre_cache", preCache},
                                      {"new_cache_last_channel", channel}, {"new_cache_last_time", time},
                                      {"new_cache_last_channel_len", len}};
    if (!options.omitEncoderOutput.empty()) out.erase(options.omitEncoderOutput);
    return out;
  };
  encoder.failOnPrediction = options.encoderFailsOn;
  set.encoder = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));

  const auto stateInputs = [] {
    return std::vector<ml::FeatureDescription>{
        ModelDescription::arrayFeature("targets", DataType::int32, {1, 1}),
        ModelDescription::arrayFeature("h_in", DataType::float32, {1, 1, kDecoderWidth}),
        ModelDescription::arrayFeature("c_in", DataType::float32, {1, 1, kDecoderWidth})};
  };

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  auto decoderInputs = stateInputs();
  decoderInputs.push_back(ModelDescription::arrayFeature("target_length", DataType::int32, {1}));
  decoder.description = detail::describe(decoderInputs, {"decoder", "h_out", "c_out"});
  decoder.predict = [options](const ml::ScriptedCall& call) {
    auto step = detail::predictionStep(call, options);
    const std::int64_t steps = options.decoderSteps;
    auto output = detail::eouOutputArray({1, kDecoderWidth, steps}, options.paddedOutputs, false);
    for (std::int64_t u = 0; u + 1 < steps; ++u)
      for (int i = 0; i < 3; ++i) output.setValue({0, i, u}, 777);
    output.setValue({0, 0, steps - 1}, step.token);
    output.setValue({0, 1, steps - 1}, step.count);
    output.setValue({0, 2, steps - 1}, detail::poisonOf(step.consistent));
    ml::DictionaryFeatureProvider out{{"decoder", output}, {"h_out", step.h}, {"c_out", step.c}};
    if (!options.omitDecoderOutput.empty()) out.erase(options.omitDecoderOutput);
    return out;
  };
  decoder.failOnPrediction = options.decoderFailsOn;
  set.decoder = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = detail::describe(
      {ModelDescription::arrayFeature("encoder_step", DataType::float32, {1, kEncoderHidden, 1}),
       ModelDescription::arrayFeature("decoder_step", DataType::float32, {1, kDecoderWidth, 1})},
      {"token_id"});
  joint.predict = [](const ml::ScriptedCall& call) {
    const ml::MultiArray step = call.input("decoder_step");
    const std::int32_t token = detail::jointToken(detail::frameValues(call.input("encoder_step")),
                                                  step.value({0, 1, 0}), step.value({0, 2, 0}) == 0);
    return ml::DictionaryFeatureProvider{{"token_id", detail::tokenArray(token)}};
  };
  joint.failOnPrediction = options.jointFailsOn;
  set.joint = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));

  ml::ScriptedModel fused;
  fused.recordInputs = false;
  auto fusedInputs = stateInputs();
  fusedInputs.push_back(ModelDescription::arrayFeature("encoder_step", DataType::float32, {1, kEncoderHidden, 1}));
  fused.description = detail::describe(fusedInputs, {"token_id", "h_out", "c_out"});
  fused.predict = [options](const ml::ScriptedCall& call) {
    auto step = detail::predictionStep(call, options);
    const std::int32_t token =
        detail::jointToken(detail::frameValues(call.input("encoder_step")), step.count, step.consistent);
    return ml::DictionaryFeatureProvider{{"token_id", detail::tokenArray(token)}, {"h_out", step.h}, {"c_out", step.c}};
  };
  set.fused = ml::ScriptedModels::registerScript(prefix + "-fused", std::move(fused));
  return set;
}

// Writes the set as a model folder: the three compiled models, "vocab.json"
// and, with `withFused`, the fused model.
inline void writeScriptedEouFolder(const std::filesystem::path& folder, const ScriptedEou& set, bool withFused = false,
                                   const std::string& vocabulary = eouVocabularyJson()) {
  namespace ml = platform::ml;
  auto write = [&](const std::string& file, const std::shared_ptr<ml::ScriptHandle>& handle) {
    std::string weights(256, '\0');
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<char>((i * 13 + file.size()) % 251);
    ml::writeScriptedModel(folder / file, handle->name(), handle->model().description,
                           {{"weights/weight.bin", weights, {}}});
  };
  write("streaming_encoder.mlmodelc", set.encoder);
  write("decoder.mlmodelc", set.decoder);
  write("joint_decision.mlmodelc", set.joint);
  if (withFused) write("decoder_joint_decision_fused.mlmodelc", set.fused);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "vocab.json", std::ios::binary) << vocabulary;
}

// The stream audio for `frames` in the frame length of `size`.
inline std::vector<float> eouStreamAudio(StreamingChunkSize size, const std::vector<FrameSymbols>& frames) {
  return streamAudio(frames, shiftSamples(size) / validOutputLen(size));
}

}  // namespace tessaro::test
