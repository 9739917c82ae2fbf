#pragma once
// A scripted Canary model set for tests. The audio names its tokens: every
// sample of a 1280-sample frame (one encoder frame) holds token / 1000, and
// 0 is silence. The preprocessor reads each frame's code, the encoder puts it
// into channel 5 of that frame (with the frame's number in channel 0), and
// the decoder gives, at every filled position from the last prompt position
// on, the token that follows: the next code of the unmasked frames, or the
// end token after the last one. The decoder checks everything it is given
// (the prompt, the tokens generated so far, the masks, the frame numbers),
// and the projection checks that the whole state was copied; anything wrong
// turns into the token `poison`, so a recognizer that loses a token, a
// position or a frame writes "☠" into its text.

#include "TessaroAudio/ASR/Canary/CanaryConfig.h"
#include "TessaroAudio/ASR/Canary/CanaryModels.h"
#include "TessaroAudio/ASR/Canary/CanaryPrecision.h"
#include "platform/ml/Float16.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

namespace canary {
namespace ml = platform::ml;

constexpr std::int64_t frameSamples = 1280;
constexpr std::int64_t frames = CanaryConfig::encoderFrames;
constexpr std::int64_t hidden = CanaryConfig::encoderHidden;
constexpr std::int64_t eos = CanaryConfig::eosId;
constexpr std::int64_t poison = 999;
// Word tokens 20…299 read "t20" … "t299".
constexpr std::int64_t firstWord = 20, lastWord = 299;

inline float sampleFor(std::int64_t token) { return static_cast<float>(token) / 1000.0f; }
inline std::int64_t tokenOf(double sample) { return std::lround(sample * 1000.0); }

// `samples` samples (default: frameTokens.size() whole frames), frame f
// naming frameTokens[f] (0: silence).
inline std::vector<float> tokenAudio(const std::vector<std::int64_t>& frameTokens,
                                     std::optional<std::size_t> samples = std::nullopt) {
  std::vector<float> audio(samples.value_or(frameTokens.size() * frameSamples), 0.0f);
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const std::size_t frame = i / frameSamples;
    if (frame < frameTokens.size()) audio[i] = sampleFor(frameTokens[frame]);
  }
  return audio;
}

// The text the set gives for a token list.
inline std::string textOf(const std::vector<std::int64_t>& tokens) {
  std::string text;
  for (auto token : tokens) text += (text.empty() ? "t" : " t") + std::to_string(token);
  return text;
}

// "vocab.json": words, the prompt's tokens and other special tokens as "<|…|>".
inline std::string vocabularyJson() {
  nlohmann::json vocab = nlohmann::json::object();
  vocab["0"] = "<unk>";
  vocab["2"] = "<pad>";
  vocab["3"] = "<|endoftext|>";
  vocab["4"] = "<|startoftranscript|>";
  for (auto id : CanaryConfig::promptEnTranscribePnc)
    if (id > 4) vocab[std::to_string(id)] = "<|p" + std::to_string(id) + "|>";
  for (auto id = firstWord; id <= lastWord; ++id) vocab[std::to_string(id)] = "\u2581t" + std::to_string(id);
  vocab["400"] = "\u2581Good";
  vocab["401"] = "\u2581morning";
  vocab["402"] = ".";
  vocab["403"] = "<|emo:neutral|>";
  vocab[std::to_string(poison)] = "\u2581\u2620";
  return vocab.dump();
}

// Which output a model leaves out.
enum class Missing { none, processed, processedLength, encoder, decoder, logits };

struct Rig {
  std::vector<std::int32_t> prompt{CanaryConfig::promptEnTranscribePnc.begin(),
                                   CanaryConfig::promptEnTranscribePnc.end()};
  // The decoder's declared "input_ids" length; nullopt declares no shape.
  std::optional<std::int64_t> decoderLength = CanaryConfig::maxDecoderSteps;
  bool encoderLengthOutput = true;
  std::int64_t encoderFramesOut = frames;
  std::int64_t decoderPositionsOut = -1;  // -1: the decoder's length
  // Outputs with padding between rows, and in float16.
  bool padded = false;
  bool float16 = false;
  Missing missing = Missing::none;
  bool recordDecoderInputs = false;

  std::shared_ptr<ml::ScriptHandle> preprocessor, encoder, decoder, projection;

  std::int64_t length() const { return decoderLength.value_or(CanaryConfig::maxDecoderSteps); }

  // An output array of `shape` (rank 3) holding `values` (dense, row-major),
  // padded and in float16 when the rig says so.
  ml::MultiArray output(std::vector<std::int64_t> shape, const std::vector<float>& values) const {
    const ml::DataType type = float16 ? ml::DataType::float16 : ml::DataType::float32;
    if (!padded) {
      ml::MultiArray array(shape, type);
      array.setFloatValues(values);
      return array;
    }
    std::vector<std::int64_t> storageShape = shape;
    storageShape.back() += 3;
    ml::MultiArray storage(storageShape, type);
    // Padding a reader must never see: larger than any real value.
    storage.fill(500.0);
    ml::MultiArray view = ml::MultiArray::view(storage, 0, shape, ml::MultiArray::denseStrides(storageShape));
    view.setFloatValues(values);
    return view;
  }

