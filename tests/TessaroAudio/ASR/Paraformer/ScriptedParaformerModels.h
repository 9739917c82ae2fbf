#pragma once
// A scripted Paraformer set whose audio spells its tokens: every 960 samples
// (one 60 ms feature frame) hold one constant code, code / 32768. The
// preprocessor puts the code into value 0 of its frame, the encoder into
// value 0 of its row (and the frame number into value 1), the CIF weight
// model gives weight 1 to rows with a code of 1 or more and 0 otherwise, so
// every coded frame fires one token whose embedding is that row, and the
// decoder answers, at token position i, the code held in embedding i.
//
// Every model checks its inputs (scaling, lengths, zero padding, the
// unchanged encoder output, the embeddings' order) and answers `poisonId`
// when one is wrong, which the test vocabulary spells "✗".

#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

namespace ml = platform::ml;

inline constexpr int64_t paraformerPoisonId = 99;
inline constexpr int64_t samplesPerFrame = 960;
inline constexpr int64_t paraformerVocabularySize = 100;

// 3 你, 4 好, 5 ▁hello, 6 ▁world, 7 hel@@, 8 lo, 9 (empty), 10 ▁, 99 ✗; 0–2 control pieces.
inline std::string paraformerVocabularyJson() {
  return R"(["<blank>", "<s>", "</s>", "你", "好", "▁hello", "▁world", "hel@@", "lo", "", "▁")"
         R"(, "x11", "x12", "x13", "x14", "x15", "x16", "x17", "x18", "x19", "x20", "x21", "x22", "x23", "x24")"
         R"(, "x25", "x26", "x27", "x28", "x29", "x30", "x31", "x32", "x33", "x34", "x35", "x36", "x37", "x38")"
         R"(, "x39", "x40", "x41", "x42", "x43", "x44", "x45", "x46", "x47", "x48", "x49", "x50", "x51", "x52")"
         R"(, "x53", "x54", "x55", "x56", "x57", "x58", "x59", "x60", "x61", "x62", "x63", "x64", "x65", "x66")"
         R"(, "x67", "x68", "x69", "x70", "x71", "x72", "x73", "x74", "x75", "x76", "x77", "x78", "x79", "x80")"
         R"(, "x81", "x82", "x83", "x84", "x85", "x86", "x87", "x88", "x89", "x90", "x91", "x92", "x93", "x94")"
         R"(, "x95", "x96", "x97", "x98", "✗"])";
}

// One frame of audio per code.
inline std::vector<float> codedAudio(const std::vector<int>& codes) {
  std::vector<float> audio;
  for (int code : codes) audio.insert(audio.end(), samplesPerFrame, static_cast<float>(code) / 32768.0f);
  return audio;
}

struct ParaformerScriptOptions {
  ml::DataType featuresType = ml::DataType::float32;
  ml::DataType encoderType = ml::DataType::float32;
  ml::DataType alphasType = ml::DataType::float32;
  ml::DataType logitsType = ml::DataType::float32;
  bool omitFeatures = false;
  bool omitEncoderOutput = false;
  bool omitAlphas = false;
  bool omitLogits = false;
  int64_t shortenFeatureWidth = 0;  // values taken off every feature frame
  int64_t encoderFramesShort = 0;   // frames fewer than the bucket
  int64_t alphasShort = 0;
  int64_t logitsPositions = 128;
};

struct ScriptedParaformer {
  std::shared_ptr<ml::ScriptHandle> preprocessor, encoder, cifAlphas, decoder;
};

inline ml::ModelDescription paraformerDescription(std::vector<std::pair<std::string, ml::DataType>> inputs) {
  ml::ModelDescription description;
  for (auto& [name, type] : inputs) description.inputs.push_back(ml::ModelDescription::arrayFeature(name, type, {}));
  return description;
}

