#pragma once
// Diarizes a whole recording with the Sortformer model: overlapping windows
// of windowMelFrames mel frames, each window's slots aligned with the slots
// already written on the overlap, overlapping frames averaged, and the
// result returned as a complete timeline.
//
// Thread-safe: one lock serialises installing models, isAvailable() and whole
// processComplete runs, so the mel front end's scratch buffers and the
// model's input arrays serve one run at a time.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerConfig.h"
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerModels.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tessaro {

class OfflineSortformerDiarizer {
public:
  // Without `timelineConfig`: config.numSpeakers slots of config's frame
  // duration, thresholds 0.5, no pads or minimum lengths, sigmoid activity,
  // segments stored. Throws SortformerError::configurationError for a
  // configuration validate() refuses.
  explicit OfflineSortformerDiarizer(const OfflineSortformerConfig& config = OfflineSortformerConfig::offlineV2_1(),
                                     std::optional<DiarizerTimelineConfig> timelineConfig = std::nullopt);

  const OfflineSortformerConfig& config() const { return config_; }
  const DiarizerTimelineConfig& timelineConfig() const { return timelineConfig_; }
  bool isAvailable() const;

  void initialize(const std::filesystem::path& modelPath,
                  platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all);
  void initializeFromHuggingFace(platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
                                 const DownloadProgressHandler& progressHandler = {});
  // Installs `models`, replacing any set installed before. Throws
  // SortformerError::configurationError when the set was made for other
  // window settings than this diarizer's.
  void initialize(const OfflineSortformerModels& models);

  // A new complete timeline of `samples` (at `sourceSampleRate`, or at
  // config.sampleRate when absent). Throws SortformerError::notInitialized
  // without models, SortformerError::inferenceFailed when the model answers
  // fewer values than a window needs; resampling and runtime errors pass through.
  std::unique_ptr<DiarizerTimeline> processComplete(std::span<const float> samples,
                                                    std::optional<double> sourceSampleRate = std::nullopt);
  // The file read and converted to config.sampleRate (before the lock is taken).
  std::unique_ptr<DiarizerTimeline> processComplete(const std::filesystem::path& audioFile);

private:
  std::unique_ptr<DiarizerTimeline> processUnlocked(std::span<const float> samples);

  AppLogger logger_{"OfflineSortformerDiarizer"};
  OfflineSortformerConfig config_;
  DiarizerTimelineConfig timelineConfig_;
  AudioMelSpectrogram melSpectrogram_;
  mutable std::mutex lock_;
  std::optional<OfflineSortformerModels> models_;
};

}  // namespace tessaro