  ml::ScriptedModel preprocessorModel() const {
    ml::ScriptedModel model;
    model.description.inputs = {
        ml::ModelDescription::arrayFeature("audio_signal", ml::DataType::float32, {1, CanaryConfig::maxSamples}),
        ml::ModelDescription::arrayFeature("audio_length", ml::DataType::int32, {1})};
    model.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto signal = call.input("audio_signal");
      const auto length = static_cast<std::int64_t>(call.input("audio_length").value(0));
      const float* samples = signal.data<float>();
      std::vector<float> codes(frames, 0.0f);
      for (std::int64_t f = 0; f < frames && f * frameSamples < length; ++f)
        codes[static_cast<std::size_t>(f)] = static_cast<float>(tokenOf(samples[f * frameSamples]));
      // Samples past the real ones must be silence.
      for (std::int64_t i = length; i < CanaryConfig::maxSamples; ++i)
        if (samples[i] != 0.0f) codes.assign(frames, static_cast<float>(poison));
      ml::DictionaryFeatureProvider out;
      if (rig.missing != Missing::processed) out.set("processed", ml::MultiArray::fromFloats({1, 1, frames}, codes));
      if (rig.missing != Missing::processedLength)
        out.set("processed_length", ml::MultiArray::fromValues({1}, ml::DataType::int32,
                                                               {std::ceil(static_cast<double>(length) / 160.0)}));
      return out;
    };
    return model;
  }

  ml::ScriptedModel encoderModel() const {
    ml::ScriptedModel model;
    model.description.inputs = {ml::ModelDescription::arrayFeature("features", ml::DataType::float32, {1, 1, frames}),
                                ml::ModelDescription::arrayFeature("features_length", ml::DataType::int32, {1})};
    model.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto codes = call.input("features").floatValues();
      const auto melFrames = call.input("features_length").value(0);
      const auto valid = static_cast<std::int64_t>(std::ceil(melFrames / 8.0));
      const std::int64_t count = rig.encoderFramesOut;
      std::vector<float> values(static_cast<std::size_t>(hidden * count), 0.0f);
      for (std::int64_t t = 0; t < count; ++t) {
        values[static_cast<std::size_t>(0 * count + t)] = static_cast<float>(t);
        values[static_cast<std::size_t>(5 * count + t)] = t < frames && t < valid ? codes[static_cast<std::size_t>(t)] : 0.0f;
        values[static_cast<std::size_t>((hidden - 1) * count + t)] = static_cast<float>(t + 1);
      }
      ml::DictionaryFeatureProvider out;
      if (rig.missing != Missing::encoder) out.set("encoder", rig.output({1, hidden, count}, values));
      if (rig.encoderLengthOutput)
        out.set("encoder_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {static_cast<double>(valid)}));
      return out;
    };
    return model;
  }

  ml::ScriptedModel decoderModel() const {
    ml::ScriptedModel model;
    const std::vector<std::int64_t> idsShape =
        decoderLength ? std::vector<std::int64_t>{1, *decoderLength} : std::vector<std::int64_t>{};
    model.description.inputs = {
        ml::ModelDescription::arrayFeature("input_ids", ml::DataType::int32, idsShape),
        ml::ModelDescription::arrayFeature("decoder_mask", ml::DataType::float32, idsShape),
        ml::ModelDescription::arrayFeature("encoder_embeddings", ml::DataType::float32, {1, frames, hidden}),
        ml::ModelDescription::arrayFeature("encoder_mask", ml::DataType::float32, {1, frames})};
    model.recordInputs = recordDecoderInputs;
    model.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto idsArray = call.input("input_ids");
      const auto length = idsArray.shape().back();
      const auto ids = idsArray.values();
      const auto mask = call.input("decoder_mask").floatValues();
      const auto embeddings = call.input("encoder_embeddings").floatValues();
      const auto encoderMask = call.input("encoder_mask").floatValues();
      bool sound = true;

      std::vector<std::int64_t> utterance;
      for (std::int64_t t = 0; t < frames; ++t) {
        const float* row = embeddings.data() + t * hidden;
        if (row[0] != static_cast<float>(t) || row[hidden - 1] != static_cast<float>(t + 1)) sound = false;
        if (encoderMask[static_cast<std::size_t>(t)] == 1.0f && row[5] != 0.0f) utterance.push_back(std::lround(row[5]));
      }
      std::int64_t filled = 0;
      while (filled < length && mask[static_cast<std::size_t>(filled)] == 1.0f) ++filled;
      for (std::int64_t p = filled; p < length; ++p)
        if (mask[static_cast<std::size_t>(p)] != 0.0f || ids[static_cast<std::size_t>(p)] != 0.0) sound = false;
      const auto promptLength = static_cast<std::int64_t>(rig.prompt.size());
      for (std::int64_t p = 0; p < std::min(promptLength, filled); ++p)
        if (ids[static_cast<std::size_t>(p)] != rig.prompt[static_cast<std::size_t>(p)]) sound = false;

      const std::int64_t positions = rig.decoderPositionsOut < 0 ? length : rig.decoderPositionsOut;
      std::vector<float> states(static_cast<std::size_t>(positions * hidden), 0.0f);
      for (std::int64_t p = 0; p < positions; ++p) {
        float* state = states.data() + p * hidden;
        for (std::int64_t c = 1; c < hidden - 1; ++c) state[c] = static_cast<float>(c % 7);
        std::int64_t next = poison;
        if (sound && p >= promptLength - 1 && p < filled) {
          const std::int64_t generated = p + 1 - promptLength;
          bool readBack = generated <= static_cast<std::int64_t>(utterance.size());
          for (std::int64_t g = 0; readBack && g < generated; ++g)
            readBack = ids[static_cast<std::size_t>(promptLength + g)] == static_cast<double>(utterance[static_cast<std::size_t>(g)]);
          if (readBack) next = generated < static_cast<std::int64_t>(utterance.size()) ? utterance[static_cast<std::size_t>(generated)] : eos;
        }
        state[hidden - 1] = static_cast<float>(next);
      }
      ml::DictionaryFeatureProvider out;
      if (rig.missing != Missing::decoder) out.set("decoder", rig.output({1, positions, hidden}, states));
      return out;
    };
    return model;
  }

  ml::ScriptedModel projectionModel() const {
    ml::ScriptedModel model;
    model.description.inputs = {ml::ModelDescription::arrayFeature("hidden", ml::DataType::float32, {1, hidden})};
    model.predict = [rig = *this](const ml::ScriptedCall& call) {
      const auto state = call.input("hidden").floatValues();
      std::int64_t token = std::lround(state[hidden - 1]);
      for (std::int64_t c = 1; c < hidden - 1; ++c)
        if (state[static_cast<std::size_t>(c)] != static_cast<float>(c % 7)) token = poison;
      if (token < 0 || token >= CanaryConfig::vocabSize) token = poison;
      std::vector<float> logits(CanaryConfig::vocabSize, -1.0f);
      logits[static_cast<std::size_t>(token)] = 1.0f;
      ml::DictionaryFeatureProvider out;
      if (rig.missing != Missing::logits) out.set("logits", rig.output({1, 1, CanaryConfig::vocabSize}, logits));
      return out;
    };
    return model;
  }

  void registerScripts() {
    static std::atomic<int> counter{0};
    const std::string id = std::to_string(counter++);
    preprocessor = ml::ScriptedModels::registerScript("canary-preprocessor-" + id, preprocessorModel());
    encoder = ml::ScriptedModels::registerScript("canary-encoder-" + id, encoderModel());
    decoder = ml::ScriptedModels::registerScript("canary-decoder-" + id, decoderModel());
    projection = ml::ScriptedModels::registerScript("canary-projection-" + id, projectionModel());
  }

  // A model set in memory, with the vocabulary above.
  CanaryModels models() {
    registerScripts();
    return CanaryModels{ml::ScriptedModels::makeModel(preprocessor->name()),
                        ml::ScriptedModels::makeModel(encoder->name()), ml::ScriptedModels::makeModel(decoder->name()),
                        ml::ScriptedModels::makeModel(projection->name()),
                        std::make_shared<const Tokenizer>(Tokenizer::fromJson(vocabularyJson(), "vocab.json"))};
  }

  // The precision's five entries in `folder`; `packaged` names the models
  // written as "<name>.mlpackage" instead.
  void writeFolder(const std::filesystem::path& folder, CanaryPrecision precision,
                   const std::vector<std::string>& packaged = {}) {
    if (!preprocessor) registerScripts();
    auto write = [&](const std::string& name, const std::shared_ptr<ml::ScriptHandle>& script) {
      const bool package = std::find(packaged.begin(), packaged.end(), name) != packaged.end();
      const auto manifest = ml::scriptedManifest(script->name(), script->model().description);
      const std::vector<ml::WeightData> weights{{"weights/weight.bin", std::string(32, name[0]), {}}};
      if (package)
        ml::writeModelPackage(folder / (name + ".mlpackage"), manifest, weights);
      else
        ml::writeCompiledModel(folder / (name + ".mlmodelc"), manifest, weights);
    };
    write("Preprocessor", preprocessor);
    write(std::string(encoderBaseName(precision)), encoder);
    write(std::string(decoderBaseName(precision)), decoder);
    write("Projection", projection);
    std::ofstream(folder / "vocab.json", std::ios::binary) << vocabularyJson();
  }
};

}  // namespace canary
}  // namespace tessaro::test
