#pragma once
// Predicts the phonemes of an English word no lexicon knows: a small
// encoder-decoder network decoded greedily, one token at a time, with a
// character vocabulary and a phoneme vocabulary from "g2p_vocab.json". The
// assets ("g2p_vocab.json", "G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc") are
// loaded on first use from the Kokoro folder of the synthesis models root.
//
// One operation at a time: concurrent callers wait, and the assets load once.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/G2P/WordPhonemizer.h"
#include "platform/core/Environment.h"
#include "platform/ml/Model.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class G2PModel final : public WordPhonemizer {
public:
  static constexpr int kMaxDecodeSteps = 64;

  // The process-wide instance: assets below $HOME/.cache/tessaroaudio/Models/kokoro,
  // "CI" read from the process environment.
  static G2PModel& shared();

  // A model whose assets are in `assetFolder` (nullopt: the shared location),
  // reading "CI" from `environment`, which must outlive it.
  G2PModel(std::optional<std::filesystem::path> assetFolder, const platform::Environment& environment);

  // The word's phoneme texts, or nullopt when decoding gives only special or
  // unmapped ids, or when the assets cannot load while "CI" is set (any
  // value). Throws G2PModelError for a missing or malformed vocabulary or
  // model (outside CI) and for failed predictions; other load errors pass on.
  std::optional<std::vector<std::string>> phonemize(const std::string& word) override;

private:
  void loadIfNeeded();
  std::filesystem::path assetFolder() const;
  std::optional<std::vector<std::string>> decode(const std::string& word);

  std::optional<std::filesystem::path> assetFolder_;
  const platform::Environment& environment_;
  AppLogger logger_;
  std::mutex mutex_;
  std::optional<std::map<std::string, int>> graphemeToId_;
  std::optional<std::map<int, std::string>> idToPhoneme_;
  int bosTokenId_ = 1;
  int eosTokenId_ = 2;
  int unkTokenId_ = 3;
  std::shared_ptr<platform::ml::Model> encoder_;
  std::shared_ptr<platform::ml::Model> decoder_;
};

}  // namespace tessaro
