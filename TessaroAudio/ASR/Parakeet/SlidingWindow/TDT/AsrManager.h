#pragma once
// The batch Parakeet transducer recognizer: holds one loaded model set and
// turns 16 kHz mono float audio (or a PCM buffer, or an audio file) into an
// ASRResult, reporting the progress of long transcriptions on a stream.
//
// Thread safety: every member may be called from any thread. The installed
// models, the vocabulary and the model set sit behind one mutex; an operation
// takes a snapshot of them under the lock and runs its predictions outside
// it, so concurrent transcriptions on one manager share the models but never
// wait on each other's predictions. The decoder state belongs to the caller:
// each concurrent transcription passes its own. Parallel decoding of long
// audio uses clones (makeWorkerClone()), one per worker.
//
// Transcriptions block the calling thread (call them from a worker thread,
// never the main loop) and stop before the next prediction once
// `cancellation` fires, with platform::CancellationError.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrTokenProcessing.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtHypothesis.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "TessaroAudio/Shared/Language.h"
#include "TessaroAudio/Shared/ProgressEmitter.h"
#include "TessaroAudio/Shared/ProgressStream.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/Model.h"
#include "platform/ml/ModelConfiguration.h"
#include "platform/ml/MultiArray.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

// Where one inference pass sits in the recording and how it is decoded;
// everything but the window and the decoder state.
struct AsrPassOptions {
  // The "audio_length" handed to the preprocessor; absent: the window's count.
  std::optional<int64_t> originalLength;
  // Encoder frames holding real audio; absent: ceil((originalLength or the
  // window's count) / 1280).
  std::optional<int64_t> actualAudioFrames;
  // Leading frames that are left context and are not decoded.
  int64_t contextFrameAdjustment = 0;
  // The window reaches the end of the audio: flush the final frames and leave
  // no pending advance in the decoder state.
  bool isLastChunk = false;
  // Whole-recording frame index of the window's frame 0, added to every token's frame.
  int64_t globalFrameOffset = 0;
  // Script hint; honoured for v3 sets only.
  std::optional<Language> language;
  // Tokens whose whole-recording frame lies below this are decoded, not emitted.
  std::optional<int64_t> emitTokensAfterGlobalFrame;
  // Start decoding at this window frame instead of the computed one.
  std::optional<int64_t> initialTimeIndexOverride;
};

// The result of one inference pass.
struct AsrInferenceResult {
  TdtHypothesis hypothesis;
  int64_t encoderSequenceLength = 0;  // element 0 of the encoder's "encoder_length"
};

class AsrManager {
public:
  // One model window: 15 s at 16 kHz. Every pass receives exactly this many
  // samples, zero-padded at the end.
  static constexpr int64_t modelWindowSamples = 240000;
  // One encoder frame: 80 ms at 16 kHz.
  static constexpr int64_t samplesPerEncoderFrame = 1280;

  // Warms the shared array cache with the shapes of a pass's inputs and opens
  // a progress session (its stream has received 0.0) before returning. With
  // `models` the set is installed as by loadModels(), without its log lines.
  explicit AsrManager(ASRConfig config = ASRConfig::defaultConfig(), std::optional<AsrModels> models = std::nullopt);
  AsrManager(const AsrManager&) = delete;
  AsrManager& operator=(const AsrManager&) = delete;

  // Installs an already loaded set, replacing any earlier one. Never fails.
  void loadModels(const AsrModels& models);
  // The same as loadModels(): the call that ASRError.notInitialized asks for.
  void initialize(const AsrModels& models);

  // A new manager over the same config and the same loaded models (shared,
  // not reloaded) with its own converter, progress emitter and options; null
  // when no model set is installed.
  std::shared_ptr<AsrManager> makeWorkerClone() const;

  // Removes the installed models (vocabulary and options stay) and empties
  // the shared array cache; isAvailable() becomes false until the next
  // loadModels().
  void cleanup();
  // Empties the shared array cache; touches nothing else.
  void reset();

