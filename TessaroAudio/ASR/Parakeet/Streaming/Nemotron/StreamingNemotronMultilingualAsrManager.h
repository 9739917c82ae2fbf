#pragma once
// Streaming multilingual recognition with the Nemotron cache-aware
// transducer: audio cut into fixed chunks passes a mel front end, an encoder
// that carries caches (or a model state) from chunk to chunk and is steered
// by a prompt id, and an LSTM transducer decoder; the language is either set
// by the caller (the prompt id, optionally a language-tag token fed to the
// decoder first) or detected from the language tags the model emits.
//
// This class holds the recognizer's state, its settings, model loading with
// the decode paths a folder offers, the chunk buffers, the warm-up and the
// resets; the chunk pipeline works on the same state.
//
// An actor (see StreamingAsrManager.h): long operations (loading, settings
// that seed the decoder, resets) are serialised by an operation lock and
// block the caller; getters take only the short state lock, never held
// across a prediction or a callback.
//
// A load installs a whole model set or nothing: a folder lacking a model
// leaves that model absent, and a failed load keeps the set loaded before.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualEnergyGate.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelSet.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamState.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingSampleBuffer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class StreamingNemotronMultilingualAsrManager {
public:
  using TranscriptCallback = std::function<void(const std::string& transcript)>;

  struct DecodeStats {
    std::int64_t tokenCount = 0;
    std::optional<std::string> detectedLanguage;
    std::int64_t processedChunks = 0;
    bool operator==(const DecodeStats&) const = default;
  };

  // What one recognizer makes for each loaded set and reuses from chunk to
  // chunk: its own mel front ends, prediction options whose output backings
  // are preallocated, and step buffers. Used only under the operation lock.
  struct Workspace {
    NemotronMelExtractor melExtractor;
    NemotronMelExtractor prefetchMelExtractor;
    std::optional<platform::ml::PredictionOptions> encoderPredictionOptions;
    std::optional<platform::ml::PredictionOptions> decoderPredictionOptions;
    std::optional<platform::ml::PredictionOptions> jointPredictionOptions;
    std::optional<platform::ml::PredictionOptions> decoderJointPredictionOptions;
    std::optional<platform::ml::PredictionOptions> decoderJointArgmaxPredictionOptions;
    std::optional<platform::ml::PredictionOptions> decoderJointNoEncProjPredictionOptions;
    std::optional<platform::ml::PredictionOptions> jointNoEncProjBatchedPredictionOptions;
    std::optional<platform::ml::MultiArray> encoderStepBuf;      // float32 [1, encoderDim, 1]
    std::optional<platform::ml::MultiArray> encoderProjStepBuf;  // float32 [1, 1, 640]
    std::optional<platform::ml::MultiArray> encProjBatchReusable;
    std::optional<platform::ml::MultiArray> tokenInputBuf;       // int32 [1, 1]
    std::optional<platform::ml::MultiArray> tokenLenBuf;         // int32 [1] holding 1
  };

  // The width of a projected encoder frame, fixed by the models.
  static constexpr std::int64_t projectedWidth = 640;
  static constexpr double frameSeconds = 0.08;

  // Without a configuration: CPU and neural engine, low-precision accumulation
  // allowed. `environment` answers the compute-unit overrides, the
  // speculative-decoding switch and (when not the process's) the energy gate.
  explicit StreamingNemotronMultilingualAsrManager(
      std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  ~StreamingNemotronMultilingualAsrManager();
  StreamingNemotronMultilingualAsrManager(const StreamingNemotronMultilingualAsrManager&) = delete;
  StreamingNemotronMultilingualAsrManager& operator=(const StreamingNemotronMultilingualAsrManager&) = delete;

  static platform::ml::ModelConfiguration defaultConfiguration();

  // --- Settings -----------------------------------------------------------
  void setPartialCallback(TranscriptCallback callback);
  // The prompt id of `language` (the default prompt without one), the code
  // remembered, and the decoder seeded with its tag when the forced prefix is
  // on. Never fails: a failed seeding is logged.
  void setLanguage(const std::optional<std::string>& language);
  // Switching on seeds at once; switching off undoes no earlier seeding.
  void setForcedPrefix(bool enabled);
  bool forcedPrefixEnabled() const;
  // Changes only the prompt id; an id beyond 32 bits is logged and ignored.
  void setPromptId(std::int64_t promptId);
  std::int64_t promptId() const;
  std::int32_t currentPromptIdValue() const;
  // The language of the stream: the first one seeded or detected.
  std::optional<std::string> detectedLanguage() const;
  // Records `language` unless the stream has one already.
  void recordDetectedLanguage(const std::string& language);
  bool appendTerminalPunctuation() const;
  void setAppendTerminalPunctuation(bool enabled);

  // --- Loading --------------------------------------------------------------
  // Loads the folder: "metadata.json", the encoder, the optional decoder
  // models by precedence (decoder_joint_argmax, else decoder_joint_noencproj,
  // else decoder_joint; the bare decoder and joint and the batched joint
  // whenever present), "tokenizer.json"; then fresh stream state, prediction
  // options, buffers and a warm-up. Throws ASRError, the runtime's, the file
  // system's, the JSON reader's or the tokenizer's error; the set loaded
  // before then stays.
  void loadModels(const std::filesystem::path& folder);

  // --- Stream -------------------------------------------------------------
  // Seeds the decoder state with the language tag of the current language
  // when the forced prefix is on and a tokenizer, a bare decoder and decoder
  // state are there. Throws the runtime's error of the seeding prediction.
  void applyForcedPrefixIfNeeded();
  // Fresh encoder caches (or encoder state), decoder state and rescue state
  // for the loaded set; nothing without one. Throws the runtime's error.
  void resetStates();
  // A new stream: audio, tokens and the detected language emptied, the state
  // rebuilt and, with the forced prefix on, seeded again. Keeps the
  // settings, the models and the statistics. Never fails: failures are logged.
  void reset() noexcept;
  // reset(), then every model, option set and buffer released: the
  // recognizer is not initialized until the next load.
  void cleanup() noexcept;

  // Whether audio can be decoded: models with a decode path and a workspace.
  bool isReadyForAudio() const;
  // Throws ASRError.notInitialized unless isReadyForAudio().
  void requireReadyForAudio() const;

  // --- Buffers (the chunk pipeline's per-chunk and per-frame copies) --------
  // The encoder's mel input for a chunk's mel: the carried frames, then the
  // chunk, by the current configuration.
  platform::ml::MultiArray prependMelCache(const platform::ml::MultiArray& chunkMel) const;
  platform::ml::MultiArray extractMelCache(const platform::ml::MultiArray& chunkMel) const;
  static platform::ml::MultiArray sliceDecoderOutput(const platform::ml::MultiArray& decoderOut);
  // The energy gate's settings this recognizer runs with.
  const NemotronMultilingualEnergyGate& energyGate() const { return energyGate_; }

  // --- Read-only views ------------------------------------------------------
  NemotronMultilingualStreamingConfig config() const;
  platform::ml::ModelConfiguration mlConfiguration() const;
  // The loaded set, or null.
  std::shared_ptr<const NemotronMultilingualModelSet> models() const;
  std::optional<NemotronMultilingualStreamState> streamState() const;
  // This recognizer's workspace for the loaded set, or null.
  std::shared_ptr<const Workspace> workspace() const;
  std::int64_t jointNoEncProjBatchedK() const;
  DecodeStats lastDecodeStats() const;
  std::uint64_t prepNanos() const;
  std::uint64_t encNanos() const;
  std::uint64_t decNanos() const;
  std::int64_t chunkCount() const;
  std::int64_t vadSkipCount() const;
  std::int64_t specWindowsTotal() const;
  std::int64_t specWindowsAllBlank() const;
  std::int64_t specWindowsHitNonBlank() const;
  std::int64_t detectedBlankSpanCount() const;
  std::int64_t blankRescueCount() const;

private:
  // A set ready to be put in place: the models, this recognizer's workspace
  // for them and a fresh stream.
  struct LoadedSet {
    std::shared_ptr<const NemotronMultilingualModelSet> models;
    std::shared_ptr<Workspace> workspace;
    NemotronMultilingualStreamState stream;
  };

  std::shared_ptr<const NemotronMultilingualModelSet> loadSet(const std::filesystem::path& folder,
                                                              const platform::ml::ModelConfiguration& base) const;
  std::shared_ptr<const platform::ml::Model> loadOptional(const std::filesystem::path& folder, const std::string& stem,
                                                          const std::optional<std::string>& computeUnitVariable,
                                                          const platform::ml::ModelConfiguration& base,
                                                          const std::string& loadedLine) const;
  void reportSpeculativeDecoding(const NemotronMultilingualModelSet& models) const;
  static std::shared_ptr<Workspace> makeWorkspace(const NemotronMultilingualModelSet& models);
  static NemotronMultilingualStreamState freshStream(const NemotronMultilingualModelSet& models);
  // Runs each model once on zero inputs; never fails, changes nothing of the recognizer.
  void warmupModels(const LoadedSet& loaded, std::int32_t promptId) const;
  // A copy of `field` taken under the state lock.
  template <typename Value>
  Value locked(const Value& field) const;
  void resetLocked();
  void seedLocked();
  void seedOrLog();

  const AppLogger logger_{"NemotronMultilingualStreaming"};
  const platform::Environment& environment_;
  const NemotronMultilingualEnergyGate energyGate_;

  std::mutex operationMutex_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration mlConfiguration_;
  NemotronMultilingualStreamingConfig config_;
  std::shared_ptr<const NemotronMultilingualModelSet> models_;
  std::shared_ptr<Workspace> workspace_;
  std::optional<NemotronMultilingualStreamState> stream_;

  bool appendTerminalPunctuation_ = false;
  StreamingSampleBuffer audioBuffer_;
  std::vector<std::int64_t> accumulatedTokenIds_;
  std::vector<TokenTiming> accumulatedTokenTimings_;
  std::int64_t absoluteFrameBase_ = 0;
  std::vector<TokenTiming> lastFinishTokenTimings_;
  std::optional<std::string> firstDetectedLanguage_;

  std::uint64_t prepNanos_ = 0;
  std::uint64_t encNanos_ = 0;
  std::uint64_t decNanos_ = 0;
  std::int64_t chunkCount_ = 0;
  std::int64_t vadSkipCount_ = 0;
  std::int64_t specWindowsTotal_ = 0;
  std::int64_t specWindowsAllBlank_ = 0;
  std::int64_t specWindowsHitNonBlank_ = 0;

  std::int32_t currentPromptId_;
  std::optional<std::string> currentLanguageCode_;
  bool useForcedPrefix_ = false;
  TranscriptCallback partialCallback_;
  std::int64_t processedChunks_ = 0;
  DecodeStats lastFinish_;
};

}  // namespace tessaro
