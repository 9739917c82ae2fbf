#pragma once
// A PocketTTS language pack of scripted models whose audio tells how it was
// made, for tests and benchmarks of generation (streaming, whole text,
// sessions). Writes the folders a key/value-cache placement loads (gpu: the
// joint cache layout with discovered tensor names; ane: the split layout with
// fixed names), constants_bin with a tokenizer, voice snapshots and the Mimi
// decoder's initial state; the same scripts also serve as models without a
// folder.
//
// What the scripts compute, so that a fault shows in the codes:
// - Conditioning (step and batch prefill): writes the first value of each
//   conditioning row into element 0 of every layer's keys and values at the
//   layer's position and advances it. Text embedding row i starts with
//   tokenBase + i, the BOS-before-voice vector with bosBeforeVoiceMarker,
//   voice snapshots hold voiceMarker everywhere.
// - FlowLM step: reads its cache back (all layers at one position, keys
//   equal to values), counts the text tokens and its own earlier steps
//   (stepMarker), takes the chunk's first token other than the lone space
//   marker "▁" (−1 when there is none), checks that the input sequence is the latent of the
//   previous step (NaN, or the BOS embedding in the split layout, at step 0),
//   writes its own marker and puts (chunk's first token, step) into the
//   transformer output. Its end-of-speech logit is −4.0 exactly one step
//   before eosStep(first token, token count) (default: the token count) and
//   −3.0 at it. It refuses a full cache.
// - Flow decoder: copies (first token, step) into latent values 0 and 1 and
//   the noise into values 2 to 31.
// - Mimi decoder: renders one tone block of 1920 samples coding
//   frameCode(first token, step, frames decoded before), the frame count and
//   the tone's phase carried in its state "conv0_prev" (initial state file:
//   initialFrames frames).
// - The stateful model "pocket_state" (aneState placement), one script with
//   the functions "prefill" and "generate" over the float16 state buffers
//   k_cache<i>/v_cache<i> [1, 512, 16, 64] (rows padded from 64 to 80 values
//   when asked): prefill writes each conditioning row's first value at the
//   position into element 0 of every layer's keys and values and answers
//   "new_position"; generate reads the state back and answers as the FlowLM
//   step and flow decoder together ("latent_final": first token, step, then
//   the noise; "is_eos" by the same rule), starting from the BOS embedding.
//   The same text, voice and seed give the same codes as the other models.
// So a misordered chunk, a lost frame, a reset decoder state or a cache
// carried over from another chunk changes the codes.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsMimiKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateModels.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"
#include "tests/support/ToneCodec.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {

// How the pack is built; see ScriptedPocketTtsPack.
struct ScriptedPocketTtsPackOptions {
  int layers = 2;
  // The split layout of the ane placement (fixed names, separate value caches).
  bool splitKV = false;
  // Off: the cache outputs are the input tensors, updated in place (no copy,
  // as a benchmark wants). On: new tensors, so a caller that keeps its old
  // tensors loses the update.
  bool copyCaches = true;
  // Cache outputs in 16-bit floats, as the standard exports give them.
  bool halfPrecisionCaches = false;
  // The step whose logit first exceeds −4.0, from the chunk's first token and token count.
  std::function<int(int firstToken, int tokenCount)> eosStep{};
  // Called inside every FlowLM step with its number (from 1), before it computes.
  std::function<void(int64_t call)> onStep{};
  // The FlowLM step with this number (from 1) fails.
  std::optional<int64_t> failOnStep{};
  // Models that cost next to nothing, for benchmarks: caches pass through
  // with their positions advanced, FlowLM never ends speech, the latent is the
  // noise, the audio a fixed block, and nothing is checked or recorded.
  bool zeroCost = false;
  // The state buffers of "pocket_state": shape, element type, and rows padded
  // by 16 values (strides that are not the dense ones).
  std::vector<int64_t> stateShape{1, 512, 16, 64};
  platform::ml::DataType stateType = platform::ml::DataType::float16;
  bool paddedState = false;
  // Whether prefill answers "new_position" and generate "is_eos".
  bool stateNewPosition = true;
  bool stateIsEos = true;
};
class ScriptedPocketTtsPack {
public:
  using Options = ScriptedPocketTtsPackOptions;