inline ScriptedParaformer registerScriptedParaformer(const ParaformerScriptOptions& o = {}) {
  static std::atomic<int> counter{0};
  const std::string suffix = std::to_string(counter++);
  ScriptedParaformer s;

  ml::ScriptedModel preprocessor;
  preprocessor.description = paraformerDescription({{"waveform", ml::DataType::float32}});
  preprocessor.predict = [o](const ml::ScriptedCall& call) {
    const ml::MultiArray waveform = call.input("waveform");
    const int64_t frames = waveform.shape()[1] / samplesPerFrame;
    ml::MultiArray features({1, frames, 560 - o.shortenFeatureWidth}, o.featuresType);
    for (int64_t t = 0; t < frames; ++t) {
      features.setValue({0, t, 0}, std::round(waveform.value(t * samplesPerFrame)));  // survives 16-bit files
      features.setValue({0, t, 1}, 0.5);
    }
    ml::DictionaryFeatureProvider out;
    if (!o.omitFeatures) out.set("features", features);
    return out;
  };
  s.preprocessor = ml::ScriptedModels::registerScript("paraformer-pre-" + suffix, preprocessor);

  ml::ScriptedModel encoder;
  encoder.description = paraformerDescription({{"speech", ml::DataType::float32}, {"speech_lengths", ml::DataType::int32}});
  encoder.predict = [o](const ml::ScriptedCall& call) {
    const ml::MultiArray speech = call.input("speech");
    const int64_t bucket = speech.shape()[1];
    const auto length = static_cast<int64_t>(call.input("speech_lengths").value(0));
    ml::MultiArray out({1, bucket - o.encoderFramesShort, 512}, o.encoderType);
    for (int64_t t = 0; t < bucket - o.encoderFramesShort; ++t) {
      const bool inside = t < length;
      // Frames past the length must be zero; frames inside carry the marker 0.5.
      const bool right = inside ? speech.value({0, t, 1}) == 0.5 : speech.value({0, t, 0}) == 0 && speech.value({0, t, 1}) == 0;
      out.setValue({0, t, 0}, right ? speech.value({0, t, 0}) : static_cast<double>(paraformerPoisonId));
      out.setValue({0, t, 1}, static_cast<double>(t));
      out.setValue({0, t, 511}, inside ? 1.0 : 0.0);
    }
    ml::DictionaryFeatureProvider result;
    if (!o.omitEncoderOutput) result.set("enc_out", out);
    return result;
  };
  s.encoder = ml::ScriptedModels::registerScript("paraformer-enc-" + suffix, encoder);

  ml::ScriptedModel cif;
  cif.description = paraformerDescription({{"enc_out", o.encoderType}});
  cif.predict = [o](const ml::ScriptedCall& call) {
    const ml::MultiArray rows = call.input("enc_out");
    const int64_t frames = rows.shape()[1];
    ml::MultiArray alphas({1, frames - o.alphasShort}, o.alphasType);
    for (int64_t t = 0; t < frames - o.alphasShort; ++t) alphas.setValue({0, t}, rows.value({0, t, 0}) >= 1.0 ? 1.0 : 0.0);
    ml::DictionaryFeatureProvider out;
    if (!o.omitAlphas) out.set("alphas", alphas);
    return out;
  };
  s.cifAlphas = ml::ScriptedModels::registerScript("paraformer-cif-" + suffix, cif);

  ml::ScriptedModel decoder;
  decoder.description = paraformerDescription({{"enc", ml::DataType::float32},
                                               {"elen", ml::DataType::int32},
                                               {"ac", ml::DataType::float32},
                                               {"tn", ml::DataType::int32}});
  decoder.recordInputs = true;
  decoder.predict = [o](const ml::ScriptedCall& call) {
    const ml::MultiArray enc = call.input("enc");
    const ml::MultiArray ac = call.input("ac");
    const auto elen = static_cast<int64_t>(call.input("elen").value(0));
    const auto tn = static_cast<int64_t>(call.input("tn").value(0));
    bool right = enc.shape() == std::vector<int64_t>{1, 512, 512} && ac.shape() == std::vector<int64_t>{1, 128, 512};
    for (int64_t t = 0; right && t < 512; ++t)
      right = enc.value({0, t, 511}) == (t < elen ? 1.0 : 0.0) && (t >= elen || enc.value({0, t, 1}) == double(t));
    for (int64_t i = tn; right && i < 128; ++i) right = ac.value({0, i, 0}) == 0.0;
    ml::MultiArray logits({1, o.logitsPositions, paraformerVocabularySize}, o.logitsType);
    for (int64_t i = 0; i < o.logitsPositions; ++i) {
      const auto code = static_cast<int64_t>(std::lround(ac.value({0, i, 0})));
      const int64_t answer = !right ? paraformerPoisonId : i < tn ? code : 2;
      logits.setValue({0, i, std::clamp<int64_t>(answer, 0, paraformerVocabularySize - 1)}, 5.0);
    }
    ml::DictionaryFeatureProvider out;
    if (!o.omitLogits) out.set("logits", logits);
    return out;
  };
  s.decoder = ml::ScriptedModels::registerScript("paraformer-dec-" + suffix, decoder);
  return s;
}

// The set's folders for one precision (or as packages), with the vocabulary.
inline void writeScriptedParaformerFolder(const std::filesystem::path& folder, const ScriptedParaformer& s,
                                          bool int8 = false, bool encoderAsPackage = false) {
  namespace names = ModelNames::ParaformerZh;
  const std::string encoder(int8 ? names::encoderInt8 : names::encoder);
  const std::string decoder(int8 ? names::decoderInt8 : names::decoder);
  const std::vector<ml::WeightData> weights{{"weights/weight.bin", std::string(32, 'w'), {}}};
  auto write = [&](const std::string& name, const std::shared_ptr<ml::ScriptHandle>& script) {
    ml::writeScriptedModel(folder / (name + ".mlmodelc"), script->name(), script->model().description, weights);
  };
  write(std::string(names::preprocessor), s.preprocessor);
  if (encoderAsPackage)
    ml::writeModelPackage(folder / (encoder + ".mlpackage"),
                          ml::scriptedManifest(s.encoder->name(), s.encoder->model().description), weights);
  else
    write(encoder, s.encoder);
  write(std::string(names::cifAlphas), s.cifAlphas);
  write(decoder, s.decoder);
  std::ofstream(folder / "vocab.json", std::ios::binary) << paraformerVocabularyJson();
}

}  // namespace tessaro::test
