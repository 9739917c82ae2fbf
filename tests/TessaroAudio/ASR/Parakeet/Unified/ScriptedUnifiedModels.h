#pragma once
// A scripted Parakeet Unified model set (encoder, prediction network, single
// step joint decision) that recognizes token audio through the recognizer's
// real mel front end, so that a window read at the wrong place, a frame
// decoded twice or skipped, or a lost decoder state changes the transcript.
//
// Audio: the stream is cut into 80 ms frames; frame f carries a 15-bit code
// (FrameCode of StreamingTokenAudio.h: two token symbols and the count of
// tokens before the frame, mod 8). The Unified front end normalises every
// mel band over its window, which erases absolute levels, so each bit is
// sent as a tone in the first half of the frame (bit set) or in its second
// half (bit clear): the encoder compares the band in the two halves, an
// order that normalisation keeps.
//
// Encoder: [1, 4, T] with T = (mel frames − 1) / 8 and "encoder_length" =
//   "mel_length" / 8; frame j holds (first symbol, second symbol, count
//   before, 1).
// Prediction network: "h_out" holds the fed token and the tokens emitted
//   before it, "c_out" the count again; "decoder" [1, 4, 1] holds (fed
//   token, tokens emitted since the decoder's reset, poison) with poison
//   when the state disagrees with itself or with the fed token, or a token
//   is fed twice in a row.
// Joint decision: with `checkCount` the count of the decoder's state is
//   compared with the frame's count before (a streaming decoder counts the
//   whole stream); else the fed token tells how far the frame has come. It
//   answers the frame's next symbol or the blank (1024); poison answers 62.
//   A frame decoded a second time only answers the blank, so tests that must
//   see every frame decoded once count the joint's predictions: one per
//   token plus one per frame.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Tokenizer.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessaro::test {

inline constexpr std::int64_t kUnifiedFrameSamples = 1280;
inline constexpr std::int32_t kUnifiedBlank = 1024;
inline constexpr int kUnifiedPoisonToken = 62;
inline constexpr int kUnifiedPiecelessToken = 61;

struct UnifiedScriptOptions {
  bool checkCount = true;
  // The prediction (1-based, per model) that fails.
  std::optional<std::int64_t> encoderFailsOn;
  std::optional<std::int64_t> decoderFailsOn;
  std::optional<std::int64_t> jointFailsOn;
  // An output the encoder leaves out (empty: none).
  std::string omitEncoderOutput;
  bool recordEncoderInputs = false;
  // Runs inside every encoder prediction.
  std::function<void()> onEncode;
};

struct ScriptedUnified {
  std::string prefix;
  std::shared_ptr<platform::ml::ScriptHandle> encoder;
  std::shared_ptr<platform::ml::ScriptHandle> decoder;
  std::shared_ptr<platform::ml::ScriptHandle> joint;
};

inline std::string uniqueUnifiedPrefix(const std::string& name) {
  static std::atomic<int> counter{0};
  return "unified-" + name + "-" + std::to_string(counter++);
}

// Pieces of ids 1…60: "▁w<id>", except multiples of 10, which continue a
// word ("s<id>"); 61 has no piece; 62 is "▁POISON".
inline std::string unifiedPiece(int id) {
  if (id == kUnifiedPoisonToken) return "\u2581POISON";
  return id % 10 == 0 ? "s" + std::to_string(id) : "\u2581w" + std::to_string(id);
}

inline std::string unifiedVocabularyJson() {
  nlohmann::json vocab = nlohmann::json::object();
  for (int id = 1; id <= 60; ++id) vocab[std::to_string(id)] = unifiedPiece(id);
  vocab[std::to_string(kUnifiedPoisonToken)] = unifiedPiece(kUnifiedPoisonToken);
  vocab["1024"] = "<blank>";
  return vocab.dump();
}

// ---- Audio ----

inline std::vector<int> unifiedStreamCodes(const std::vector<FrameSymbols>& frames) {
  std::vector<int> codes;
  int emitted = 0;
  for (const auto& frame : frames) {
    codes.push_back(FrameCode{frame.first, frame.second, emitted % 8}.code());
    for (int symbol : {frame.first, frame.second})
      if (symbol != kNoSymbol) ++emitted;
  }
  return codes;
}