  static constexpr float tokenBase = 100;
  static constexpr float voiceMarker = -1;
  static constexpr float bosBeforeVoiceMarker = -2;
  static constexpr float stepMarker = -7;
  static constexpr float bosEmbeddingValue = 0.5f;
  static constexpr int codeCount = 150;
  static constexpr int initialFrames = 5;
  static constexpr int maxLen = 512;
  static constexpr int width = 1024;

  // What each conditioning call wrote, and what each FlowLM step saw.
  struct CondCall {
    bool batched = false;
    int rows = 0;
    int64_t positionBefore = 0;
    std::vector<float> firstValues;
  };
  struct StepCall {
    bool hadBosEmbedding = false;
    int64_t position = 0;
    int firstToken = -1;
    int tokenCount = 0;
    int step = 0;
    // The flow's initial noise ("generate" only).
    std::vector<float> noise{};
  };

  ScriptedPocketTtsPack(std::string prefix, Options options = {}) : prefix_(std::move(prefix)), options_(std::move(options)) {
    if (!options_.eosStep) options_.eosStep = [](int, int tokenCount) { return tokenCount; };
    register_("state", stateDescription(), [this](const platform::ml::ScriptedCall& call) {
      return call.functionName == "prefill" ? statePrefill(call) : stateGenerate(call);
    });
    if (options_.zeroCost) {
      registerZeroCost();
      return;
    }
    register_("cond", transformerDescription(false), [this](const platform::ml::ScriptedCall& call) { return cond(call); });
    register_("flowlm", transformerDescription(true), [this](const platform::ml::ScriptedCall& call) { return flowlm(call); });
    register_("flow", {}, [](const platform::ml::ScriptedCall& call) { return flow(call); });
    register_("mimi", mimiDescription(), [this](const platform::ml::ScriptedCall& call) { return mimi(call); });
  }
  ~ScriptedPocketTtsPack() {
    for (const auto& handle : {cond_, flowlm_, flow_, mimi_, state_}) {
      if (handle) platform::ml::ScriptedModels::unregisterScript(handle->name());
    }
  }
  ScriptedPocketTtsPack(const ScriptedPocketTtsPack&) = delete;
  ScriptedPocketTtsPack& operator=(const ScriptedPocketTtsPack&) = delete;

  const Options& options() const { return options_; }
  platform::ml::ScriptHandle& condScript() const { return *cond_; }
  platform::ml::ScriptHandle& flowlmScript() const { return *flowlm_; }
  platform::ml::ScriptHandle& flowScript() const { return *flow_; }
  platform::ml::ScriptHandle& mimiScript() const { return *mimi_; }
  platform::ml::ScriptHandle& stateScript() const { return *state_; }

  std::vector<CondCall> condCalls() const {
    std::lock_guard lock(mutex_);
    return condCalls_;
  }
  std::vector<StepCall> stepCalls() const {
    std::lock_guard lock(mutex_);
    return stepCalls_;
  }
  void clearCalls() {
    std::lock_guard lock(mutex_);
    condCalls_.clear();
    stepCalls_.clear();
  }

