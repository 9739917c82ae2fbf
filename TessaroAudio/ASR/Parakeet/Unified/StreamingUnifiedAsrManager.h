#pragma once
// Live recognition with the Parakeet Unified transducer. Audio of any format
// is converted to 16 kHz mono and kept in a sliding buffer; the windower cuts
// overlapping windows (left context, new chunk, look-ahead), each window is
// turned into mel features and encoded once, and only its new frames are
// decoded by a decoder whose state carries over from window to window: the
// left context is already decoded and the look-ahead is decoded by a later
// window. Tokens keep their 80 ms frame times, counted from the last reset.
//
// With a custom vocabulary the transcript grows per finished segment of
// about 15 s instead of token by token: the segment is cut at its last word
// start and rescored against the vocabulary over its own audio.
//
// An actor (see StreamingAsrManager.h): long operations are serialised by an
// operation lock and block the caller; appendAudio, getters and setters take
// only the short state lock, never held across an encoder prediction, a
// rescoring or a callback, so audio may be appended while a window is
// encoded. The partial callback runs on the thread of the long operation.
//
// A window that fails is not retried: the windower has already moved past it
// and the frames it was decoding stay undecoded, so nothing is ever decoded
// twice. A load installs a whole model set or nothing.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedEncoderPrecision.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedModelSet.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedStreamingWindower.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedVocabularyBooster.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/ModelConfiguration.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class StreamingUnifiedAsrManager final : public StreamingAsrManager {
public:
  // Without a configuration: CPU and neural engine, low-precision accumulation allowed.
  explicit StreamingUnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
                                      UnifiedConfig config = {},
                                      UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~StreamingUnifiedAsrManager() override;

  const UnifiedConfig& config() const { return config_; }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  // The configuration the next load uses for the encoder.
  platform::ml::ModelConfiguration mlConfiguration() const;
  void setMlConfiguration(platform::ml::ModelConfiguration configuration);
  // The encoder file this recognizer loads, by precision and window shape.
  std::string encoderFile() const;

  // Loads the model folder `folder` whole; a failure keeps the set loaded
  // before (or none). Audio, text and the windower stay.
  void loadModels(const std::filesystem::path& folder);
  // Downloads what is missing into baseFolder/"parakeet-unified-en-0.6b"
  // (default base: the application-support models folder) and loads it with
  // the hub's recovery. A given configuration takes effect with the set it loaded.
  void loadModels(const std::optional<std::filesystem::path>& baseFolder,
                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                  const DownloadProgressHandler& progressHandler,
                  const platform::CancellationToken& cancellation = {});

  // Builds a booster for `vocabulary` (failures passed on, nothing changed)
  // and installs it as configureVocabularyBooster does.
  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   const std::optional<VocabularyRescorer::Config>& config = std::nullopt,
                                   const platform::Folders& folders = platform::XdgFolders::shared());
  // Installs `booster` (replacing an earlier one): the vocabulary audio
  // starts with the next appended buffer and the text so far is committed.
  void configureVocabularyBooster(std::shared_ptr<const UnifiedVocabularyBooster> booster);

  // "Parakeet Unified 0.6B (<latency>ms)".
  std::string displayName() const override;
  void loadModels() override;
  // Throws AudioConverterError when the buffer cannot be converted; nothing is appended then.
  void appendAudio(const AudioPCMBuffer& buffer) override;
  // Appends samples already at 16 kHz mono.
  void appendSamples(std::span<const float> samples);
  // Every window the buffered audio completes; then a vocabulary segment when one is due.
  void processBufferedAudio() override;
  // The remaining windows, the last without look-ahead, and the pending
  // vocabulary segment; returns the transcript. Nothing is cleared: a second
  // call returns the same text until reset().
  std::string finish() override;
  void reset() override;
  void cleanup() noexcept override;
  void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
  std::string getPartialTranscript() const override;
  // The timings of tokens not taken yet, then none until new tokens arrive.
  std::vector<TokenTiming> consumeTokenTimings();
  std::vector<WordTiming> consumeWordTimings();

  std::vector<std::int64_t> accumulatedTokenIds() const;
  std::int64_t processedChunks() const;
  // Global index of the first retained sample and the retained count.
  std::int64_t samplesGlobalStart() const;
  std::size_t retainedSampleCount() const;
  UnifiedStreamingWindower windower() const;
  std::size_t vocabAudioCount() const;
  std::int64_t vocabAudioGlobalStart() const;

  // The number of leading timings that form a finished segment, or none.
  static std::optional<std::size_t> vocabSegmentCut(const std::vector<TokenTiming>& timings, bool force);
  // The timings that start at or after `segmentStartSeconds`, moved to start there.
  static std::vector<TokenTiming> segmentLocalTimings(const std::vector<TokenTiming>& timings,
                                                      double segmentStartSeconds);

  static constexpr double vocabSegmentSeconds = 15.0;
  static constexpr double vocabPreRollSeconds = 1.0;

private:
  std::shared_ptr<const UnifiedModelSet> requireModels() const;
  void install(UnifiedModelSet::Loaded loaded);
  UnifiedModelSet::Loaded loadSet(const std::filesystem::path& folder,
                                  const platform::ml::ModelConfiguration& configuration) const;
  void processWindows(bool isFinal);
  void processWindow(const UnifiedStreamingWindower::Plan& plan, const UnifiedModelSet& models);
  void trimSamplesLocked();
  std::string currentTranscriptLocked() const;
  void resetLocked();
  // Vocabulary segments: under the operation lock, never throws.
  void maybeRescoreSegment(bool force);
  void dropVocabAudioLocked(std::int64_t count);

  const AppLogger logger_{"UnifiedStreaming"};
  const AudioConverter audioConverter_;
  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;

  // Held for the whole of every long operation; the decoder and the mel
  // front end are used only under it.
  std::mutex operationMutex_;
  std::unique_ptr<UnifiedRnntDecoder> rnntDecoder_;
  // One window of audio, reused from window to window.
  std::vector<float> windowBuffer_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration configuration_;
  std::shared_ptr<const UnifiedModelSet> models_;
  std::vector<float> samples_;
  std::int64_t samplesGlobalStart_ = 0;
  UnifiedStreamingWindower windower_;
  std::vector<std::int64_t> accumulatedTokenIds_;
  std::string transcriptCache_;
  std::vector<TokenTiming> pendingTokenTimings_;
  PartialTranscriptCallback partialCallback_;
  std::int64_t processedChunks_ = 0;
  std::shared_ptr<const UnifiedVocabularyBooster> vocabularyBoosting_;
  std::string rescoredTranscript_;
  std::vector<TokenTiming> vocabTimings_;
  std::vector<float> vocabAudio_;
  std::int64_t vocabAudioGlobalStart_ = 0;
};

}  // namespace tessaro