  // True when a decoder and a joint are installed and the front end is
  // complete: a preprocessor and, unless the set's encoder is fused, an encoder.
  bool isAvailable() const;
  // Layers of the installed set's decoder state: 1 for tdtCtc110m, else 2
  // (also with no set).
  int64_t decoderLayerCount() const;
  std::optional<AsrModelVersion> modelVersion() const;
  // The installed set; nullopt when none is.
  std::optional<AsrModels> asrModels() const;
  // The installed set's vocabulary (the last one installed, also after
  // cleanup()); empty before any set was installed. Never null.
  std::shared_ptr<const TokenVocabulary> vocabulary() const;

  const ASRConfig& config() const { return config_; }
  const AppLogger& logger() const { return logger_; }
  int64_t parallelChunkConcurrency() const { return config_.parallelChunkConcurrency(); }
  // The configured override when set; otherwise true unless a v3 set is installed.
  bool melChunkContext() const;
  bool dualDecodeArbitration() const { return config_.dualDecodeArbitration(); }
  bool seamGapRepair() const { return config_.seamGapRepair(); }
  double seamGapRepairMinGapSeconds() const { return config_.seamGapRepairMinGapSeconds(); }

  // The progress emitter of this manager's long transcriptions. Shared so that
  // a progress handler can hold it weakly.
  const std::shared_ptr<ProgressEmitter>& progressEmitter() const { return progressEmitter_; }
  // The open progress session's stream, or a new session's.
  ProgressStream transcriptionProgressStream();

  // Pieces of the ids in order (unknown ids and empty pieces skipped),
  // concatenated, "▁" as a space, spaces and tabs trimmed from both ends.
  std::string convertTokensToText(std::span<const int64_t> tokenIds) const;

