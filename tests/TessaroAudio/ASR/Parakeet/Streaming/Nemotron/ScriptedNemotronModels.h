#pragma once
// A scripted English Nemotron model set (cache-aware encoder, prediction
// network, joint, fused prediction + joint) that recognizes the token audio
// of StreamingTokenAudio.h in 80 ms frames and threads the stream through its
// inputs and outputs, so that any lost sample, mel frame, cache, state or
// frame changes the transcript:
//
// Encoder: reads each frame's code from the mel frame in the middle of the
//   frame, counted after the pre-encode cache; counts chunks in the channel
//   cache and the length cache (which starts at 1) and frames in the time
//   cache, and marks every frame poison when they disagree. With
//   `expectedAudio` it also compares the whole mel input (cache part
//   included) with the features of the stream audio at the position its
//   caches name. Output "encoded" [1, 16, T]: frame j holds (stream frame,
//   first symbol, second symbol, count before, poison, 1).
// Prediction network: "h_out" holds the fed token and the number of tokens
//   emitted so far, "c_out" the count again; the step is poison when "h_in"
//   and "c_in" disagree or the blank is fed after tokens were emitted (or a
//   token before any). "decoder_out" is [1, 8, U] with the step in its first
//   time step (later steps garbage).
// Joint: by frame and state, the first or second symbol of the frame, else
//   blank (1024); poison gives token 62 ("▁POISON"). Logits [1, 1, 1, 1025]
//   with the answer largest.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr int kNemotronPoisonToken = 62;
inline constexpr std::int32_t kNemotronBlank = 1024;
inline constexpr std::int64_t kNemotronVocabulary = 1025;  // logits: the pieces and the blank
inline constexpr std::int64_t kNemotronEncoderWidth = 16;
inline constexpr std::int64_t kNemotronDecoderWidth = 8;
inline constexpr std::int64_t kNemotronLayers = 2;
inline constexpr std::int64_t kNemotronFrameSamples = 1280;
inline constexpr std::int64_t kNemotronCodeFrames = 14;  // encoder frames of a 1120 ms chunk

// The 1120 ms geometry with small caches and prediction network.
inline std::string nemotronMetadataJson(std::int64_t chunkMelFrames = 112, std::int64_t chunkMs = 1120) {
  nlohmann::json metadata{{"sample_rate", 16000},     {"mel_features", 128},
                          {"chunk_mel_frames", chunkMelFrames}, {"chunk_ms", chunkMs},
                          {"pre_encode_cache", 9},    {"total_mel_frames", chunkMelFrames + 9},
                          {"vocab_size", 1024},       {"blank_idx", kNemotronBlank},
                          {"encoder_dim", kNemotronEncoderWidth}, {"decoder_hidden", kNemotronDecoderWidth},
                          {"decoder_layers", kNemotronLayers}, {"cache_channel_shape", {1, 2, 3, 4}},
                          {"cache_time_shape", {1, 2, 4, 2}}};
  return metadata.dump();
}

// Pieces of ids 1…62 (61 left out: emitted like any token but without a piece).
inline std::string nemotronVocabularyJson() {
  static const char* words[] = {"\u2581hello", "\u2581world", ".", "\u2581how", "\u2581are", "\u2581you", "?",
                                "\u2581I", "'m", "\u2581fine", "\u2581good", "\u2581bye", "\u2581see", "\u2581it",
                                "\u2581works", ","};
  nlohmann::json vocab = nlohmann::json::object();
  for (int id = 1; id <= 60; ++id) vocab[std::to_string(id)] = id <= 16 ? words[id - 1] : "\u2581w" + std::to_string(id);
  vocab[std::to_string(kNemotronPoisonToken)] = "\u2581POISON";
  vocab["1024"] = "<blank>";
  return vocab.dump();
}

