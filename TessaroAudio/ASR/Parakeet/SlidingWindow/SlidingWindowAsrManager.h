#pragma once
// Recognizes a continuous 16 kHz audio stream in overlapping windows with the
// batch transducer recognizer, separating confirmed from still-changing text.
//
// Calling order: construct; loadModels(); optionally configure vocabulary
// boosting; read transcriptionUpdates() and listen; startStreaming(); feed
// streamAudio() for every buffer; finish(); then cleanup() (or cancel() to
// abandon the stream). One manager serves one stream: its input is made once.
//
// Thread safety: every member may be called from any thread. The state sits
// behind one mutex that is never held while a window is recognized or
// rescored. One recognizer worker thread reads the input stream; streamAudio()
// only queues the buffer and never waits. finish() blocks its caller until the
// worker ends (call it from a worker thread, never the main loop). Destroying
// the manager cancels the stream and joins its worker.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/VocabularyBoostingSession.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowAsrError.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/SlidingWindowTranscriptionUpdate.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioConverter.h"
#include "TessaroAudio/Shared/AudioPCMBuffer.h"
#include "TessaroAudio/Shared/AudioSource.h"
#include "TessaroAudio/Shared/Download/DownloadProgress.h"
#include "TessaroAudio/Shared/ValueStream.h"
#include "platform/core/Cancellation.h"
#include "platform/folders/Folders.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessaro {

class SlidingWindowAsrManager {
public:
  using UpdateStream = ValueStream<SlidingWindowTranscriptionUpdate>;

  explicit SlidingWindowAsrManager(SlidingWindowAsrConfig config = SlidingWindowAsrConfig::defaultConfig());
  ~SlidingWindowAsrManager();
  SlidingWindowAsrManager(const SlidingWindowAsrManager&) = delete;
  SlidingWindowAsrManager& operator=(const SlidingWindowAsrManager&) = delete;

  // The latest window text not yet part of the confirmed text.
  std::string volatileTranscript() const;
  // Confirmed window texts joined by single spaces.
  std::string confirmedTranscript() const;
  // The source of the current or last stream; microphone before any.
  AudioSource source() const;
  const SlidingWindowAsrConfig& config() const { return config_; }

  // Builds a boosting session (blocking) and rescores every later confirmed
  // window with it. Its errors are thrown and the earlier session stays.
  void configureVocabularyBoosting(CustomVocabularyContext vocabulary, const CtcModels& ctcModels,
                                   std::optional<VocabularyRescorer::Config> config = std::nullopt,
                                   const platform::Folders& folders = platform::XdgFolders::shared());

  // Downloads the v3 int8 model set into `directory` (or the default folder)
  // when missing, loads it and installs it. Throws the download and load errors.
  void loadModels(const std::optional<std::filesystem::path>& directory,
                  const DownloadProgressHandler& progressHandler = {});
  // Installs an already loaded set on a new batch recognizer.
  void loadModels(const AsrModels& models);

  // Throws invalidConfiguration, ASRError.notInitialized without a recognizer,
  // and streamAlreadyExists while a worker still reads the input.
  void startStreaming(AudioSource source);
  // Queues the buffer for the worker; dropped once the input has finished.
  void streamAudio(AudioPCMBuffer buffer);
  // A new update stream; the stream handed out before is ended.
  UpdateStream transcriptionUpdates();

  // Ends the input, waits for the worker to recognize what was queued and
  // returns the final transcript. Throws the last window error when every
  // window failed.
  std::string finish();
  // Clears the recognition state; the input, worker, updates, models and
  // boosting stay.
  void reset();
  // Ends the input, cancels the worker and ends the update stream; does not wait.
  void cancel();
  // cancel(), then releases the recognizer.
  void cleanup();
  // Blocks until the worker (if any) has ended.
  void waitUntilStopped();

  // Window frame indices to stream frames: each plus windowStartSample / 1280.
  static std::vector<int64_t> applyGlobalFrameOffset(std::vector<int64_t> frames, int64_t windowStartSample);

  int64_t processedChunks() const;
  int64_t failedWindowCount() const;

  // Category "SlidingWindowASR".
  static const AppLogger& logger();

private:
  using InputEnds = std::pair<ValueStream<AudioPCMBuffer>, ValueContinuation<AudioPCMBuffer>>;
  SlidingWindowAsrManager(SlidingWindowAsrConfig config, InputEnds input);

  void recognize(ValueStream<AudioPCMBuffer> input, platform::CancellationToken cancellation);
  std::vector<float> samplesOf(const AudioPCMBuffer& buffer) const;
  void appendSamplesAndProcess(std::span<const float> samples, const platform::CancellationToken& cancellation);
  void flushRemaining(const platform::CancellationToken& cancellation);
  // Drops the samples before the next window's left context. Needs mutex_.
  void discardConsumedSamples();
  void processWindow(std::vector<float> window, int64_t windowStartSample, bool isLastChunk,
                     const platform::CancellationToken& cancellation);
  // Needs mutex_.
  void updateTranscriptionState(const ASRResult& result, bool shouldConfirm);
  void attemptErrorRecovery(const std::exception& error);
  void resetDecoderForRecovery();
  // Seconds of audio received so far. Needs mutex_.
  double receivedSeconds() const;

  const SlidingWindowAsrConfig config_;
  const int64_t chunkSamples_;
  const int64_t leftSamples_;
  const int64_t rightSamples_;
  AudioConverter audioConverter_;
  ValueStream<AudioPCMBuffer> inputSequence_;
  ValueContinuation<AudioPCMBuffer> inputBuilder_;

  mutable std::mutex mutex_;
  std::optional<ValueContinuation<SlidingWindowTranscriptionUpdate>> updateContinuation_;
  std::shared_ptr<AsrManager> asrManager_;
  std::shared_ptr<platform::CancellationSource> recognizerCancellation_;
  bool recognizerReading_ = false;
  AudioSource audioSource_ = AudioSource::microphone;
  std::optional<TdtDecoderState> decoderState_;
  std::vector<int64_t> accumulatedTokens_;
  std::vector<int64_t> accumulatedTokenTimestamps_;
  std::vector<float> sampleBuffer_;
  int64_t bufferStartIndex_ = 0;
  int64_t nextWindowCenterStart_ = 0;
  std::string volatileTranscript_;
  std::string confirmedTranscript_;
  // Every successful window's final text, in order: the transcript of a
  // boosted stream, so that no window's words are lost to a later volatile one.
  std::vector<std::string> windowTexts_;
  int64_t processedChunks_ = 0;
  int64_t failedWindowCount_ = 0;
  std::optional<SlidingWindowAsrError> lastWindowError_;
  std::shared_ptr<const VocabularyBoostingSession> vocabularyBoosting_;

  std::mutex workerMutex_;  // guards recognizerThread_; taken before mutex_, never inside it
  std::thread recognizerThread_;
};

}  // namespace tessaro
