#pragma once
// Streaming multilingual recognition with the Nemotron cache-aware
// transducer: audio cut into fixed chunks passes a mel front end, an encoder
// that carries caches (or a model state) from chunk to chunk and is steered
// by a prompt id, and an LSTM transducer decoder; the language is either set
// by the caller (the prompt id, optionally a language-tag token fed to the
// decoder first) or detected from the language tags the model emits.
//
// This class holds the recognizer's state, its settings, model loading with
// the decode paths a folder offers, the chunk buffers, the warm-up, the
// resets, the audio intake and the chunk pipeline with its decoding.
//
// A chunk commits all or nothing: when any stage of it fails, the encoder
// caches, the mel cache, the prefetched encoding, the decoder state, the
// tokens, their timings and the language stay as they were, and the chunk
// stays buffered, so a retry decodes it exactly once.
//
// An actor (see StreamingAsrManager.h): long operations (loading, settings
// that seed the decoder, resets) are serialised by an operation lock and
// block the caller; getters take only the short state lock, never held
// across a prediction or a callback.
//
// A load installs a whole model set or nothing: a folder lacking a model
// leaves that model absent, and a failed load keeps the set loaded before.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronBlankRescueSettings.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronBlankRescueState.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMelExtractor.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualEnergyGate.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualModelSet.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamState.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualStreamingConfig.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronVocabularyBias.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/SharedNemotronMultilingualModels.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Environment.h"
#include "platform/folders/Folders.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/MultiArray.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class StreamingNemotronMultilingualAsrManager {
public:
  using TranscriptCallback = std::function<void(const std::string& transcript)>;

  struct FinishResult {
    std::string text;
    std::vector<TokenTiming> timings;
  };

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

  // --- Custom vocabulary ----------------------------------------------------
  // Replaces the terms (an empty list removes the bias) and rebuilds the
  // bias against the loaded tokenizer; terms set before a load take effect
  // with it. Never fails: problems are logged and decoding goes on unbiased.
  void setCustomVocabulary(std::vector<CustomVocabularyTerm> terms);
  // The bias of the current terms over the loaded tokenizer. When the only
  // decode path is the fused arg-max one, "decoder_joint" is loaded from the
  // model folder first, since the bias needs logits; without it the bias
  // stays off. Never fails.
  void rebuildVocabularyBias();
  std::vector<CustomVocabularyTerm> vocabularyTerms() const;
  std::optional<NemotronVocabularyBias> vocabularyBias() const;
  // A bias is active and a logits-producing step (fused decoder_joint, or
  // the bare decoder and joint) is held: decoding then prefers it to the
  // fused arg-max model.
  bool vocabularyBiasPrefersLogits() const;
  // The token one decode step's logits give: the first maximum, unless a
  // candidate of the bias, boosted, scores strictly higher.
  std::int64_t selectToken(const platform::ml::MultiArray& logits) const;

  // --- Loading --------------------------------------------------------------
  // Loads the folder: "metadata.json", the encoder, the optional decoder
  // models by precedence (decoder_joint_argmax, else decoder_joint_noencproj,
  // else decoder_joint; the bare decoder and joint and the batched joint
  // whenever present), "tokenizer.json"; then fresh stream state, prediction
  // options, buffers and a warm-up. Throws ASRError, the runtime's, the file
  // system's, the JSON reader's or the tokenizer's error; the set loaded
  // before then stays.
  void loadModels(const std::filesystem::path& folder);

  // --- Shared model sets ----------------------------------------------------
  // Loads a folder once for any number of recognizers: "metadata.json", the
  // encoder, the optional models by the precedence of loadModels (bundles
  // before packages; a package is compiled on every preload), the decode
  // path checks, "tokenizer.json". Only the batched joint's compute units
  // can be overridden ("TESSAROAUDIO_JOINT_BATCHED_CU" of `environment`).
  // No K, no bias, no warm-up, no stream state. Throws ASRError, the
  // runtime's, the file system's, the JSON reader's or the tokenizer's error.
  static SharedNemotronMultilingualModels preloadShared(
      const std::filesystem::path& folder, std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
      const platform::Environment& environment = platform::ProcessEnvironment::shared());
  // Adopts a shared set: its models, configuration and tokenizer, with this
  // recognizer's own K, encoder state, fresh stream, mel front ends,
  // prediction options and buffers. No file access, no warm-up; the custom
  // vocabulary's bias is not rebuilt, and the set has no model folder.
  void loadFromShared(const SharedNemotronMultilingualModels& shared);

  // --- Variants of the model repository ---------------------------------------
  // "latin" for a code beginning (any case) with "en", "es", "fr", "it", "pt"
  // or "de"; "multilingual" for any other, the empty code included.
  static std::string languageDirectory(std::string_view languageCode);
  // Makes sure the variant "<language folder>/<chunkMs>ms" is in the model
  // cache below `to` (default: the application-support folder's
  // "TessaroAudio/Models") + "nemotron-multilingual", fetching compiled
  // bundles and plain files, never source packages, and returns its folder.
  // A variant counts as present when "metadata.json", "tokenizer.json" and a
  // whole "encoder.mlmodelc" are there; otherwise what is missing is fetched.
  // A cached tokenizer with a stray "<blank>" entry is fetched again (kept
  // when that fails). Throws the download service's or the file system's error.
  static std::filesystem::path downloadVariant(std::string_view languageCode, std::int64_t chunkMs,
                                               const std::optional<std::filesystem::path>& to = std::nullopt,
                                               const DownloadProgressHandler& progressHandler = {},
                                               const platform::Folders& folders = platform::XdgFolders::shared());
  // downloadVariant, then preloadShared on its folder.
  static SharedNemotronMultilingualModels downloadAndPreloadShared(
      std::string_view languageCode, std::int64_t chunkMs, const std::optional<std::filesystem::path>& to = std::nullopt,
      std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
      const DownloadProgressHandler& progressHandler = {},
      const platform::Folders& folders = platform::XdgFolders::shared());
  // True only when both files read and the tokenizer maps an integer id
  // other than the metadata's blank index to "<blank>".
  static bool tokenizerHasCorruptBlankEntry(const std::filesystem::path& tokenizerPath,
                                            const std::filesystem::path& metadataPath);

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

  // --- Audio intake -----------------------------------------------------------
  // Converts the buffer to 16 kHz mono and buffers it; decodes nothing.
  // Throws the converter's error, appending nothing.
  void appendAudio(const AudioPCMBuffer& buffer);
  // Converts the buffer, then process(samples).
  std::string process(const AudioPCMBuffer& buffer);
  // Buffers the samples and decodes every whole chunk now buffered, each
  // with the following chunk as look-ahead when that is buffered too.
  // Returns the empty text: transcripts arrive through the partial callback
  // and getPartialTranscript(). Throws ASRError.notInitialized (nothing
  // buffered) or the failing chunk's error (that chunk stays buffered).
  std::string process(std::span<const float> samples);
  // Decodes every whole buffered chunk, then the rest padded with zeros to
  // one chunk, and returns the text of the tokens since the last finish
  // (tidied when terminal punctuation is on). Keeps the encoder and decoder
  // state and the language: audio after a finish continues the stream.
  std::string finish();
  FinishResult finishWithTokenTimings();
  // The text of the tokens since the last finish; records the language.
  std::string getPartialTranscript();
  std::vector<TokenTiming> getTokenTimings() const;
  // Trimmed, the first character upper-cased, and "." (or "。" for a
  // language starting "zh" or "ja") appended unless it ends in a terminator.
  // Text of white space only comes back unchanged.
  static std::string tidyTerminalPunctuation(std::string_view text, const std::optional<std::string>& language);

  // --- Chunk pipeline ---------------------------------------------------------
  // Decodes one chunk of chunkSamples() samples; `nextChunkSamples`, when
  // given, is the chunk of the following call, encoded meanwhile on a worker
  // thread. Skips silent chunks when the energy gate is on. Throws
  // ASRError.notInitialized, ASRError.processingFailed for a missing or
  // misshapen model output or no decode path, and the runtime's errors; a
  // failed chunk changes nothing but the call statistics.
  void processChunk(std::span<const float> samples, const std::optional<std::vector<float>>& nextChunkSamples);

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
  std::int64_t processedChunks() const;
  std::int64_t absoluteFrameBase() const;
  std::int64_t vadConsecutiveLowChunks() const;
  std::vector<std::int64_t> accumulatedTokenIds() const;
  // Samples held, and the index of the first one not yet cut into a chunk.
  std::size_t bufferedSampleCount() const;
  std::size_t audioBufferOffset() const;
  // Spans found without lexical tokens, and those whose re-decode was spliced in.
  std::int64_t detectedBlankSpanCount() const;
  std::int64_t blankRescueCount() const;
  NemotronBlankRescueState rescueState() const;
  const NemotronBlankRescueSettings& rescueSettings() const { return rescueSettings_; }

  // --- Blank-span rescue --------------------------------------------------------
  // Whether a text holds a letter, a mark or a digit (Unicode L, M, N).
  static bool containsLexicalContent(std::string_view text);