  // The models without folders.
  std::shared_ptr<platform::ml::Model> condModel() const { return platform::ml::ScriptedModels::makeModel(cond_->name()); }
  std::shared_ptr<platform::ml::Model> flowlmModel() const {
    return platform::ml::ScriptedModels::makeModel(flowlm_->name());
  }
  std::shared_ptr<platform::ml::Model> flowModel() const { return platform::ml::ScriptedModels::makeModel(flow_->name()); }
  std::shared_ptr<platform::ml::Model> mimiModel() const { return platform::ml::ScriptedModels::makeModel(mimi_->name()); }
  // The two functions of "pocket_state", sharing their state.
  tessaro::PocketTtsStateModels stateModels() const {
    platform::ml::ModelConfiguration prefill, generate;
    prefill.functionName = "prefill";
    generate.functionName = "generate";
    return {platform::ml::ScriptedModels::makeModel(state_->name(), prefill),
            platform::ml::ScriptedModels::makeModel(state_->name(), generate)};
  }

  // The tensor names the model store finds for these models.
  tessaro::PocketTtsLayerKeys condKeys() const {
    using Keys = tessaro::PocketTtsLayerKeys;
    return options_.splitKV ? Keys::aneKeys(options_.layers, Keys::ModelKind::cond)
                            : Keys::discover(transformerDescription(false), Keys::ModelKind::cond, options_.layers, "cond");
  }
  tessaro::PocketTtsLayerKeys flowlmKeys() const {
    using Keys = tessaro::PocketTtsLayerKeys;
    return options_.splitKV
               ? Keys::aneKeys(options_.layers, Keys::ModelKind::flowlm)
               : Keys::discover(transformerDescription(true), Keys::ModelKind::flowlm, options_.layers, "flowlm");
  }
  static tessaro::PocketTtsMimiKeys mimiKeys() { return tessaro::PocketTtsMimiKeys::discover(mimiDescription()); }

  // Every model folder of the placement (gpu or ane) and constants_bin, in `languageRoot`.
  void write(const std::filesystem::path& languageRoot) const {
    const bool ane = options_.splitKV;
    writeModel(languageRoot / (ane ? "cond_prefill_ane.mlmodelc" : "cond_prefill.mlmodelc"), *cond_);
    if (ane) {
      writeModel(languageRoot / "flowlm_step_ane.mlmodelc", *flowlm_);
    } else {
      writeModel(languageRoot / "flowlm_step.mlmodelc", *flowlm_);
      writeModel(languageRoot / "flowlm_stepv2.mlmodelc", *flowlm_);
    }
    writeModel(languageRoot / "flow_decoder_fused.mlmodelc", *flow_);
    writeModel(languageRoot / "mimi_decoder.mlmodelc", *mimi_);
    if (state_) {
      auto manifest = platform::ml::scriptedManifest(state_->name(), state_->model().description);
      for (const char* function : {"prefill", "generate"}) manifest.functions[function] = state_->model().description;
      platform::ml::writeCompiledModel(languageRoot / "pocket_state.mlmodelc", manifest);
    }
    writeConstants(languageRoot);
  }

  static void writeConstants(const std::filesystem::path& languageRoot) {
    using tessaro::test::floatBytes;
    using tessaro::test::writeBytes;
    const auto constants = languageRoot / "constants_bin";
    writeBytes(constants / "bos_emb.bin", floatBytes(std::vector<float>(32, bosEmbeddingValue)));
    writeBytes(constants / "text_embed_table.bin", floatBytes(embeddingTable()));
    writeBytes(constants / "tokenizer.model", tessaro::test::modelBytes(tokenizerPieces()));
    std::vector<float> bosBeforeVoice(width, 0.0f);
    bosBeforeVoice[0] = bosBeforeVoiceMarker;
    writeBytes(constants / "bos_before_voice.bin", floatBytes(bosBeforeVoice));
    const auto initial = constants / "mimi_init_state";
    writeBytes(initial / "conv0_prev.bin", floatBytes({float(initialFrames), 0, 0, 0}));
    writeBytes(initial / "attn0_cache.bin", floatBytes({1, 2, 3, 4, 5, 6}));
  }

