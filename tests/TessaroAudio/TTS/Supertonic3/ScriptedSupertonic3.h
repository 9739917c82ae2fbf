/*
 * Builds a complete Supertonic-3 repository on disk whose models are scripts registered in the
 * platform's ScriptedModels registry. writeRepository registers each model's script under
 * prefix/file, writes a folder stub naming that script, and keeps the handle in scripts_ under the
 * file's repository-relative name; script, rescript and clearRecords reach the models through that
 * map, and the destructor unregisters every script in it. Options apply to every model written:
 * outputType sets their output arrays, and zeroCost switches off input recording and makes each
 * model return a fixed array. The static helpers (idOf, indexerJSON, style, writeStyle) let tests
 * compute the expected ids and styles without a repository.
 */
#pragma once
// A Supertonic-3 repository of scripted models whose audio tells what the
// synthesizer fed them:
//   duration predictor: the first value of "style_dp", in seconds;
//   text encoder: the text ids themselves as the embedding [1, 1, 128];
//   vector estimator: moves every latent value of frame j toward embedding
//     value j by 1/(total − current) of the way, inside "latent_mask" only, so
//     the last of the steps lands exactly on it (a lost, repeated or
//     misnumbered step, or a misplaced mask, leaves other values);
//   vocoder: one tone block of 3072 samples per latent frame, coding the
//     frame's channel-0 value (ToneCodec below).
// So the audio of a synthesis reads back as the ids of the prepared text's
// first scalars. Fixed-length vector estimators declare their bucket's shape
// and refuse any other. The unicode indexer gives ASCII scalar v the id
// v mod 40. Zero-cost models answer with prebuilt outputs for benchmarks.

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Config.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VectorEstimator.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3VoiceStyle.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/ToneCodec.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::test {

// Copying is deleted because each instance unregisters its scripts on destruction, and a copy
// would unregister the same names a second time.
class ScriptedSupertonic3 {
public:
  struct Options {
    platform::ml::DataType outputType = platform::ml::DataType::float32;
    bool zeroCost = false;
  };

  static constexpr int kCodeCount = 40;
  static constexpr int64_t kChannels = 144;
  static constexpr int64_t kFrameSamples = 3072;

  // Sample rate 44100 and one block of kFrameSamples per code; the vocoder and any test decoding
  // its audio must use the same codec.
  static tolvane::test::ToneCodec toneCodec() { return {44100, static_cast<int>(kFrameSamples), 300, 100, kCodeCount}; }
  // For example, 'A' (65) gets id 65 mod 40 = 25.
  static int64_t idOf(char32_t scalar) { return static_cast<int64_t>(scalar) % kCodeCount; }

  ScriptedSupertonic3(std::string prefix, Options options) : prefix_(std::move(prefix)), options_(options) {}
  explicit ScriptedSupertonic3(std::string prefix) : ScriptedSupertonic3(std::move(prefix), Options{}) {}
  ~ScriptedSupertonic3() {
    for (const auto& [file, handle] : scripts_) platform::ml::ScriptedModels::unregisterScript(handle->name());
  }
  ScriptedSupertonic3(const ScriptedSupertonic3&) = delete;
  ScriptedSupertonic3& operator=(const ScriptedSupertonic3&) = delete;

  // Writes base/"supertonic-3": the models `choice` needs, "tts.json" with
  // `config`, "unicode_indexer.json" and "voice_styles/M1.json" lasting
  // `duration` seconds. Returns the repository folder.
  std::filesystem::path writeRepository(const std::filesystem::path& base, Supertonic3VectorEstimator choice,
                                        float duration = 1.05f,
                                        const Supertonic3Config& config = Supertonic3Config::defaults()) {
    namespace names = ModelNames::Supertonic3;
    const auto repository = base / "supertonic-3";
    std::filesystem::create_directories(repository / "voice_styles");
    std::ofstream(repository / "tts.json") << config.toJSON().dump();
    std::ofstream(repository / "unicode_indexer.json") << indexerJSON();
    writeStyle(repository / "voice_styles" / "M1.json", duration);
    writeModel(repository, std::string(names::textEncoderFile), textEncoder());
    writeModel(repository, std::string(names::durationPredictorFile), durationPredictor());
    writeModel(repository, std::string(names::vocoderFile), vocoder());
    // Only vector-estimator files are written from the variant's list, whether fixed or from the
    // variants subfolder; the shared models were written above.
    for (const auto& file : names::requiredFiles(choice.downloadVariant())) {
      if (!file.starts_with(names::vectorEstimator) && !file.starts_with(names::variantsSubdir)) continue;
      // A name containing _L carries its bucket length right after it: in a name such as
      // ..._L256.mlmodelc, stoll reads 256 and stops at the first non-digit.
      const auto bucket = file.find("_L") == std::string::npos
                              ? std::nullopt
                              : std::optional<int64_t>(std::stoll(file.substr(file.find("_L") + 2)));
      writeModel(repository, file, vectorEstimator(bucket));
    }
    return repository;
  }

  // The script behind a model file of the last repository written, by its
  // repository-relative name; null when none was written.
  std::shared_ptr<platform::ml::ScriptHandle> script(const std::string& fileName) const {
    const auto found = scripts_.find(fileName);
    return found == scripts_.end() ? nullptr : found->second;
  }

  // Replaces a model's script, for example to make its next load fail.
  void rescript(const std::string& fileName, const std::function<void(platform::ml::ScriptedModel&)>& change) {
    // auto makes a copy of the current model, which change edits before it is registered again
    // under the same script name that the folder stub refers to.
    auto model = scripts_.at(fileName)->model();
    change(model);
    scripts_[fileName] = platform::ml::ScriptedModels::registerScript(scripts_.at(fileName)->name(), model);
  }

  // Forgets the calls recorded so far (long benchmark runs).
  void clearRecords() {
    for (const auto& [file, handle] : scripts_) handle->clearRecords();
  }

  static std::string indexerJSON() {
    nlohmann::json table = nlohmann::json::array();
    // Entry v is idOf(v) for the 128 ASCII values only, so scalars from 128 up have no entry.
    for (int v = 0; v < 128; ++v) table.push_back(idOf(static_cast<char32_t>(v)));
    return table.dump();
  }

  // A stock-shaped style whose "style_dp" starts with `duration`.
  static Supertonic3VoiceStyle style(float duration) {
    // The ttl values are all 0.25 and the dp values all 0.5; only the first dp value varies, and
    // it is what the duration predictor returns.
    Supertonic3VoiceStyle style{"M1", std::vector<float>(50 * 256, 0.25f), {1, 50, 256},
                                std::vector<float>(8 * 16, 0.5f), {1, 8, 16}};
    style.dpValues[0] = duration;
    return style;
  }

  static void writeStyle(const std::filesystem::path& file, float duration) {
    const auto values = style(duration);
    // Splits a flat row-major vector into rows of `columns` values and wraps them once more,
    // giving the [1, rows, columns] nesting that matches each entry's dims.
    const auto nest = [](const std::vector<float>& flat, int rows, int columns) {
      nlohmann::json plane = nlohmann::json::array();
      for (int r = 0; r < rows; ++r) {
        plane.push_back(std::vector<float>(flat.begin() + r * columns, flat.begin() + (r + 1) * columns));
      }
      return nlohmann::json::array({plane});
    };
    nlohmann::json document{{"style_ttl", {{"data", nest(values.ttlValues, 50, 256)}, {"dims", {1, 50, 256}}, {"type", "float32"}}},
                            {"style_dp", {{"data", nest(values.dpValues, 8, 16)}, {"dims", {1, 8, 16}}, {"type", "float32"}}}};
    std::ofstream(file) << document.dump();
  }

private:
  using Feature = platform::ml::FeatureDescription;
  using ScriptedModel = platform::ml::ScriptedModel;
  using Call = platform::ml::ScriptedCall;

  static Feature array(std::string name, platform::ml::DataType type, std::vector<int64_t> shape = {}) {
    return platform::ml::ModelDescription::arrayFeature(std::move(name), type, std::move(shape));
  }
  static constexpr auto f32 = platform::ml::DataType::float32;
  static constexpr auto i32 = platform::ml::DataType::int32;

  static platform::ml::MultiArray output(platform::ml::DataType type, std::vector<int64_t> shape,
                                         const std::vector<float>& values) {
    platform::ml::MultiArray result(std::move(shape), type);
    result.setFloatValues(values);
    return result;
  }

  void writeModel(const std::filesystem::path& repository, const std::string& file, ScriptedModel model) {
    // With zeroCost set, inputs are not recorded.
    model.recordInputs = !options_.zeroCost;
    // The prefix keeps the script names of different instances apart in the shared registry.
    const auto handle = platform::ml::ScriptedModels::registerScript(prefix_ + "/" + file, model);
    scripts_[file] = handle;
    // Variant files sit in a subfolder, so the parent directories are made first.
    std::filesystem::create_directories((repository / file).parent_path());
    platform::ml::writeScriptedModel(repository / file, handle->name(), model.description);
  }

  ScriptedModel durationPredictor() const {
    ScriptedModel model;
    model.description.inputs = {array("text_ids", i32, {1, 128}), array("text_mask", f32, {1, 1, 128}),
                                array("style_dp", f32, {1, 8, 16})};
    model.description.outputs = {array("duration", options_.outputType)};
    // Built once here and captured by value, so zero-cost calls return the same array without
    // building it again.
    const auto prebuilt = output(options_.outputType, {1}, {1.0f});
    // The lambda captures a copy of options_ and never this, so a call does not reach the members
    // of this object.
    model.predict = [options = options_, prebuilt](const Call& call) {
      if (options.zeroCost) return platform::ml::DictionaryFeatureProvider{{"duration", prebuilt}};
      return platform::ml::DictionaryFeatureProvider{
          {"duration", output(options.outputType, {1}, {static_cast<float>(call.input("style_dp").value(0))})}};
    };
    return model;
  }

  ScriptedModel textEncoder() const {
    ScriptedModel model;
    model.description.inputs = {array("text_ids", i32, {1, 128}), array("text_mask", f32, {1, 1, 128}),
                                array("style_ttl", f32, {1, 50, 256})};
    model.description.outputs = {array("text_emb", options_.outputType)};
    const auto prebuilt = output(options_.outputType, {1, 1, 128}, std::vector<float>(128, 1.0f));
    model.predict = [options = options_, prebuilt](const Call& call) {
      if (options.zeroCost) return platform::ml::DictionaryFeatureProvider{{"text_emb", prebuilt}};
      // The ids come back as floats in the same positions, so an id of 25 becomes an embedding
      // value of 25.0.
      return platform::ml::DictionaryFeatureProvider{{"text_emb", output(options.outputType, {1, 1, 128}, call.input("text_ids").floatValues())}};
    };
    return model;
  }

  ScriptedModel vectorEstimator(std::optional<int64_t> bucket) const {
    ScriptedModel model;
    // Without a bucket, the latent and mask shapes stay empty, as for the flexible estimator.
    const std::vector<int64_t> latentShape = bucket ? std::vector<int64_t>{1, kChannels, *bucket} : std::vector<int64_t>{};
    const std::vector<int64_t> maskShape = bucket ? std::vector<int64_t>{1, 1, *bucket} : std::vector<int64_t>{};
    model.description.inputs = {array("noisy_latent", f32, latentShape), array("text_emb", options_.outputType),
                                array("style_ttl", f32, {1, 50, 256}), array("latent_mask", f32, maskShape),
                                array("text_mask", f32, {1, 1, 128}), array("current_step", f32, {1}),
                                array("total_step", f32, {1})};
    model.description.outputs = {array("denoised_latent", options_.outputType)};
    model.predict = [options = options_](const Call& call) {
      const auto latent = call.input("noisy_latent");
      if (options.zeroCost) return platform::ml::DictionaryFeatureProvider{{"denoised_latent", latent}};
      const auto values = latent.floatValues();
      const auto mask = call.input("latent_mask").floatValues();
      const auto embedding = call.input("text_emb").floatValues();
      // With total 5, current 0 to 4 gives divisors 5, 4, 3, 2 and 1, so the last step moves the
      // whole remaining distance and lands on the target.
      const float remaining = static_cast<float>(call.input("total_step").value(0) - call.input("current_step").value(0));
      const auto frames = static_cast<std::size_t>(latent.shape()[2]);
      std::vector<float> next(values);
      for (std::size_t i = 0; i < next.size(); ++i) {
        // Values are laid out as [1, channels, frames] in row-major order, so i mod frames is the
        // frame index for every channel.
        const std::size_t frame = i % frames;
        if (mask[frame] < 0.5f) continue;
        // Masked-in frames past the end of the embedding are moved toward 0.
        const float target = frame < embedding.size() ? embedding[frame] : 0.0f;
        next[i] = values[i] + (target - values[i]) / remaining;
      }
      return platform::ml::DictionaryFeatureProvider{{"denoised_latent", output(options.outputType, latent.shape(), next)}};
    };
    return model;
  }

  ScriptedModel vocoder() const {
    ScriptedModel model;
    model.description.inputs = {array("latent", f32)};
    model.description.outputs = {array("wav", options_.outputType)};
    // Fifteen frames of silence, all zeros.
    const auto prebuilt = output(options_.outputType, {1, 15 * kFrameSamples}, std::vector<float>(15 * kFrameSamples, 0.0f));
    model.predict = [options = options_, prebuilt](const Call& call) {
      if (options.zeroCost) return platform::ml::DictionaryFeatureProvider{{"wav", prebuilt}};
      const auto latent = call.input("latent");
      const int64_t frames = latent.shape()[2];
      std::vector<int> codes;
      for (int64_t j = 0; j < frames; ++j) {
        // Only channel 0 of each frame is read; it is rounded and clamped to 0–39, so 25.4 gives
        // code 25 and 52 gives 39.
        const long code = std::lround(latent.value({0, 0, j}));
        codes.push_back(static_cast<int>(std::clamp<long>(code, 0, kCodeCount - 1)));
      }
      const auto samples = toneCodec().encode(codes);
      return platform::ml::DictionaryFeatureProvider{
          {"wav", output(options.outputType, {1, static_cast<int64_t>(samples.size())}, samples)}};
    };
    return model;
  }

  std::string prefix_;
  Options options_;
  // Each file written is stored under its repository-relative name, so writing a repository again
  // replaces the entry and script() finds the latest one.
  std::map<std::string, std::shared_ptr<platform::ml::ScriptHandle>> scripts_;
};

}  // namespace tessaro::test