// Each set bit a tone in the frame's first half, each clear bit in its second half.
inline std::vector<float> unifiedStreamAudio(const std::vector<FrameSymbols>& frames) {
  const auto codes = unifiedStreamCodes(frames);
  const std::int64_t half = kUnifiedFrameSamples / 2;
  std::vector<float> samples(codes.size() * static_cast<std::size_t>(kUnifiedFrameSamples), 0.0f);
  for (std::size_t f = 0; f < codes.size(); ++f)
    for (std::int64_t i = 0; i < kUnifiedFrameSamples; ++i) {
      const bool firstHalf = i < half;
      const auto n = static_cast<std::int64_t>(f) * kUnifiedFrameSamples + i;
      double value = 0;
      for (int bit = 0; bit < kCodeBits; ++bit)
        if (((codes[f] >> bit) & 1) == (firstHalf ? 1 : 0))
          value += kToneAmplitude * std::sin(2 * std::numbers::pi * toneBin(bit) * 31.25 * static_cast<double>(n) / 16000.0);
      samples[static_cast<std::size_t>(n)] = static_cast<float>(value);
    }
  return samples;
}

// The code of local frame `frame` of band-major features [1, 128, F].
inline int readUnifiedCode(const platform::ml::MultiArray& mel, std::int64_t frame) {
  int code = 0;
  for (int bit = 0; bit < kCodeBits; ++bit)
    if (mel.value({0, codeBands()[bit], 8 * frame + 2}) > mel.value({0, codeBands()[bit], 8 * frame + 6}))
      code |= 1 << bit;
  return code;
}

// A seeded plan of `count` frames: mostly silence, some one-token and some
// two-token frames; no token repeats either of the two emitted before it.
inline std::vector<FrameSymbols> randomUnifiedFrames(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> roll(0, 99), id(1, 60);
  std::vector<FrameSymbols> frames(count);
  int previous = 0, beforePrevious = 0;
  auto next = [&] {
    int token = id(random);
    while (token == previous || token == beforePrevious) token = id(random);
    beforePrevious = previous;
    previous = token;
    return token;
  };
  for (auto& frame : frames) {
    const int r = roll(random);
    if (r < 25) frame.first = next();
    if (r < 8) frame.second = next();
  }
  return frames;
}

// What a recognizer gives for a plan: its transcript and the timings.
struct UnifiedExpectation {
  std::string transcript;
  std::vector<TokenTiming> timings;
  std::vector<std::int64_t> ids;
};

inline UnifiedExpectation expectedUnified(const std::vector<FrameSymbols>& frames, std::size_t frameLimit = SIZE_MAX) {
  UnifiedExpectation expected;
  std::string spaced;
  for (std::size_t f = 0; f < frames.size() && f < frameLimit; ++f)
    for (int symbol : {frames[f].first, frames[f].second}) {
      if (symbol == kNoSymbol) continue;
      expected.ids.push_back(symbol);
      if (symbol == kUnifiedPiecelessToken) continue;
      std::string text = unifiedPiece(symbol);
      if (text.starts_with("\u2581")) text = " " + text.substr(3);
      spaced += text;
      const double start = static_cast<double>(f) * 0.08;
      if (!expected.timings.empty() && start < expected.timings.back().endTime)
        expected.timings.back().endTime = std::max(start, expected.timings.back().startTime);
      expected.timings.push_back({text, symbol, start, start + 0.08, static_cast<float>(symbol / 1000.0)});
    }
  expected.transcript = Tokenizer::finishText(spaced);
  return expected;
}

// ---- Models ----

namespace unified {

namespace ml = platform::ml;

inline ml::ModelDescription describe(std::vector<ml::FeatureDescription> inputs, std::vector<std::string> outputs) {
  ml::ModelDescription description;
  description.inputs = std::move(inputs);
  for (auto& name : outputs)
    description.outputs.push_back(ml::ModelDescription::arrayFeature(name, ml::DataType::float32, {}));
  return description;
}

}  // namespace unified