  // A voice snapshot of `positions` positions in every layer, at offset `positions`.
  void writeVoice(const std::filesystem::path& languageRoot, const std::string& name, int positions) const {
    std::vector<tessaro::test::SafetensorsEntry> entries;
    const std::vector<float> cache(std::size_t(2 * positions * width), voiceMarker);
    for (int layer = 0; layer < options_.layers; ++layer) {
      const std::string base = "transformer.layers." + std::to_string(layer) + ".self_attn/";
      entries.push_back({base + "cache", "F32", {2, 1, positions, 16, 64}, tessaro::test::floatBytes(cache)});
      entries.push_back({base + "offset", "I64", {1}, tessaro::test::int64Bytes(positions)});
    }
    tessaro::test::writeBytes(languageRoot / "constants_bin" / (name + ".safetensors"),
                              tessaro::test::safetensorsBytes(entries));
  }

  // "▁", then "▁" + c and c for every printable ASCII character c: the first
  // token of a text is "▁" with its first character.
  static std::vector<std::pair<std::string, float>> tokenizerPieces() {
    std::vector<std::pair<std::string, float>> pieces = {{"\xE2\x96\x81", -1.0f}};
    for (char c = '!'; c <= '~'; ++c) pieces.push_back({"\xE2\x96\x81" + std::string(1, c), -1.0f});
    for (char c = '!'; c <= '~'; ++c) pieces.push_back({std::string(1, c), -1.0f});
    return pieces;
  }
  // The id of "▁" + c.
  static int firstTokenOf(char c) { return 1 + (c - '!'); }

  static std::vector<float> embeddingTable() {
    const std::size_t rows = tokenizerPieces().size();
    std::vector<float> table(rows * width, 0.0f);
    for (std::size_t row = 0; row < rows; ++row) table[row * width] = tokenBase + float(row);
    return table;
  }

  // The tone code of the frame at `step` of a chunk starting with `firstToken`,
  // after `framesBefore` frames of the same decoder state.
  static int frameCode(int firstToken, int step, int64_t framesBefore) {
    const int64_t code = (int64_t(firstToken) * 31 + step + framesBefore) % codeCount;
    return int(code < 0 ? code + codeCount : code);
  }
  // The codes of a stream whose chunks start with `firstTokens` and yield `frames` frames each.
  static std::vector<int> expectedCodes(const std::vector<int>& firstTokens, const std::vector<int>& frames) {
    std::vector<int> codes;
    int64_t decoded = initialFrames;
    for (std::size_t chunk = 0; chunk < firstTokens.size(); ++chunk) {
      for (int step = 0; step < frames[chunk]; ++step) codes.push_back(frameCode(firstTokens[chunk], step, decoded++));
    }
    return codes;
  }
  static ToneCodec codec() { return ToneCodec(24000, 1920, 250, 50, codeCount); }

private:
  using Call = platform::ml::ScriptedCall;
  using Provider = platform::ml::DictionaryFeatureProvider;
  using Array = platform::ml::MultiArray;

  void register_(const std::string& role, platform::ml::ModelDescription description, platform::ml::ScriptFunction fn) {
    platform::ml::ScriptedModel model;
    model.description = std::move(description);
    model.predict = std::move(fn);
    // Caches are too large to keep per call.
    model.recordInputs = !options_.zeroCost && (role == "flow" || role == "mimi");
    if (role == "flowlm") model.failOnPrediction = options_.failOnStep;
    auto handle = platform::ml::ScriptedModels::registerScript(prefix_ + "/" + role, std::move(model));
    (role == "cond" ? cond_ : role == "flowlm" ? flowlm_ : role == "flow" ? flow_ : role == "state" ? state_ : mimi_) =
        std::move(handle);
  }

