#pragma once
// Everything synthesis with one PocketTTS language pack needs at run time:
// the pack's compiled models chosen by precision and placement, the tensor
// names discovered once from them, the constants bundle, the voices fetched
// by name, and for voice cloning the Mimi encoder and the speaker projection.
// Synthesis never loads a model itself; it takes each piece from an accessor,
// which throws PocketTTSError::modelNotFound ("… not loaded") while it is
// missing.
//
// Files per placement (in the language root unless said otherwise):
//   gpu:      cond_prefill (all), flowlm_step or, for int8, flowlm_stepv2 (all),
//             flow_decoder_fused (all), mimi_decoder (CPU only)
//   ane:      cond_prefill_ane (all), flowlm_step_ane (CPU and neural engine),
//             flow_decoder_fused (all), mimi_decoder (CPU only); fixed tensor names
//   aneState: pocket_state functions "prefill" and "generate" (CPU and neural
//             engine), mimi_decoder (CPU only)
//   encoder:  the pack's mimi_encoderv3 first, else the repository's
//             mimi_encoderv2 (CPU and GPU)
//
// Thread-safe. loadIfNeeded() and loadMimiEncoderIfNeeded() each run whole
// under their own lock, so a second caller waits and finds the work done;
// accessors take only the state lock and never wait behind a download or a
// model load. The store counts as loaded only when everything its placement
// needs is in (models, tensor names, constants): a failed load keeps what
// loaded, and the next loadIfNeeded() loads the rest. Nothing is unloaded.

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsBundle.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsLayerKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsMimiKeys.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateModels.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceCloner.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceData.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsModelPlacement.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTtsPrecision.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class PocketTtsModelStore {
public:
  using ModelPointer = std::shared_ptr<platform::ml::Model>;

  // `directory`: the cache root handed to the resource downloader (nullopt:
  // the synthesis cache folder). Reads nothing.
  PocketTtsModelStore(PocketTtsLanguage language, std::optional<std::filesystem::path> directory,
                      PocketTtsPrecision precision, PocketTtsModelPlacement placement);

  PocketTtsLanguage language() const { return language_; }
  PocketTtsPrecision precision() const { return precision_; }
  PocketTtsModelPlacement placement() const { return placement_; }

  // Makes sure the pack is on disk and loads what is missing. Throws the
  // downloader's errors, the runtime's load errors, the key-discovery errors,
  // the constants loader's errors, and for aneState on a runtime without
  // model state PocketTTSError::processingFailed. Blocking.
  void loadIfNeeded(const platform::CancellationToken& cancellation = {});

  PocketTtsStateModels stateModels() const;
  ModelPointer condStep() const;
  ModelPointer condPrefill() const;
  bool hasCondPrefill() const;
  std::optional<PocketTtsLayerKeys> condPrefillStepLayerKeys() const;
  ModelPointer flowlmStep() const;
  ModelPointer flowDecoder() const;
  ModelPointer mimiDecoder() const;
  std::shared_ptr<const PocketTtsConstantsBundle> constants() const;
  PocketTtsLayerKeys condStepLayerKeys() const;
  PocketTtsLayerKeys flowLMStepLayerKeys() const;
  PocketTtsMimiKeys mimiDecoderKeys() const;
  // The language root.
  std::filesystem::path repoDir() const;

  // The voice of that name (compared as given), fetched on first request and
  // kept. Throws modelNotFound before a load, and the downloader's errors.
  std::shared_ptr<const PocketTtsVoiceData> voiceData(const std::string& name,
                                                      const platform::CancellationToken& cancellation = {});

  // Loads the pack's own encoder, or the shared one when the pack has none
  // (english always uses the shared one). Throws the downloader's and the
  // runtime's errors. Blocking.
  void loadMimiEncoderIfNeeded(const platform::CancellationToken& cancellation = {});
  ModelPointer mimiEncoder() const;
  // Whether an encoder bundle exists on disk for this pack; downloads nothing.
  bool isMimiEncoderAvailable() const;
  // True when the loaded encoder is the pack's own (clones are then not re-projected).
  bool mimiEncoderIsPackLocal() const;

  // A voice cloned from an audio file or 24 kHz mono samples, re-projected
  // when the shared encoder is used and the projection files are there. Not
  // kept. Throws modelNotFound before loadMimiEncoderIfNeeded(), and the
  // cloner's errors.
  PocketTtsVoiceData cloneVoice(const std::filesystem::path& audioFile);
  PocketTtsVoiceData cloneVoice(std::span<const float> samples);

private:
  bool loadedLocked() const;
  void loadStatePipeline(const std::filesystem::path& languageRoot);
  void loadKeyValueModels(const std::filesystem::path& languageRoot);
  void loadConstantsIfMissing(const std::filesystem::path& languageRoot);
  ModelPointer loadModel(const std::filesystem::path& languageRoot, const std::string& file,
                         platform::ml::ComputeUnits units, const std::optional<std::string>& function = {}) const;
  std::optional<PocketTtsVoiceCloner::SpeakerProjection> loadSpeakerProjection();
  std::optional<std::vector<float>> loadFloatBin(const std::filesystem::path& file, std::size_t expectedCount) const;
  PocketTtsVoiceData clone(std::span<const float> samples);

  const AppLogger logger_{"PocketTtsModelStore"};
  const std::optional<std::filesystem::path> directory_;
  const PocketTtsLanguage language_;
  const PocketTtsPrecision precision_;
  const PocketTtsModelPlacement placement_;

  std::mutex loadMutex_;
  std::mutex encoderMutex_;
  mutable std::mutex mutex_;  // guards the fields below
  ModelPointer condStepModel_;
  ModelPointer condPrefillModel_;
  ModelPointer flowlmStepModel_;
  ModelPointer flowDecoderModel_;
  ModelPointer mimiDecoderModel_;
  ModelPointer mimiEncoderModel_;
  bool mimiEncoderIsPackLocal_ = false;
  std::optional<PocketTtsVoiceCloner::SpeakerProjection> speakerProjectionCache_;
  std::optional<PocketTtsStateModels> stateModelsStore_;
  std::shared_ptr<const PocketTtsConstantsBundle> constantsBundle_;
  std::map<std::string, std::shared_ptr<const PocketTtsVoiceData>> voiceCache_;
  std::optional<std::filesystem::path> languageRootDirectory_;
  std::optional<PocketTtsLayerKeys> condLayerKeys_;
  std::optional<PocketTtsLayerKeys> condPrefillLayerKeys_;
  std::optional<PocketTtsLayerKeys> flowlmLayerKeys_;
  std::optional<PocketTtsMimiKeys> mimiDecoderKeysCache_;
};

}  // namespace tessaro