struct NemotronScriptOptions {
  // Mel frames of new audio per chunk and pre-encode cache, as the folder's metadata says.
  std::int64_t chunkMelFrames = 112;
  std::int64_t preEncodeCache = 9;
  // Encoder frames the encoder returns per chunk (read from the codes); the probe always gets 14.
  std::int64_t encoderFrames = kNemotronCodeFrames;
  // "encoded", "decoder_out", "h_out", "c_out" and "logits" laid out with padding.
  bool paddedOutputs = false;
  // "encoded", "h_out", "c_out" and "logits" as float16.
  bool float16Outputs = false;
  // Time steps of the prediction network's "decoder_out".
  std::int64_t decoderSteps = 1;
  // Every joint answer is this token (unless poison): no frame ever ends on a blank.
  std::optional<std::int32_t> neverBlankToken;
  // The encoder answers only zeros.
  bool zeroEncoder = false;
  // "encoded" comes as [16, T], without its batch dimension.
  bool flatEncoded = false;
  // Outputs each model leaves out (empty: none); the encoder from its prediction `encoderOmitsFrom` on.
  std::string omitEncoderOutput;
  std::int64_t encoderOmitsFrom = 1;
  std::string omitDecoderOutput;
  std::string omitJointOutput;
  std::string omitFusedOutput;
  // Whether the encoder's calls keep copies of their inputs.
  bool recordEncoderInputs = false;
  // The stream's audio, which the encoder checks every chunk's mel input against.
  std::optional<std::vector<float>> expectedAudio;
  // The prediction (1-based, per model, the load-time probe counting as the encoder's first) that fails.
  std::optional<std::int64_t> encoderFailsOn;
  std::optional<std::int64_t> decoderFailsOn;
  std::optional<std::int64_t> jointFailsOn;
  std::optional<std::int64_t> fusedFailsOn;
};

struct ScriptedNemotron {
  std::string prefix;
  NemotronScriptOptions options;
  std::shared_ptr<platform::ml::ScriptHandle> encoder;
  std::shared_ptr<platform::ml::ScriptHandle> decoder;
  std::shared_ptr<platform::ml::ScriptHandle> joint;
  std::shared_ptr<platform::ml::ScriptHandle> fused;
};

inline std::string uniqueNemotronPrefix(const std::string& name) {
  static std::atomic<int> counter{0};
  return "nemotron-" + name + "-" + std::to_string(counter++);
}