  void registerZeroCost() {
    register_("cond", transformerDescription(false), [this](const Call& call) {
      const bool batched = call.inputs.featureValue("valid_len").has_value();
      return passThrough(call, batched ? int64_t(call.input("valid_len").value(0)) : 1);
    });
    const Array hidden({1, 1, width}, platform::ml::DataType::float32);
    const Array eos = Array::fromValues({1, 1, 1}, platform::ml::DataType::float32, {-10.0});
    register_("flowlm", transformerDescription(true), [this, hidden, eos](const Call& call) {
      Provider outputs = passThrough(call, 1);
      outputs.set(options_.splitKV ? "transformer_out" : "hidden", hidden);
      outputs.set(options_.splitKV ? "is_eos" : "eos", eos);
      return outputs;
    });
    register_("flow", {}, [](const Call& call) { return Provider({{"latent_final", call.input("latent_init")}}); });
    const Array audio({1, 1, 1920}, platform::ml::DataType::float32);
    register_("mimi", mimiDescription(), [audio](const Call& call) {
      return Provider({{"audio", audio}, {"attn0_cache", call.input("attn0_cache")}, {"var_7", call.input("conv0_prev")}});
    });
    for (const auto& handle : {cond_, flowlm_, flow_, mimi_}) handle->clearRecords();
  }

  Provider passThrough(const Call& call, int64_t advance) const {
    Provider outputs;
    for (int i = 0; i < options_.layers; ++i) {
      const std::string index = std::to_string(i);
      outputs.set(keyOutput(i), call.input(keyInput(i)));
      if (options_.splitKV) outputs.set("new_v_cache" + index, call.input("v_cache" + index));
      const double position = call.input("position" + index).value(0) + double(advance);
      outputs.set(positionOutput(i), Array::fromValues({1}, platform::ml::DataType::float32, {position}));
    }
    return outputs;
  }

  static void writeModel(const std::filesystem::path& folder, const platform::ml::ScriptHandle& handle) {
    std::filesystem::create_directories(folder.parent_path());
    platform::ml::writeCompiledModel(folder, platform::ml::scriptedManifest(handle.name(), handle.model().description));
  }

  platform::ml::ModelDescription transformerDescription(bool flowlm) const {
    namespace ml = platform::ml;
    ml::ModelDescription description;
    if (options_.splitKV) return description;  // fixed names: nothing is discovered
    for (int i = options_.layers - 1; i >= 0; --i) {
      description.outputs.push_back(ml::ModelDescription::arrayFeature("new_cache_" + std::to_string(2 * i + 1) + "_k",
                                                                       ml::DataType::float16, {2, 1, maxLen, 16, 64}));
      description.outputs.push_back(ml::ModelDescription::arrayFeature("pos_" + std::to_string(i), ml::DataType::float32, {1}));
    }
    if (flowlm) {
      description.outputs.push_back(ml::ModelDescription::arrayFeature("hidden", ml::DataType::float32, {1, 1, width}));
      description.outputs.push_back(ml::ModelDescription::arrayFeature("eos", ml::DataType::float32, {1, 1, 1}));
    }
    return description;
  }

