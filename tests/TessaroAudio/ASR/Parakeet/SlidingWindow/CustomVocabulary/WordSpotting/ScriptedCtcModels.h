#pragma once
// A CTC model folder for tests: scripted "MelSpectrogram.mlmodelc" and
// "AudioEncoder.mlmodelc" (they load; what they compute does not matter
// here), a "vocab.json" and a "tokenizer.json" whose vocabulary spells
// "▁", the letters a–z and a few merged pieces.

#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tessaro::test {

// Ids: "▁" 0, "a"…"z" 1…26, "▁a" 27, "ur" 28, "ro" 29, "▁t" 30, "<unk>" 31.
inline nlohmann::json ctcTokenizerJson() {
  nlohmann::json vocab = nlohmann::json::object();
  vocab["\u2581"] = 0;
  for (char c = 'a'; c <= 'z'; ++c) vocab[std::string(1, c)] = c - 'a' + 1;
  vocab["\u2581a"] = 27;
  vocab["ur"] = 28;
  vocab["ro"] = 29;
  vocab["\u2581t"] = 30;
  vocab["<unk>"] = 31;
  return {{"model",
           {{"type", "BPE"}, {"vocab", vocab}, {"merges", {"\u2581 a", "u r", "r o", "\u2581 t"}}}}};
}

inline std::string ctcVocabularyJson() { return R"({"0": "\u2581", "1": "a", "2": "b", "3": "c"})"; }

struct ScriptedCtcModels {
  std::shared_ptr<platform::ml::ScriptHandle> script;
};

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Writes the two models into `folder`, with the vocabulary and tokenizer
// unless told otherwise. Each call registers a script of its own.
inline ScriptedCtcModels writeScriptedCtcFolder(const std::filesystem::path& folder, bool withVocabulary = true,
                                                bool withTokenizer = true) {
  static std::atomic<int> counter{0};
  platform::ml::ScriptedModel model;
  model.predict = [](const platform::ml::ScriptedCall&) { return platform::ml::DictionaryFeatureProvider{}; };
  const std::string name = "ctc-models-" + std::to_string(counter++);
  ScriptedCtcModels models{platform::ml::ScriptedModels::registerScript(name, model)};
  for (const char* file : {"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"})
    platform::ml::writeScriptedModel(folder / file, name, model.description,
                                     {{"weights/weight.bin", std::string(64, static_cast<char>(file[0])), {}}});
  if (withVocabulary) writeFile(folder / "vocab.json", ctcVocabularyJson());
  if (withTokenizer) writeFile(folder / "tokenizer.json", ctcTokenizerJson().dump());
  return models;
}

}  // namespace tessaro::test