namespace nemotron {

namespace ml = platform::ml;

inline ml::MultiArray outputArray(std::vector<std::int64_t> shape, bool padded, bool half) {
  const auto type = half ? ml::DataType::float16 : ml::DataType::float32;
  if (!padded) return ml::MultiArray(shape, type);
  // Each dimension padded by 2, the last dimension outermost in storage.
  std::vector<std::int64_t> strides(shape.size());
  std::int64_t stride = 1;
  for (std::size_t d = 0; d + 1 < shape.size(); ++d) {
    const std::size_t dimension = shape.size() - 2 - d;
    strides[dimension] = stride;
    stride *= shape[dimension] + 2;
  }
  strides.back() = stride;
  ml::MultiArray storage({(shape.back() + 1) * stride}, type);
  return ml::MultiArray::view(storage, 0, shape, strides);
}

struct DecoderStep {
  ml::MultiArray h;
  ml::MultiArray c;
  double token;
  double count;
  bool consistent;
};

inline DecoderStep predictionStep(const ml::ScriptedCall& call, const NemotronScriptOptions& options) {
  const double token = call.input("token").value(0);
  const ml::MultiArray hIn = call.input("h_in");
  const ml::MultiArray cIn = call.input("c_in");
  const double count = hIn.value(1);
  const bool consistent = cIn.value(0) == count && (count == 0) == (token == kNemotronBlank) &&
                          call.input("token_length").value(0) == 1;
  auto h = outputArray(hIn.shape(), options.paddedOutputs, options.float16Outputs);
  h.copyFrom(hIn);
  h.setValue(0, token);
  h.setValue(1, count + 1);
  auto c = outputArray(cIn.shape(), options.paddedOutputs, options.float16Outputs);
  c.copyFrom(cIn);
  c.setValue(0, count + 1);
  return {h, c, token, count, consistent};
}

inline std::int32_t jointToken(const ml::MultiArray& encoderStep, double count, bool decoderConsistent,
                               const NemotronScriptOptions& options) {
  std::array<double, 6> frame{};
  for (std::int64_t i = 0; i < 6; ++i) frame[static_cast<std::size_t>(i)] = encoderStep.value({0, i, 0});
  if (frame[4] != 0 || frame[5] != 1 || !decoderConsistent) return kNemotronPoisonToken;
  if (options.neverBlankToken) return *options.neverBlankToken;
  const auto stream = static_cast<std::int64_t>(frame[0]);
  const int first = unshiftSymbol(static_cast<int>(frame[1]), stream);
  const int second = unshiftSymbol(static_cast<int>(frame[2]), stream);
  const auto k = ((static_cast<std::int64_t>(count) - static_cast<std::int64_t>(frame[3])) % 8 + 8) % 8;
  const int symbol = k == 0 ? first : k == 1 ? second : kNoSymbol;
  return symbol == kNoSymbol ? kNemotronBlank : symbol;
}

// Logits with `token` largest; every other value a little below the previous.
inline ml::MultiArray logitsFor(std::int32_t token, const NemotronScriptOptions& options) {
  auto logits = outputArray({1, 1, 1, kNemotronVocabulary}, options.paddedOutputs, options.float16Outputs);
  for (std::int64_t i = 0; i < kNemotronVocabulary; ++i) logits.setValue(i, -0.5 - 0.001 * static_cast<double>(i));
  logits.setValue(token, 4.0);
  return logits;
}

inline ml::ModelDescription describe(std::vector<ml::FeatureDescription> inputs, std::vector<std::string> outputs) {
  ml::ModelDescription description;
  description.inputs = std::move(inputs);
  for (auto& name : outputs)
    description.outputs.push_back(ml::ModelDescription::arrayFeature(name, ml::DataType::float32, {}));
  return description;
}

// The encoder's mel input the stream audio gives for chunk `chunk`: the last
// cache frames of the previous chunk (zeros for the first), then the chunk's.
inline std::vector<float> expectedEncoderMel(const std::vector<float>& audio, std::int64_t chunk,
                                             const NemotronScriptOptions& options) {
  const std::int64_t chunkSamples = options.chunkMelFrames * 160;
  const std::int64_t total = options.chunkMelFrames + options.preEncodeCache;
  const auto extractor = NemotronMelExtractor::make(128);
  auto chunkMel = [&](std::int64_t index) {
    std::vector<float> samples(static_cast<std::size_t>(chunkSamples), 0.0f);
    for (std::int64_t i = 0; i < chunkSamples; ++i) {
      const std::int64_t at = index * chunkSamples + i;
      if (at < static_cast<std::int64_t>(audio.size())) samples[static_cast<std::size_t>(i)] = audio[static_cast<std::size_t>(at)];
    }
    return extractor.melSpectrogram(samples);
  };
  std::vector<float> expected(static_cast<std::size_t>(128 * total), 0.0f);
  const auto current = chunkMel(chunk);
  const std::int64_t frames = current.shape()[2];
  for (std::int64_t m = 0; m < 128; ++m)
    for (std::int64_t t = 0; t < options.chunkMelFrames; ++t)
      expected[static_cast<std::size_t>(m * total + options.preEncodeCache + t)] =
          static_cast<float>(current.value({0, m, t}));
  if (chunk > 0) {
    const auto previous = chunkMel(chunk - 1);
    for (std::int64_t m = 0; m < 128; ++m)
      for (std::int64_t t = 0; t < options.preEncodeCache; ++t)
        expected[static_cast<std::size_t>(m * total + t)] =
            static_cast<float>(previous.value({0, m, frames - options.preEncodeCache + t}));
  }
  return expected;
}

}  // namespace nemotron