  static platform::ml::ModelDescription mimiDescription() {
    namespace ml = platform::ml;
    ml::ModelDescription description;
    description.inputs = {ml::ModelDescription::arrayFeature("latent", ml::DataType::float32, {1, 32}),
                          ml::ModelDescription::arrayFeature("attn0_cache", ml::DataType::float32, {1, 2, 3}),
                          ml::ModelDescription::arrayFeature("conv0_prev", ml::DataType::float32, {1, 4})};
    description.outputs = {ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, 1920}),
                           ml::ModelDescription::arrayFeature("attn0_cache", ml::DataType::float32, {1, 2, 3}),
                           ml::ModelDescription::arrayFeature("var_7", ml::DataType::float32, {1, 4})};
    return description;
  }

  // Input and output names of layer i.
  std::string keyInput(int i) const { return (options_.splitKV ? "k_cache" : "cache") + std::to_string(i); }
  std::string keyOutput(int i) const {
    return options_.splitKV ? "new_k_cache" + std::to_string(i) : "new_cache_" + std::to_string(2 * i + 1) + "_k";
  }
  std::string positionOutput(int i) const {
    return (options_.splitKV ? "new_position" : "pos_") + std::to_string(i);
  }

  Array output(const Array& input) const {
    if (!options_.copyCaches) return input;
    Array copy(input.shape(), options_.halfPrecisionCaches ? platform::ml::DataType::float16 : input.dataType());
    if (copy.dataType() == input.dataType() && input.isContiguous()) {
      std::memcpy(copy.dataPointer(), input.dataPointer(),
                  std::size_t(input.count()) * platform::ml::elementSize(input.dataType()));
    } else {
      copy.copyFrom(input);
    }
    return copy;
  }

  // One layer's caches as this call's outputs: keys, and values (the same
  // tensor in the joint layout), with the offset of the value plane.
  struct Layer {
    Array keys;
    Array values;
    int64_t valueOffset;
    int64_t position;
  };
  std::vector<Layer> layersOf(const Call& call) const {
    std::vector<Layer> layers;
    for (int i = 0; i < options_.layers; ++i) {
      Array keys = output(call.input(keyInput(i)));
      Array values = options_.splitKV ? output(call.input("v_cache" + std::to_string(i))) : keys;
      const auto position = int64_t(call.input("position" + std::to_string(i)).value(0));
      layers.push_back({keys, values, options_.splitKV ? 0 : int64_t(maxLen) * width, position});
    }
    return layers;
  }
  static void writeAt(const Layer& layer, int64_t position, float value) {
    layer.keys.setValue(position * width, value);
    layer.values.setValue(layer.valueOffset + position * width, value);
  }
  Provider outputsOf(const std::vector<Layer>& layers, int64_t advance) const {
    Provider outputs;
    for (int i = 0; i < options_.layers; ++i) {
      const auto& layer = layers[std::size_t(i)];
      if (layer.position + advance > maxLen) throw std::runtime_error("scripted cache overflow");
      outputs.set(keyOutput(i), layer.keys);
      if (options_.splitKV) outputs.set("new_v_cache" + std::to_string(i), layer.values);
      outputs.set(positionOutput(i), Array::fromValues({1}, platform::ml::DataType::float32, {double(layer.position + advance)}));
    }
    return outputs;
  }

  Provider cond(const Call& call) {
    const Array conditioning = call.input("conditioning");
    const bool batched = call.inputs.featureValue("valid_len").has_value();
    const int rows = batched ? int(call.input("valid_len").value(0)) : 1;
    const auto layers = layersOf(call);
    CondCall record{batched, rows, layers.empty() ? 0 : layers[0].position, {}};
    for (int row = 0; row < rows; ++row) {
      const auto value = float(conditioning.value(int64_t(row) * width));
      record.firstValues.push_back(value);
      for (const auto& layer : layers) {
        if (layer.position + row < maxLen) writeAt(layer, layer.position + row, value);
      }
    }
    {
      std::lock_guard lock(mutex_);
      condCalls_.push_back(std::move(record));
    }
    return outputsOf(layers, rows);
  }

  Provider flowlm(const Call& call) {
    if (options_.onStep) options_.onStep(call.number);
    const auto layers = layersOf(call);
    const int64_t position = layers.at(0).position;
    for (const auto& layer : layers) {
      if (layer.position != position) throw std::runtime_error("scripted flowlm: layers at different positions");
    }
    if (position >= maxLen) throw std::runtime_error("scripted flowlm: the cache is full");
    int firstToken = -1;
    int tokenCount = 0;
    int step = 0;
    for (int64_t p = 0; p < position; ++p) {
      for (const auto& layer : layers) {
        if (layer.keys.value(p * width) != layer.values.value(layer.valueOffset + p * width)) {
          throw std::runtime_error("scripted flowlm: keys and values differ at position " + std::to_string(p));
        }
      }
      const double value = layers[0].keys.value(p * width);
      if (value >= tokenBase) {
        ++tokenCount;
        if (firstToken < 0 && value > tokenBase) firstToken = int(value - tokenBase);
      } else if (value == stepMarker) {
        ++step;
      }
    }
    const Array sequence = call.input("sequence");
    const double first = sequence.value(0);
    const bool sequenceFits = step == 0 ? (options_.splitKV ? first == bosEmbeddingValue : std::isnan(first))
                                        : first == firstToken && sequence.value(1) == step - 1;
    if (!sequenceFits) throw std::runtime_error("scripted flowlm: the sequence is not the previous latent");
    const bool hadBos = call.inputs.featureValue("bos_emb").has_value();
    if (hadBos == options_.splitKV) throw std::runtime_error("scripted flowlm: bos_emb does not fit the layout");
    for (const auto& layer : layers) writeAt(layer, position, stepMarker);
    {
      std::lock_guard lock(mutex_);
      stepCalls_.push_back({hadBos, position, firstToken, tokenCount, step});
    }

    Provider outputs = outputsOf(layers, 1);
    Array hidden({1, 1, width}, platform::ml::DataType::float32);
    hidden.data<float>()[0] = float(firstToken);
    hidden.data<float>()[1] = float(step);
    const int eos = options_.eosStep(firstToken, tokenCount);
    const double logit = step >= eos - 1 ? -4.0 + double(step - eos + 1) : -10.0;
    outputs.set(options_.splitKV ? "transformer_out" : "hidden", hidden);
    outputs.set(options_.splitKV ? "is_eos" : "eos", Array::fromValues({1, 1, 1}, platform::ml::DataType::float32, {logit}));
    return outputs;
  }

  static Provider flow(const Call& call) {
    const Array conditioning = call.input("transformer_out");
    const Array noise = call.input("latent_init");
    Array latent({1, 32}, platform::ml::DataType::float32);
    float* out = latent.data<float>();
    out[0] = float(conditioning.value(0));
    out[1] = float(conditioning.value(1));
    for (int i = 2; i < 32; ++i) out[i] = float(noise.value(i));
    return Provider({{"latent_final", latent}});
  }

  static Provider mimi(const Call& call) {
    const Array latent = call.input("latent");
    const Array state = call.input("conv0_prev");
    const auto framesBefore = int64_t(state.value(0));
    const int code = frameCode(int(latent.value(0)), int(latent.value(1)), framesBefore);
    const double increment = 2 * std::numbers::pi * codec().frequency(code) / 24000.0;
    double phase = state.value(1);
    Array audio({1, 1, 1920}, platform::ml::DataType::float32);
    float* samples = audio.data<float>();
    for (int i = 0; i < 1920; ++i) {
      samples[i] = float(0.5 * std::sin(phase));
      phase = std::fmod(phase + increment, 2 * std::numbers::pi);
    }
    const Array next = Array::fromValues({1, 4}, platform::ml::DataType::float32, {double(framesBefore + 1), phase, 0, 0});
    return Provider({{"audio", audio}, {"attn0_cache", call.input("attn0_cache")}, {"var_7", next}});
  }

  platform::ml::ModelDescription stateDescription() const {
    namespace ml = platform::ml;
    ml::ModelDescription description;
    std::vector<int64_t> strides;
    if (options_.paddedState) {
      std::vector<int64_t> padded = options_.stateShape;
      padded.back() += 16;
      strides = ml::MultiArray::denseStrides(padded);
    }
    for (int i = 0; i < options_.layers; ++i) {
      for (const char* kind : {"k_cache", "v_cache"}) {
        description.states.push_back(ml::ModelDescription::arrayState(kind + std::to_string(i), options_.stateType,
                                                                      options_.stateShape, strides));
      }
    }
    return description;
  }

  // Layer i's key and value buffers in the call's state.
  std::vector<std::pair<Array, Array>> stateLayers(const Call& call) const {
    std::vector<std::pair<Array, Array>> layers;
    for (int i = 0; i < options_.layers; ++i) {
      layers.emplace_back(call.state->buffer("k_cache" + std::to_string(i)), call.state->buffer("v_cache" + std::to_string(i)));
    }
    return layers;
  }

  Provider statePrefill(const Call& call) {
    const Array conditioning = call.input("conditioning");
    const int rows = int(call.input("valid_len").value(0));
    const auto position = int64_t(call.input("position").value(0));
    if (position + rows > maxLen) throw std::runtime_error("scripted state overflow");
    CondCall record{true, rows, position, {}};
    for (int row = 0; row < rows; ++row) {
      const auto value = float(conditioning.value(int64_t(row) * width));
      record.firstValues.push_back(value);
      for (const auto& [keys, values] : stateLayers(call)) {
        keys.setValue((position + row) * width, value);
        values.setValue((position + row) * width, value);
      }
    }
    {
      std::lock_guard lock(mutex_);
      condCalls_.push_back(std::move(record));
    }
    Provider outputs;
    if (options_.stateNewPosition) {
      outputs.set("new_position", Array::fromValues({1}, platform::ml::DataType::float32, {double(position + rows)}));
    }
    return outputs;
  }

  Provider stateGenerate(const Call& call) {
    const int64_t number = ++generateCalls_;
    if (options_.onStep) options_.onStep(number);
    if (options_.failOnStep && *options_.failOnStep == number) throw std::runtime_error("scripted generate failure");
    const auto position = int64_t(call.input("position").value(0));
    if (position >= maxLen) throw std::runtime_error("scripted generate: the state is full");
    const auto layers = stateLayers(call);
    int firstToken = -1;
    int tokenCount = 0;
    int step = 0;
    for (int64_t p = 0; p < position; ++p) {
      for (const auto& [keys, values] : layers) {
        if (keys.value(p * width) != values.value(p * width) || keys.value(p * width) != layers[0].first.value(p * width)) {
          throw std::runtime_error("scripted generate: the state differs at position " + std::to_string(p));
        }
      }
      const double value = layers[0].first.value(p * width);
      if (value >= tokenBase) {
        ++tokenCount;
        if (firstToken < 0 && value > tokenBase) firstToken = int(value - tokenBase);
      } else if (value == stepMarker) {
        ++step;
      }
    }
    const Array sequence = call.input("sequence");
    const bool sequenceFits = step == 0 ? sequence.value(0) == bosEmbeddingValue
                                        : sequence.value(0) == firstToken && sequence.value(1) == step - 1;
    if (!sequenceFits) throw std::runtime_error("scripted generate: the sequence is not the previous latent");
    for (const auto& [keys, values] : layers) {
      keys.setValue(position * width, stepMarker);
      values.setValue(position * width, stepMarker);
    }
    const Array noise = call.input("latent_init");
    std::vector<float> noiseValues = noise.floatValues();
    {
      std::lock_guard lock(mutex_);
      stepCalls_.push_back({false, position, firstToken, tokenCount, step, noiseValues});
    }
    Array latent({1, 32}, platform::ml::DataType::float32);
    float* out = latent.data<float>();
    out[0] = float(firstToken);
    out[1] = float(step);
    for (int i = 2; i < 32; ++i) out[i] = noiseValues[std::size_t(i)];
    Provider outputs({{"latent_final", latent}});
    const int eos = options_.eosStep(firstToken, tokenCount);
    const double logit = step >= eos - 1 ? -4.0 + double(step - eos + 1) : -10.0;
    if (options_.stateIsEos) outputs.set("is_eos", Array::fromValues({1}, platform::ml::DataType::float32, {logit}));
    return outputs;
  }

  std::string prefix_;
  Options options_;
  std::atomic<int64_t> generateCalls_{0};
  std::shared_ptr<platform::ml::ScriptHandle> cond_, flowlm_, flow_, mimi_, state_;
  mutable std::mutex mutex_;
  std::vector<CondCall> condCalls_;
  std::vector<StepCall> stepCalls_;
};

}  // namespace tolvane::test
