#pragma once
// A LuxTTS repository of scripted models whose audio tells what the
// synthesizer fed them:
//   text encoder: embedding row r holds the id of token r in every channel
//     (the rows after the last token hold 0, the pad slot's id);
//   decoder: answers the exact velocity from "x" toward "text_condition" at
//     time "t", (target − x) / (1 − t), so the four steps land on the
//     condition from any noise (a lost step, or a step taken out of order,
//     leaves the state elsewhere);
//   vocoder: one tone block of 512 samples per mel frame, coding band 0's
//     value ÷ 10 (so a generated frame reads back as the id of the token it
//     was conditioned on), and silence for the floor padding.
// Vocoders declare their bucket's shape and refuse any other. Zero-cost
// models answer with prebuilt outputs for benchmarks.

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/ToneCodec.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

class ScriptedLuxTts {
public:
  struct Options {
    platform::ml::DataType embeddingType = platform::ml::DataType::float32;
    // Rows of "token_embeds" 128 values apart instead of 100.
    bool paddedEmbeddingRows = false;
    bool zeroCost = false;
  };

  static constexpr int kCodeCount = 40;
  static constexpr int64_t kDim = 100;

  static tolvane::test::ToneCodec toneCodec() { return {48000, 512, 300, 200, kCodeCount}; }

  ScriptedLuxTts(std::string prefix, Options options) : prefix_(std::move(prefix)), options_(options) {}
  explicit ScriptedLuxTts(std::string prefix) : ScriptedLuxTts(std::move(prefix), Options{}) {}
  ~ScriptedLuxTts() {
    for (const auto& [file, handle] : scripts_) platform::ml::ScriptedModels::unregisterScript(handle->name());
  }
  ScriptedLuxTts(const ScriptedLuxTts&) = delete;
  ScriptedLuxTts& operator=(const ScriptedLuxTts&) = delete;

  // Writes base/"luxtts" with the variant's encoder and decoder, both
  // vocoders, "tokens.txt" and "config.json". Returns the repository folder.
  std::filesystem::path writeRepository(const std::filesystem::path& base, const std::string& variant = "gpu") {
    namespace names = ModelNames::LuxTts;
    const auto repository = base / "luxtts";
    std::filesystem::create_directories(repository);
    std::ofstream(repository / "tokens.txt") << "_\t0\na\t1\nb\t2\n";
    std::ofstream(repository / "config.json") << "{}";
    writeModel(repository, names::textEncoderFile(variant), textEncoder());
    writeModel(repository, names::fmDecoderFile(variant), decoder());
    writeModel(repository, std::string(names::vocoder282File), vocoder(282));
    writeModel(repository, std::string(names::vocoder555File), vocoder(555));
    return repository;
  }

  // The script behind a model file of the repository, by its relative name.
  std::shared_ptr<platform::ml::ScriptHandle> script(const std::string& fileName) const {
    const auto found = scripts_.find(fileName);
    return found == scripts_.end() ? nullptr : found->second;
  }

  void rescript(const std::string& fileName, const std::function<void(platform::ml::ScriptedModel&)>& change) {
    auto model = scripts_.at(fileName)->model();
    change(model);
    scripts_[fileName] = platform::ml::ScriptedModels::registerScript(scripts_.at(fileName)->name(), model);
  }

  void clearRecords() {
    for (const auto& [file, handle] : scripts_) handle->clearRecords();
  }

private:
  using Feature = platform::ml::FeatureDescription;
  using ScriptedModel = platform::ml::ScriptedModel;
  using Call = platform::ml::ScriptedCall;
  using Outputs = platform::ml::DictionaryFeatureProvider;
  using Array = platform::ml::MultiArray;
  static constexpr auto f32 = platform::ml::DataType::float32;
  static constexpr auto i32 = platform::ml::DataType::int32;

  static Feature array(std::string name, platform::ml::DataType type, std::vector<int64_t> shape = {}) {
    return platform::ml::ModelDescription::arrayFeature(std::move(name), type, std::move(shape));
  }