private:
  // The benchmark drives the decoding stages on a chunk of its own.
  friend struct NemotronMultilingualDecodingBench;
  friend struct NemotronVocabularyBiasBench;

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
  // The bias of `terms` over `models`, and the set it decodes with: `models`
  // itself, or a copy holding "decoder_joint" loaded for the bias.
  struct BiasBuild {
    std::shared_ptr<const NemotronMultilingualModelSet> models;
    std::optional<NemotronVocabularyBias> bias;
  };
  BiasBuild buildVocabularyBias(std::shared_ptr<const NemotronMultilingualModelSet> models,
                                const std::vector<CustomVocabularyTerm>& terms) const;
  std::shared_ptr<const NemotronMultilingualModelSet> loadLogitsStepDecoderForVocabulary(
      std::shared_ptr<const NemotronMultilingualModelSet> models) const;
  static bool prefersLogits(const NemotronMultilingualModelSet& models, bool biasActive);
  // The boosted choice over one step's logits, reporting a flip when asked:
  // scores of ids below `count` come from `dense` when given, else `read`.
  std::int64_t pickToken(std::optional<NemotronVocabularyBias>& bias, const NemotronMultilingualModelSet& models,
                         std::int64_t argmax, std::int64_t count, const float* dense,
                         const std::function<float(std::int64_t)>& read) const;
  struct ChunkDecode;
  struct DecodeStep;
  struct NextChunkEncoding;

  // processChunk under the operation lock the caller holds.
  void runChunk(std::span<const float> samples, const std::optional<std::vector<float>>& nextChunkSamples);
  // One whole chunk from the buffer: the pipeline, then `consumed` (the
  // chunk leaves the buffer once committed), then the rescue's tracking.
  void processBufferedChunk(const std::vector<float>& chunk, const std::optional<std::vector<float>>& lookAhead,
                            const std::function<void()>& consumed);
  bool rescueTrackingOn() const;
  // Follows the rescue windows of a decoded chunk, closing spans after two
  // quiet windows. Throws what a re-decode it starts throws.
  void updateRescueSpans(std::span<const float> chunk, std::int64_t chunkStartFrame);
  void closeSpanAndMaybeRescue();
  // Decodes a span again from fresh state and splices lexical tokens in;
  // the stream state is put back afterwards, also on failure.
  void rescueDecode(const std::vector<float>& span, std::int64_t spanStartFrame, std::int64_t spanEndFrame);
  void processWholeChunks();
  void requireReadyToFinish() const;
  // Frames 0 … T−1 one decode step at a time.
  void decodeFrames(ChunkDecode& decode) const;
  // Windows of K frames scored at once against one decoder output.
  void runSpeculativeBlankDecodeV2(ChunkDecode& decode) const;
  // Drains frame `frame` after a window's hit, at most 9 more tokens.
  void drainFrame(ChunkDecode& decode, std::int64_t frame) const;
  DecodeStep runDecodeStep(ChunkDecode& decode, const platform::ml::MultiArray& encoderStep,
                           const std::optional<platform::ml::MultiArray>& projectedStep, bool drain) const;
  void emitToken(ChunkDecode& decode, std::int64_t token, std::int64_t frameInChunk, platform::ml::MultiArray h,
                 platform::ml::MultiArray c) const;
  // The token a step's logits pick, with the chunk's copy of the bias.
  std::int64_t selectToken(ChunkDecode& decode, const platform::ml::MultiArray& logits) const;
  bool speculativeDecodingAllowed() const;
  // Encodes the next chunk on the given caches; nothing when the stage is
  // switched off, the next chunk is silent or an encoder output is missing.
  static std::optional<NextChunkEncoding> encodeNextChunk(const NemotronMultilingualModelSet& models,
                                                          const NemotronMelExtractor& extractor,
                                                          const NemotronMultilingualStreamState& stream,
                                                          std::int32_t promptId, const std::vector<float>& samples,
                                                          float rmsThreshold);

  // A copy of `field` taken under the state lock.
  template <typename Value>
  Value locked(const Value& field) const;
  void resetLocked();
  void seedLocked();
  void seedOrLog();

  const AppLogger logger_{"NemotronMultilingualStreaming"};
  const platform::Environment& environment_;
  const NemotronMultilingualEnergyGate energyGate_;
  const bool biasLogEnabled_;
  const NemotronBlankRescueSettings rescueSettings_;

  std::mutex operationMutex_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration mlConfiguration_;
  NemotronMultilingualStreamingConfig config_;
  std::shared_ptr<const NemotronMultilingualModelSet> models_;
  std::shared_ptr<Workspace> workspace_;
  std::optional<NemotronMultilingualStreamState> stream_;

  bool appendTerminalPunctuation_ = false;
  const AudioConverter audioConverter_;
  std::vector<float> audioBuffer_;
  std::size_t audioBufferOffset_ = 0;
  std::int64_t vadConsecutiveLowChunks_ = 0;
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

  NemotronBlankRescueState rescue_;

  std::vector<CustomVocabularyTerm> vocabularyTerms_;
  std::optional<NemotronVocabularyBias> vocabularyBias_;
};

}  // namespace tessaro
