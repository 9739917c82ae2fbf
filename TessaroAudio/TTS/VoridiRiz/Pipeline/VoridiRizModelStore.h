#pragma once
// Everything a Kokoro synthesis of one language variant needs at run time:
// the seven stage models (each with its own compute units and low-precision
// accumulation allowed), the phoneme vocabulary, the voice packs asked for so
// far and, for Mandarin, the grapheme-to-phoneme pipeline with its optional
// jieba segmenter and g2pW polyphone model. Files come through the resource
// downloader; each kind is loaded once and kept until cleanup(). The store
// never runs a prediction.
//
// Thread-safe. loadIfNeeded() runs whole under its own load lock, so a second
// caller waits and finds the work done; a voice pack or the pipeline is built
// under its own lock and stored only when complete. The accessors never wait
// behind a download.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinCustomLexicon.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2P.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2pwModel.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizComputeUnits.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizStage.h"
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizVoicePack.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVariant.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVocab.h"
#include "platform/ml/Model.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaro {

class VoridiRizModelStore {
 public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // `directory`: the models folder (nullopt: the synthesis cache + "Models"). No file access.
  VoridiRizModelStore(std::optional<std::filesystem::path> directory, VoridiRizComputeUnits computeUnits,
                      VoridiRizVariant variant);

  // Downloads what is missing, loads the seven stages and the vocabulary,
  // then the variant's default voice pack. Throws VoridiRizError
  // (modelNotLoaded for a stage bundle still missing), the downloader's, the
  // runtime's and the vocabulary's errors. A failure before the stages and
  // vocabulary are stored leaves the store as it was; a failing default voice
  // leaves them stored.
  void loadIfNeeded();
  bool isLoaded() const;

  // Throw VoridiRizError::modelNotLoaded before a load.
  ModelPointer model(VoridiRizStage stage) const;
  VoridiRizVocab vocabulary() const;

  // Loaded on first use (downloaded when missing) and kept. Throws
  // modelNotLoaded before a load, and the downloader's and the pack's errors.
  VoridiRizVoicePack voicePack(const std::string& name);

  // Built on first use and kept; Mandarin stores only. The segmenter tables
  // and the polyphone model are optional: without them the pipeline runs
  // without HMM segmentation or with dictionary readings ("dict-only").
  // Throws inputProcessingFailed on another variant, modelNotLoaded before a
  // load, and the dictionary's errors.
  std::shared_ptr<const MandarinG2P> mandarinG2PPipeline();

  // Used by the pipeline handed out from now on, the cached one included.
  void setMandarinCustomLexicon(MandarinCustomLexicon lexicon);

  // Releases models, vocabulary, voice packs, repository folder and pipeline;
  // the folder, units, variant and user lexicon stay. Waits for a load in progress.
  void cleanup();

 private:
  std::shared_ptr<MandarinG2pwModel> loadG2pwIfAvailable(const std::filesystem::path& repoDirectory) const;

  const AppLogger logger_{"VoridiRizModelStore"};
  const std::optional<std::filesystem::path> directory_;
  const VoridiRizComputeUnits computeUnits_;
  const VoridiRizVariant variant_;

  std::mutex loadMutex_;      // one loadIfNeeded at a time
  std::mutex voiceMutex_;     // one voice-pack load at a time
  std::mutex pipelineMutex_;  // one pipeline build at a time
  mutable std::mutex mutex_;  // guards the fields below
  std::map<VoridiRizStage, ModelPointer> models_;
  std::optional<VoridiRizVocab> vocab_;
  std::map<std::string, VoridiRizVoicePack> voicePacks_;
  std::optional<std::filesystem::path> repoDirectory_;
  std::shared_ptr<const MandarinG2P> mandarinG2P_;
  MandarinCustomLexicon mandarinCustomLexicon_;
};

}  // namespace tessaro