  void writeModel(const std::filesystem::path& repository, const std::string& file, ScriptedModel model) {
    model.recordInputs = !options_.zeroCost;
    const auto handle = platform::ml::ScriptedModels::registerScript(prefix_ + "/" + file, model);
    scripts_[file] = handle;
    std::filesystem::create_directories((repository / file).parent_path());
    platform::ml::writeScriptedModel(repository / file, handle->name(), model.description);
  }

  static Array embeddings(const Options& options, const std::vector<float>& ids) {
    const int64_t width = options.paddedEmbeddingRows ? 128 : kDim;
    Array storage({1, 256, width}, options.embeddingType);
    for (int64_t r = 0; r < 256; ++r) {
      for (int64_t c = 0; c < kDim; ++c) storage.setValue({0, r, c}, ids[static_cast<std::size_t>(r)]);
    }
    if (!options.paddedEmbeddingRows) return storage;
    return Array::view(storage, 0, {1, 256, kDim}, {256 * width, width, 1});
  }

  ScriptedModel textEncoder() const {
    ScriptedModel model;
    model.description.inputs = {array("tokens", i32, {1, 256}), array("padding_mask", f32, {1, 256})};
    model.description.outputs = {array("token_embeds", options_.embeddingType)};
    const auto prebuilt = embeddings(options_, std::vector<float>(256, 1.0f));
    model.predict = [options = options_, prebuilt](const Call& call) {
      if (options.zeroCost) return Outputs{{"token_embeds", prebuilt}};
      return Outputs{{"token_embeds", embeddings(options, call.input("tokens").floatValues())}};
    };
    return model;
  }

  ScriptedModel decoder() const {
    ScriptedModel model;
    const std::vector<int64_t> frames{1, 1024, kDim};
    model.description.inputs = {array("x", f32, frames),           array("t", f32, {1}),
                                array("text_condition", f32, frames), array("speech_condition", f32, frames),
                                array("guidance_scale", f32, {1}),  array("padding_mask", f32, {1, 1024})};
    model.description.outputs = {array("v", f32)};
    const Array prebuilt(frames, f32);
    model.predict = [zeroCost = options_.zeroCost, prebuilt](const Call& call) {
      if (zeroCost) return Outputs{{"v", prebuilt}};
      const auto x = call.input("x");
      const auto target = call.input("text_condition");
      const float remaining = 1.0f - call.input("t").data<float>()[0];
      Array v(x.shape(), f32);
      const float* from = x.data<float>();
      const float* to = target.data<float>();
      float* out = v.data<float>();
      for (int64_t i = 0; i < v.count(); ++i) out[i] = (to[i] - from[i]) / remaining;
      return Outputs{{"v", v}};
    };
    return model;
  }

  ScriptedModel vocoder(int64_t bucket) const {
    ScriptedModel model;
    model.description.inputs = {array("mel", f32, {1, kDim, bucket})};
    model.description.outputs = {array("audio", f32)};
    const Array prebuilt({1, bucket * 512}, f32);
    model.predict = [zeroCost = options_.zeroCost, prebuilt, bucket](const Call& call) {
      if (zeroCost) return Outputs{{"audio", prebuilt}};
      const auto mel = call.input("mel");
      std::vector<int> codes;
      for (int64_t j = 0; j < bucket; ++j) {
        const double value = mel.value({0, 0, j});
        codes.push_back(value < -10.0 ? -1 : static_cast<int>(std::clamp<long>(std::lround(value / 10.0), 0, kCodeCount - 1)));
      }
      const auto samples = toneCodec().encode(codes);
      Array audio({1, static_cast<int64_t>(samples.size())}, f32);
      audio.setFloatValues(samples);
      return Outputs{{"audio", audio}};
    };
    return model;
  }

  std::string prefix_;
  Options options_;
  std::map<std::string, std::shared_ptr<platform::ml::ScriptHandle>> scripts_;
};

}  // namespace tessaro::test