inline ScriptedNemotron registerScriptedNemotron(const std::string& prefix, NemotronScriptOptions options = {}) {
  namespace ml = platform::ml;
  using ml::DataType;
  using ml::ModelDescription;
  ScriptedNemotron set{prefix, options, nullptr, nullptr, nullptr, nullptr};

  ml::ScriptedModel encoder;
  encoder.recordInputs = options.recordEncoderInputs;
  encoder.description = nemotron::describe(
      {ModelDescription::arrayFeature("mel", DataType::float32, {}),
       ModelDescription::arrayFeature("mel_length", DataType::int32, {1}),
       ModelDescription::arrayFeature("cache_channel", DataType::float32, {}),
       ModelDescription::arrayFeature("cache_time", DataType::float32, {}),
       ModelDescription::arrayFeature("cache_len", DataType::int32, {1})},
      {"encoded", "cache_channel_out", "cache_time_out", "cache_len_out"});
  const bool keepsLength = options.omitEncoderOutput == "cache_len_out";
  encoder.predict = [options, keepsLength](const ml::ScriptedCall& call) {
    const ml::MultiArray mel = call.input("mel");
    const double chunks = call.input("cache_channel").value(0);
    const double frames = call.input("cache_time").value(0);
    // The load-time probe (the script's first prediction) always gets frames.
    const std::int64_t frameCount = call.number == 1 ? kNemotronCodeFrames : options.encoderFrames;
    bool consistent = call.input("cache_len").value(0) == (keepsLength ? 1.0 : chunks + 1) &&
                      frames == chunks * static_cast<double>(frameCount) &&
                      call.input("mel_length").value(0) == static_cast<double>(mel.shape()[2]);
    if (options.expectedAudio && consistent) {
      const auto expected =
          nemotron::expectedEncoderMel(*options.expectedAudio, static_cast<std::int64_t>(chunks), options);
      const auto actual = mel.floatValues();
      consistent = actual.size() == expected.size();
      for (std::size_t i = 0; consistent && i < actual.size(); ++i)
        consistent = std::abs(actual[i] - expected[i]) <= 1e-4f;
    }
    auto encoded = nemotron::outputArray({1, kNemotronEncoderWidth, frameCount}, options.paddedOutputs,
                                         options.float16Outputs);
    if (!options.zeroEncoder) {
      for (std::int64_t j = 0; j < frameCount; ++j) {
        const auto code = FrameCode::fromCode(
            readCode(mel, options.preEncodeCache + middleMelFrame(j, kNemotronFrameSamples)));
        encoded.setValue({0, 0, j}, frames + static_cast<double>(j));
        encoded.setValue({0, 1, j}, code.firstShifted);
        encoded.setValue({0, 2, j}, code.secondShifted);
        encoded.setValue({0, 3, j}, code.countBefore);
        encoded.setValue({0, 4, j}, consistent ? 0 : 1);
        encoded.setValue({0, 5, j}, 1);
      }
    }
    ml::MultiArray channel({1, 2, 3, 4}, DataType::float32);
    channel.setValue(0, chunks + 1);
    ml::MultiArray time({1, 2, 4, 2}, DataType::float32);
    time.setValue(0, frames + static_cast<double>(frameCount));
    auto len = ml::MultiArray::fromValues({1}, DataType::int32, {chunks + 2});
    if (options.flatEncoded) encoded = ml::MultiArray::view(encoded, 0, {kNemotronEncoderWidth, frameCount});
    ml::DictionaryFeatureProvider out{
        {"encoded", encoded}, {"cache_channel_out", channel}, {"cache_time_out", time}, {"cache_len_out", len}};
    if (!options.omitEncoderOutput.empty() && call.number >= options.encoderOmitsFrom)
      out.erase(options.omitEncoderOutput);
    return out;
  };
  encoder.failOnPrediction = options.encoderFailsOn;
  set.encoder = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));

  const auto stateInputs = [] {
    return std::vector<ml::FeatureDescription>{
        ModelDescription::arrayFeature("token", DataType::int32, {1, 1}),
        ModelDescription::arrayFeature("token_length", DataType::int32, {1}),
        ModelDescription::arrayFeature("h_in", DataType::float32, {}),
        ModelDescription::arrayFeature("c_in", DataType::float32, {})};
  };

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  decoder.description = nemotron::describe(stateInputs(), {"decoder_out", "h_out", "c_out"});
  decoder.predict = [options](const ml::ScriptedCall& call) {
    auto step = nemotron::predictionStep(call, options);
    const std::int64_t steps = options.decoderSteps;
    auto output = nemotron::outputArray({1, call.input("h_in").shape()[2], steps}, options.paddedOutputs, false);
    for (std::int64_t u = 1; u < steps; ++u)
      for (int i = 0; i < 3; ++i) output.setValue({0, i, u}, 777);
    if (steps > 0) {
      output.setValue({0, 0, 0}, step.token);
      output.setValue({0, 1, 0}, step.count);
      output.setValue({0, 2, 0}, step.consistent ? 0 : 1);
    }
    ml::DictionaryFeatureProvider out{{"decoder_out", output}, {"h_out", step.h}, {"c_out", step.c}};
    if (!options.omitDecoderOutput.empty()) out.erase(options.omitDecoderOutput);
    return out;
  };
  decoder.failOnPrediction = options.decoderFailsOn;
  set.decoder = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = nemotron::describe(
      {ModelDescription::arrayFeature("encoder", DataType::float32, {1, kNemotronEncoderWidth, 1}),
       ModelDescription::arrayFeature("decoder", DataType::float32, {})},
      {"logits"});
  joint.predict = [options](const ml::ScriptedCall& call) {
    const ml::MultiArray step = call.input("decoder");
    const std::int32_t token =
        nemotron::jointToken(call.input("encoder"), step.value({0, 1, 0}), step.value({0, 2, 0}) == 0, options);
    ml::DictionaryFeatureProvider out{{"logits", nemotron::logitsFor(token, options)}};
    if (!options.omitJointOutput.empty()) out.erase(options.omitJointOutput);
    return out;
  };
  joint.failOnPrediction = options.jointFailsOn;
  set.joint = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));

  ml::ScriptedModel fused;
  fused.recordInputs = false;
  auto fusedInputs = stateInputs();
  fusedInputs.push_back(ModelDescription::arrayFeature("encoder", DataType::float32, {1, kNemotronEncoderWidth, 1}));
  fused.description = nemotron::describe(fusedInputs, {"logits", "h_out", "c_out"});
  fused.predict = [options](const ml::ScriptedCall& call) {
    auto step = nemotron::predictionStep(call, options);
    const std::int32_t token = nemotron::jointToken(call.input("encoder"), step.count, step.consistent, options);
    ml::DictionaryFeatureProvider out{
        {"logits", nemotron::logitsFor(token, options)}, {"h_out", step.h}, {"c_out", step.c}};
    if (!options.omitFusedOutput.empty()) out.erase(options.omitFusedOutput);
    return out;
  };
  fused.failOnPrediction = options.fusedFailsOn;
  set.fused = ml::ScriptedModels::registerScript(prefix + "-fused", std::move(fused));
  return set;
}

