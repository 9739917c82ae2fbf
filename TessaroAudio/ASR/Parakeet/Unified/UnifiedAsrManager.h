#pragma once
// Whole-clip recognition with the Parakeet Unified transducer: the clip is
// cut into windows of the most whole frames that fit in 15 s, overlapping by
// 2 s; each window is encoded and decoded on its own from a fresh decoder
// state, and the windows' tokens are merged at the seams by the long-audio
// chunker's merge. A custom vocabulary may rescore the finished transcript.
//
// It also serves as a streaming recognizer: it buffers what it is given and
// transcribes it all in finish(); processBufferedAudio() does nothing.
//
// An actor (see StreamingAsrManager.h): transcriptions and loads are
// serialised by an operation lock; appendAudio, getters and setters take only
// the short state lock. A failure in any window fails the whole
// transcription. A load installs a whole model set or nothing.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedBatchLayout.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedConfig.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedEncoderPrecision.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedModelSet.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedVocabularyBooster.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/ModelConfiguration.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro {

class UnifiedAsrManager final : public StreamingAsrManager {
public:
  struct TranscriptionWithTimings {
    std::string text;
    std::vector<TokenTiming> tokenTimings;  // of the decoded tokens, also when rescoring changed words
    bool operator==(const TranscriptionWithTimings&) const = default;
  };

  // Without a configuration: CPU and neural engine, low-precision accumulation allowed.
  explicit UnifiedAsrManager(std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
                             UnifiedConfig config = {},
                             UnifiedEncoderPrecision encoderPrecision = UnifiedEncoderPrecision::int8);
  ~UnifiedAsrManager() override;

  const UnifiedConfig& config() const { return config_; }
  const UnifiedBatchLayout& layout() const { return layout_; }
  UnifiedEncoderPrecision encoderPrecision() const { return encoderPrecision_; }
  platform::ml::ModelConfiguration mlConfiguration() const;
  void setMlConfiguration(platform::ml::ModelConfiguration configuration);
  // "parakeet_unified_encoder_int8.mlmodelc" or "parakeet_unified_encoder.mlmodelc".
  std::string encoderFile() const;
  // The encoder's input: 15 s of samples, the window's audio first.
  std::int64_t encoderInputSamples() const;

  // As the streaming recognizer's loads, with the offline encoder and the
  // hub variants "offline" (int8) and "offline-fp16".
  void loadModels(const std::filesystem::path& folder);
  void loadModels(const std::optional<std::filesystem::path>& baseFolder,
                  const std::optional<platform::ml::ModelConfiguration>& configuration,
                  const DownloadProgressHandler& progressHandler,
                  const platform::CancellationToken& cancellation = {});

  void configureVocabularyBoosting(const CustomVocabularyContext& vocabulary, const CtcModels& ctcModels,
                                   const std::optional<VocabularyRescorer::Config>& config = std::nullopt,
                                   const platform::Folders& folders = platform::XdgFolders::shared());
  void configureVocabularyBooster(std::shared_ptr<const UnifiedVocabularyBooster> booster);

  // 16 kHz mono samples → the transcript (rescored when a booster is set).
  std::string transcribe(std::span<const float> samples);
  std::string transcribe(const AudioPCMBuffer& buffer);
  TranscriptionWithTimings transcribeWithTimings(std::span<const float> samples);

  // Timings of merged tokens: ids without a piece skipped, overlapping ends
  // cut back to the next start, the last end clipped to `clipDuration`
  // (never below its own start).
  static std::vector<TokenTiming> tokenTimings(const ChunkTranscript& tokens, double secondsPerFrame,
                                               const std::unordered_map<std::int64_t, std::string>& vocabulary,
                                               std::optional<double> clipDuration);

  // "Parakeet Unified 0.6B (offline 15s batch)".
  std::string displayName() const override;
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) override;
  void appendSamples(std::span<const float> samples);
  // Does nothing: the text comes from finish().
  void processBufferedAudio() override;
  // Transcribes everything buffered; on success empties the buffer, keeps and
  // returns the text and hands it to the callback. On failure the audio stays.
  std::string finish() override;
  void reset() override;
  void cleanup() noexcept override;
  void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
  // The text of the last finish() (empty before one).
  std::string getPartialTranscript() const override;

  std::size_t bufferedSampleCount() const;

private:
  struct Decoded {
    ChunkTranscript tokens;
    std::shared_ptr<const UnifiedModelSet> models;
  };

  std::shared_ptr<const UnifiedModelSet> requireModels() const;
  UnifiedModelSet::Loaded loadSet(const std::filesystem::path& folder,
                                  const platform::ml::ModelConfiguration& configuration) const;
  void install(UnifiedModelSet::Loaded loaded);
  // Under the operation lock.
  Decoded decodedTokens(std::span<const float> samples);
  ChunkTranscript transcribeWindow(const UnifiedModelSet& models, std::span<const float> samples,
                                   std::int64_t chunkStart, std::int64_t chunkEnd);
  TranscriptionWithTimings transcribeLocked(std::span<const float> samples, bool withTimings);
  void resetLocked();

  const AppLogger logger_{"UnifiedOffline"};
  const AudioConverter audioConverter_;
  const UnifiedConfig config_;
  const UnifiedEncoderPrecision encoderPrecision_;
  const UnifiedBatchLayout layout_;

  std::mutex operationMutex_;
  std::unique_ptr<UnifiedRnntDecoder> rnntDecoder_;

  mutable std::mutex stateMutex_;
  platform::ml::ModelConfiguration configuration_;
  std::shared_ptr<const UnifiedModelSet> models_;
  std::vector<float> bufferedSamples_;
  std::string lastTranscript_;
  PartialTranscriptCallback partialCallback_;
  std::shared_ptr<const UnifiedVocabularyBooster> vocabularyBoosting_;
};

}  // namespace tessaro