inline ScriptedUnified registerScriptedUnified(const std::string& prefix, UnifiedScriptOptions options = {}) {
  namespace ml = platform::ml;
  using ml::DataType;
  using ml::ModelDescription;
  ScriptedUnified set{prefix, nullptr, nullptr, nullptr};

  ml::ScriptedModel encoder;
  encoder.recordInputs = options.recordEncoderInputs;
  encoder.description = unified::describe({ModelDescription::arrayFeature("mel", DataType::float32, {}),
                                           ModelDescription::arrayFeature("mel_length", DataType::int32, {1})},
                                          {"encoder", "encoder_length"});
  encoder.predict = [options](const ml::ScriptedCall& call) {
    if (options.onEncode) options.onEncode();
    const ml::MultiArray mel = call.input("mel");
    const std::int64_t frames = (mel.shape()[2] - 1) / 8;
    const auto length = static_cast<std::int64_t>(call.input("mel_length").value(0)) / 8;
    ml::MultiArray encoded({1, 4, frames}, DataType::float32);
    for (std::int64_t j = 0; j < std::min(frames, length); ++j) {
      const auto code = FrameCode::fromCode(readUnifiedCode(mel, j));
      encoded.setValue({0, 0, j}, code.firstShifted);
      encoded.setValue({0, 1, j}, code.secondShifted);
      encoded.setValue({0, 2, j}, code.countBefore);
      encoded.setValue({0, 3, j}, 1);
    }
    ml::DictionaryFeatureProvider out{
        {"encoder", encoded},
        {"encoder_length", ml::MultiArray::fromValues({1}, DataType::int32, {static_cast<double>(length)})}};
    if (!options.omitEncoderOutput.empty()) out.erase(options.omitEncoderOutput);
    return out;
  };
  encoder.failOnPrediction = options.encoderFailsOn;
  set.encoder = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  decoder.description = unified::describe(
      {ModelDescription::arrayFeature("targets", DataType::int32, {1, 1}),
       ModelDescription::arrayFeature("target_length", DataType::int32, {1}),
       ModelDescription::arrayFeature("h_in", DataType::float32, {}),
       ModelDescription::arrayFeature("c_in", DataType::float32, {})},
      {"decoder", "h_out", "c_out"});
  decoder.predict = [](const ml::ScriptedCall& call) {
    const double token = call.input("targets").value(0);
    const ml::MultiArray hIn = call.input("h_in");
    const double count = hIn.value(1);
    const bool consistent = call.input("c_in").value(0) == count && (count == 0) == (token == kUnifiedBlank) &&
                            (count == 0 || hIn.value(0) != token) && call.input("target_length").value(0) == 1;
    ml::MultiArray h(hIn.shape(), DataType::float32);
    h.copyFrom(hIn);
    h.setValue(0, token);
    h.setValue(1, count + 1);
    ml::MultiArray c(hIn.shape(), DataType::float32);
    c.setValue(0, count + 1);
    auto output = ml::MultiArray::fromValues({1, 4, 1}, DataType::float32, {token, count, consistent ? 0.0 : 1.0, 0});
    return ml::DictionaryFeatureProvider{{"decoder", output}, {"h_out", h}, {"c_out", c}};
  };
  decoder.failOnPrediction = options.decoderFailsOn;
  set.decoder = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = unified::describe(
      {ModelDescription::arrayFeature("encoder_step", DataType::float32, {1, 4, 1}),
       ModelDescription::arrayFeature("decoder_step", DataType::float32, {1, 4, 1})},
      {"token_id", "token_prob"});
  joint.predict = [options](const ml::ScriptedCall& call) {
    const ml::MultiArray frame = call.input("encoder_step");
    const ml::MultiArray step = call.input("decoder_step");
    const int first = static_cast<int>(frame.value(0));
    const int second = static_cast<int>(frame.value(1));
    int symbol = kNoSymbol;
    if (options.checkCount) {
      const auto k = ((static_cast<std::int64_t>(step.value(1)) - static_cast<std::int64_t>(frame.value(2))) % 8 + 8) % 8;
      symbol = k == 0 ? first : k == 1 ? second : kNoSymbol;
    } else {
      const int fed = static_cast<int>(step.value(0));
      symbol = first != kNoSymbol && fed == first ? second : fed == second && second != kNoSymbol ? kNoSymbol : first;
    }
    double token = symbol == kNoSymbol ? kUnifiedBlank : symbol;
    if (step.value(2) != 0 || frame.value(3) != 1) token = kUnifiedPoisonToken;
    return ml::DictionaryFeatureProvider{
        {"token_id", ml::MultiArray::fromValues({1}, DataType::int32, {token})},
        {"token_prob", ml::MultiArray::fromValues({1}, DataType::float32, {token / 1000.0})}};
  };
  joint.failOnPrediction = options.jointFailsOn;
  set.joint = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
  return set;
}

// Writes the set as a model folder holding `encoderFiles` (each the scripted encoder).
inline void writeScriptedUnifiedFolder(const std::filesystem::path& folder, const ScriptedUnified& set,
                                       const std::vector<std::string>& encoderFiles,
                                       bool withVocabulary = true) {
  namespace ml = platform::ml;
  namespace names = ModelNames::ParakeetUnified;
  auto write = [&](const std::string& file, const std::shared_ptr<ml::ScriptHandle>& handle) {
    std::string weights(128, '\0');
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<char>((i * 5 + file.size()) % 251);
    ml::writeScriptedModel(folder / file, handle->name(), handle->model().description,
                           {{"weights/weight.bin", weights, {}}});
  };
  std::filesystem::create_directories(folder);
  for (const auto& file : encoderFiles) write(file, set.encoder);
  write(std::string(names::decoderFile), set.decoder);
  write(std::string(names::jointDecisionFile), set.joint);
  if (withVocabulary) std::ofstream(folder / names::vocab, std::ios::binary) << unifiedVocabularyJson();
}

}  // namespace tessaro::test