struct NemotronFolderContents {
  bool fused = false;
  std::optional<std::string> metadata = nemotronMetadataJson();
  std::optional<std::string> vocabulary = nemotronVocabularyJson();
};

// Writes the set as a model folder.
inline void writeScriptedNemotronFolder(const std::filesystem::path& folder, const ScriptedNemotron& set,
                                        const NemotronFolderContents& contents = {}) {
  namespace ml = platform::ml;
  auto write = [&](const std::string& file, const std::shared_ptr<ml::ScriptHandle>& handle) {
    std::string weights(256, '\0');
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<char>((i * 7 + file.size()) % 251);
    ml::writeScriptedModel(folder / file, handle->name(), handle->model().description,
                           {{"weights/weight.bin", weights, {}}});
  };
  std::filesystem::create_directories(folder / "encoder");
  write("encoder/encoder_int8.mlmodelc", set.encoder);
  write("decoder.mlmodelc", set.decoder);
  write("joint.mlmodelc", set.joint);
  if (contents.fused) {
    // The published folders hold the fused model beside a preprocessor model the recognizer never loads.
    write("decoder_joint.mlmodelc", set.fused);
    write("preprocessor.mlmodelc", set.fused);
  }
  if (contents.metadata) std::ofstream(folder / "metadata.json", std::ios::binary) << *contents.metadata;
  if (contents.vocabulary) std::ofstream(folder / "tokenizer.json", std::ios::binary) << *contents.vocabulary;
}

inline std::vector<float> nemotronStreamAudio(const std::vector<FrameSymbols>& frames) {
  return streamAudio(frames, kNemotronFrameSamples);
}

}  // namespace tessaro::test
