/*
 * Lays out PocketTTS language packs on disk for model-store tests and keeps the scripted models
 * behind them registered. writeModel registers one script per model file under the pack's prefix,
 * writes that file's compiled folder from the given description, and keeps the handle under the
 * file name. write picks the files a placement needs and adds the constants, and loads reports how
 * a file was later loaded. Copying is barred, and the destructor unregisters every script once.
 */
#pragma once
// PocketTTS language packs of scripted models for the model store's tests:
// every model folder a placement loads, with the output shapes key discovery
// reads, and a constants_bin that loads. One script per model file, so each
// file's loads are recorded on their own.

#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsPrecision.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tessaro::test {

class ScriptedPocketPack {
public:
  // The prefix keeps the script names of two packs in one test apart.
  explicit ScriptedPocketPack(std::string prefix) : prefix_(std::move(prefix)) {}
  ~ScriptedPocketPack() {
    for (const auto& [file, handle] : scripts_) platform::ml::ScriptedModels::unregisterScript(handle->name());
  }
  ScriptedPocketPack(const ScriptedPocketPack&) = delete;
  ScriptedPocketPack& operator=(const ScriptedPocketPack&) = delete;

  // Caches "new_cache_<2i+1>_k" and positions "pos_<i>", listed last layer first.
  static platform::ml::ModelDescription transformer(int layers, bool transformerOut, bool eos) {
    namespace ml = platform::ml;
    ml::ModelDescription description;
    // For 2 layers the outputs come as new_cache_3_k, pos_1, new_cache_1_k, pos_0, followed by
    // hidden and eos when asked for.
    for (int i = layers - 1; i >= 0; --i) {
      description.outputs.push_back(ml::ModelDescription::arrayFeature("new_cache_" + std::to_string(2 * i + 1) + "_k",
                                                                       ml::DataType::float16, {2, 1, 512, 16, 64}));
      description.outputs.push_back(
          ml::ModelDescription::arrayFeature("pos_" + std::to_string(i), ml::DataType::float32, {1}));
    }
    if (transformerOut)
      description.outputs.push_back(ml::ModelDescription::arrayFeature("hidden", ml::DataType::float32, {1, 1, 1024}));
    if (eos) description.outputs.push_back(ml::ModelDescription::arrayFeature("eos", ml::DataType::float32, {1, 1, 1}));
    return description;
  }

  // Two states: "attn0_cache" paired by name, "conv0_prev" by shape.
  static platform::ml::ModelDescription mimiDecoder(bool withAudio = true) {
    namespace ml = platform::ml;
    ml::ModelDescription description;
    description.inputs = {ml::ModelDescription::arrayFeature("latent", ml::DataType::float32, {1, 1, 32}),
                          ml::ModelDescription::arrayFeature("attn0_cache", ml::DataType::float32, {1, 2, 3}),
                          ml::ModelDescription::arrayFeature("conv0_prev", ml::DataType::float32, {1, 4})};
    // With withAudio false the [1, 1, 1920] audio output is left out, and only the two state
    // outputs remain.
    if (withAudio)
      description.outputs.push_back(ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, 1920}));
    description.outputs.push_back(ml::ModelDescription::arrayFeature("attn0_cache", ml::DataType::float32, {1, 2, 3}));
    description.outputs.push_back(ml::ModelDescription::arrayFeature("var_7", ml::DataType::float32, {1, 4}));
    return description;
  }

  // Writes folder/file for a script with `description`; `functions` makes it a multifunction model.
  void writeModel(const std::filesystem::path& folder, const std::string& file,
                  const platform::ml::ModelDescription& description, const std::vector<std::string>& functions = {}) {
    // The script carries only a description, enough for the model to be loaded and its names and
    // shapes read.
    platform::ml::ScriptedModel model;
    model.description = description;
    // A second write of the same file replaces its map entry, so loads then reports the newer
    // script.
    auto& handle = scripts_[file];
    handle = platform::ml::ScriptedModels::registerScript(prefix_ + "/" + file, model);
    auto manifest = platform::ml::scriptedManifest(handle->name(), description);
    // Each listed function gets the same description as the model as a whole.
    for (const auto& function : functions) manifest.functions[function] = description;
    std::filesystem::create_directories(folder);
    platform::ml::writeCompiledModel(folder / file, manifest);
  }

  static void writeConstants(const std::filesystem::path& pack) {
    const auto constants = pack / "constants_bin";
    // The constants are small fixed tables: a 32-value bos embedding, a 2048-value text embedding
    // table, a two-piece tokenizer model and 1024 zeros for bos_before_voice.
    writeBytes(constants / "bos_emb.bin", floatBytes(std::vector<float>(32, 0.5f)));
    writeBytes(constants / "text_embed_table.bin", floatBytes(std::vector<float>(2048, 0.25f)));
    writeBytes(constants / "tokenizer.model", modelBytes({{"\xE2\x96\x81hi", -1.0f}, {"a", -2.0f}}));
    writeBytes(constants / "bos_before_voice.bin", floatBytes(std::vector<float>(1024, 0.0f)));
  }

  // Every model of the placement (both FlowLM variants for gpu) and the constants.
  void write(const std::filesystem::path& pack, int layers, PocketTtsModelPlacement placement) {
    switch (placement) {
      // gpu needs the prefill, both FlowLM step files, the fused flow decoder and Mimi; the flow
      // decoder's description is empty.
      case PocketTtsModelPlacement::gpu:
        writeModel(pack, "cond_prefill.mlmodelc", transformer(layers, true, false));
        writeModel(pack, "flowlm_step.mlmodelc", transformer(layers, true, true));
        writeModel(pack, "flowlm_stepv2.mlmodelc", transformer(layers, true, true));
        writeModel(pack, "flow_decoder_fused.mlmodelc", {});
        writeModel(pack, "mimi_decoder.mlmodelc", mimiDecoder());
        break;
      case PocketTtsModelPlacement::ane:
        // Fixed tensor names: nothing is read from these descriptions.
        writeModel(pack, "cond_prefill_ane.mlmodelc", {});
        writeModel(pack, "flowlm_step_ane.mlmodelc", {});
        writeModel(pack, "flow_decoder_fused.mlmodelc", {});
        writeModel(pack, "mimi_decoder.mlmodelc", mimiDecoder());
        break;
      case PocketTtsModelPlacement::aneState:
        // aneState puts prefill and generation into one multifunction model beside Mimi.
        writeModel(pack, "pocket_state.mlmodelc", {}, {"prefill", "generate"});
        writeModel(pack, "mimi_decoder.mlmodelc", mimiDecoder());
        break;
    }
    // Every placement gets the same constants.
    writeConstants(pack);
  }

  // The configurations `file` was loaded with, in order.
  std::vector<platform::ml::ModelConfiguration> loads(const std::string& file) const {
    const auto found = scripts_.find(file);
    // A file never written reports no loads rather than failing.
    return found == scripts_.end() ? std::vector<platform::ml::ModelConfiguration>{} : found->second->loads();
  }

private:
  std::string prefix_;
  std::map<std::string, std::shared_ptr<platform::ml::ScriptHandle>> scripts_;
};

}  // namespace tessaro::test