  // The token helpers, with this manager's logger, vocabulary and settings.
  float calculateConfidence(int64_t tokenCount, bool isEmpty, std::span<const float> tokenConfidences) const;
  std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds, std::span<const int64_t> timestamps,
                                              std::span<const float> confidences,
                                              std::span<const int64_t> tokenDurations) const;
  AsrTokenProcessing::DeduplicatedTokens removeDuplicateTokenSequence(
      std::span<const int64_t> previous, std::span<const int64_t> current, int64_t maxOverlap,
      std::optional<std::span<const int64_t>> previousTimestamps,
      std::optional<std::span<const int64_t>> currentTimestamps, int64_t frameTolerance) const;

  // --- One inference pass ---

  // The preprocessor inputs: "audio_signal" [1, N] float32 (an array of the
  // shared array cache holding the N samples) and "audio_length" [1] int32
  // (`actualLength`, or N). Hand "audio_signal" back to the cache when done.
  platform::ml::DictionaryFeatureProvider preparePreprocessorInput(std::span<const float> audio,
                                                                   std::optional<int64_t> actualLength) const;

  // The samples padded with zeros up to the next multiple of 1280, and that
  // length, when `allowAlignment` is set and the multiple stays within one
  // model window; otherwise the samples unchanged and their count.
  static std::pair<std::vector<float>, int64_t> frameAlignedAudio(std::vector<float> samples, bool allowAlignment);

  // One pass: preprocessor, encoder (unless fused) and the version's decoder
  // over `window` (which callers pad to 240,000 samples), reading and
  // updating `decoderState`. The audio input array goes back to the shared
  // cache on every path. Throws ASRError.notInitialized without a complete
  // set, ASRError.processingFailed for missing encoder outputs or inputs,
  // platform::CancellationError before a prediction once cancelled, and the
  // runtime's and the decoder's errors unchanged.
  AsrInferenceResult executeMLInferenceWithTimings(std::span<const float> window, TdtDecoderState& decoderState,
                                                   const AsrPassOptions& options,
                                                   const platform::CancellationToken& cancellation = {});

  // The decoding step of a pass: the installed version's decoder over an
  // encoder output. Throws like executeMLInferenceWithTimings.
  TdtHypothesis tdtDecodeWithTimings(const platform::ml::MultiArray& encoderOutput, int64_t encoderSequenceLength,
                                     int64_t actualAudioFrames, TdtDecoderState& decoderState,
                                     const AsrPassOptions& options,
                                     const platform::CancellationToken& cancellation = {});

  // The one-pass transcription of at most 240,000 samples: frame alignment,
  // padding to one window, one pass marked as the last piece of the audio,
  // then text, token timings and confidence. `startTime` is when the
  // transcription began (processingTime counts from it). The availability
  // and length checks are the caller's. Throws std::invalid_argument for more
  // than one window of samples, else like executeMLInferenceWithTimings.
  ASRResult transcribeSinglePass(std::span<const float> samples, TdtDecoderState& decoderState,
                                 std::optional<Language> language, std::chrono::steady_clock::time_point startTime,
                                 const platform::CancellationToken& cancellation = {});

  // --- Transcription entry points ---
  // Each takes the caller's decoder state (updated in place by one-pass
  // transcriptions, untouched by chunked ones) and an optional language hint.
  // Throws ASRError (notInitialized, invalidAudioData, processingFailed), the
  // runtime's MLError, platform::CancellationError, and audio conversion and
  // file errors unchanged.

  // 16 kHz mono samples in -1…1. Above 240,000 samples the progress session
  // is opened first and finished (or failed with the error) afterwards;
  // shorter audio never touches the emitter.
  ASRResult transcribe(std::span<const float> samples, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancellation = {});
  // The buffer converted to 16 kHz mono first.
  ASRResult transcribe(const AudioPCMBuffer& buffer, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancellation = {});
  // With streaming enabled, a file whose converted length is estimated above
  // config().streamingThreshold() samples is transcribed disk-backed; any
  // other file is converted in memory.
  ASRResult transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                       std::optional<Language> language = std::nullopt,
                       const platform::CancellationToken& cancellation = {});

  // Routing between one pass and the chunk processor, and the disk-backed
  // path; defined with the chunk processor (AsrManagerRouting.cpp).
  ASRResult transcribeWithState(std::span<const float> samples, TdtDecoderState& decoderState,
                                std::optional<Language> language,
                                const platform::CancellationToken& cancellation = {});
  ASRResult transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                 std::optional<Language> language,
                                 const platform::CancellationToken& cancellation = {});

private:
  // What a transcription reads of the manager, taken under the lock.
  struct Installed {
    AsrModels::ModelPointer preprocessor;
    AsrModels::ModelPointer encoder;
    AsrModels::ModelPointer decoder;
    AsrModels::ModelPointer joint;
    std::optional<AsrModels> models;
    std::shared_ptr<const TokenVocabulary> vocabulary;
  };
  Installed snapshot() const;
  void install(const AsrModels& models);
  static platform::ml::DictionaryFeatureProvider prepareEncoderInput(
      const platform::ml::Model& encoder, const platform::ml::DictionaryFeatureProvider& preprocessorOutput,
      const platform::ml::DictionaryFeatureProvider& originalInput);
  TdtHypothesis decode(const Installed& installed, const platform::ml::MultiArray& encoderOutput,
                       int64_t encoderSequenceLength, int64_t actualAudioFrames, TdtDecoderState& decoderState,
                       const AsrPassOptions& options, const platform::CancellationToken& cancellation) const;

  AppLogger logger_;
  const ASRConfig config_;
  AudioConverter audioConverter_;
  std::shared_ptr<ProgressEmitter> progressEmitter_;
  platform::ml::PredictionOptions predictionOptions_;  // never changed: shared by concurrent predictions

  mutable std::mutex mutex_;
  Installed installed_;  // guarded by mutex_
};

}  // namespace tessaro
