/*
 * Diarizes a complete recording with the offline Sortformer model. The constructor validates the
 * configuration and fixes the mel front end; models arrive through one of the initialize
 * overloads. processComplete takes the lock, resamples if needed and hands over to
 * processUnlocked. processUnlocked slides overlapping windows over the mel frames and feeds each
 * to the models. It remaps each window's slots onto the global slots using the overlap, then
 * averages frames into a frame-major buffer that becomes the timeline.
 */
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerDiarizer.h"

#include "TessaroAudio/Diarizer/Sortformer/Offline/SortformerSpeakerStitcher.h"
#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "TessaroAudio/Shared/AudioConverter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaro {

namespace {

DiarizerTimelineConfig defaultTimelineConfig(const OfflineSortformerConfig& config) {
  return DiarizerTimelineConfig::defaultConfig(config.numSpeakers, config.frameDurationSeconds());
}

}  // namespace

OfflineSortformerDiarizer::OfflineSortformerDiarizer(const OfflineSortformerConfig& config,
                                                     std::optional<DiarizerTimelineConfig> timelineConfig)
    : config_((config.validate(), config)),
      timelineConfig_(timelineConfig ? *timelineConfig : defaultTimelineConfig(config)),
      melSpectrogram_(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f, AudioMelSpectrogram::LogFloorMode::additive,
                      false) {}

bool OfflineSortformerDiarizer::isAvailable() const {
  std::lock_guard guard(lock_);
  return models_.has_value();
}

void OfflineSortformerDiarizer::initialize(const std::filesystem::path& modelPath,
                                           platform::ml::ComputeUnits computeUnits) {
  initialize(OfflineSortformerModels::load(config_, modelPath, computeUnits));
}

void OfflineSortformerDiarizer::initializeFromHuggingFace(platform::ml::ComputeUnits computeUnits,
                                                          const DownloadProgressHandler& progressHandler) {
  initialize(OfflineSortformerModels::loadFromHuggingFace(config_, std::nullopt, computeUnits, progressHandler));
}

void OfflineSortformerDiarizer::initialize(const OfflineSortformerModels& models) {
  const OfflineSortformerConfig& theirs = models.config;
  // Checked before locking. Only the window geometry is compared, so a model set with another
  // precision or overlap is accepted.
  if (theirs.windowOutputFrames != config_.windowOutputFrames ||
      theirs.subsamplingFactor != config_.subsamplingFactor || theirs.melFeatures != config_.melFeatures)
    throw SortformerError::configurationError("the model set's window differs from the diarizer's");
  std::lock_guard guard(lock_);
  models_ = models;
}

std::unique_ptr<DiarizerTimeline> OfflineSortformerDiarizer::processComplete(const std::filesystem::path& audioFile) {
  // Decoding and resampling happen before the span overload takes the lock, so a long file read
  // does not block other callers.
  const AudioConverter converter(static_cast<double>(config_.sampleRate));
  const std::vector<float> samples = converter.resampleAudioFile(audioFile);
  return processComplete(samples);
}

std::unique_ptr<DiarizerTimeline> OfflineSortformerDiarizer::processComplete(std::span<const float> samples,
                                                                             std::optional<double> sourceSampleRate) {
  std::lock_guard guard(lock_);
  if (!models_) throw SortformerError::notInitialized();
  // Resampling is skipped when no rate is given, the rate already matches, or there is nothing to
  // convert.
  if (!sourceSampleRate || *sourceSampleRate == static_cast<double>(config_.sampleRate) || samples.empty())
    return processUnlocked(samples);
  const AudioConverter converter(static_cast<double>(config_.sampleRate));
  const std::vector<float> resampled = converter.resample(std::vector<float>(samples.begin(), samples.end()),
                                                          *sourceSampleRate);
  return processUnlocked(resampled);
}

std::unique_ptr<DiarizerTimeline> OfflineSortformerDiarizer::processUnlocked(std::span<const float> samples) {
  // Empty input or no mel frames gives an empty timeline rather than a model call.
  if (samples.empty()) return std::make_unique<DiarizerTimeline>(timelineConfig_);
  const auto mel = melSpectrogram_.computeFlatTransposed(samples, 0.0f, AudioMelSpectrogram::PaddingMode::center);
  const int64_t totalMel = mel.melLength;
  if (totalMel < 1) return std::make_unique<DiarizerTimeline>(timelineConfig_);

  const int64_t n = config_.numSpeakers;
  const int64_t w = config_.windowOutputFrames;
  const int64_t s = config_.subsamplingFactor;
  const int64_t bands = config_.melFeatures;
  const int64_t windowMel = w * s;
  // Clamping the overlap to [0, w − 1] keeps hop at least s, so the loop always advances. With w
  // 384 and overlap 100, hop = 284 × 8 = 2272 mel frames.
  const int64_t overlap = std::max<int64_t>(0, std::min<int64_t>(w - 1, config_.overlapOutputFrames));
  const int64_t hop = (w - overlap) * s;
  // Rounds up, so a trailing partial group still gets a frame: 5000 mel frames at s 8 give 625.
  const int64_t totalFrames = (totalMel + s - 1) / s;

  std::vector<float> global(static_cast<std::size_t>(totalFrames * n), 0.0f);
  std::vector<bool> filled(static_cast<std::size_t>(totalFrames), false);
  const std::span<const float> melValues(mel.mel);

  int64_t windows = 0;
  // With totalMel 5000: window 0 covers mel frames 0–3071. Window 1 starts at 2272 with 2728
  // frames left, writes frames 284–624 and ends the loop.
  for (int64_t start = 0; start < totalMel; start += hop) {
    const int64_t remaining = totalMel - start;
    const int64_t valid = std::min(remaining, windowMel);
    const std::vector<float> preds =
        models_->runOffline(melValues.subspan(static_cast<std::size_t>(start * bands),
                                              static_cast<std::size_t>(valid * bands)),
                            valid);
    const int64_t outFrames = std::min((valid + s - 1) / s, w);
    // start is a multiple of hop, itself a multiple of s, so the division is exact.
    const int64_t offset = start / s;
    const int64_t written = std::min(outFrames, totalFrames - offset);
    // The model must answer every slot of every frame this window writes.
    const int64_t needed = std::max<int64_t>(written, 0) * n;
    if (static_cast<int64_t>(preds.size()) < needed)
      throw SortformerError::inferenceFailed("speaker_preds holds " + std::to_string(preds.size()) +
                                             " values, the window needs " + std::to_string(needed));

    // The first window keeps the identity, since there is nothing yet to align against.
    std::vector<int64_t> map(static_cast<std::size_t>(n));
    for (int64_t slot = 0; slot < n; ++slot) map[static_cast<std::size_t>(slot)] = slot;
    if (windows > 0 && overlap > 0) {
      // The shared span is the overlap, cut by the frames left in the recording and by this
      // window's output. The previous window has written all of those frames.
      const int64_t shared = std::min({totalFrames - offset, outFrames, overlap});
      if (shared > 0)
        map = SortformerSpeakerStitcher::alignment(
            std::span<const float>(global).subspan(static_cast<std::size_t>(offset * n),
                                                   static_cast<std::size_t>(shared * n)),
            preds, shared, n);
    }

    for (int64_t i = 0; i < written; ++i) {
      const auto frame = static_cast<std::size_t>(offset + i);
      for (int64_t slot = 0; slot < n; ++slot) {
        // map translates the window's slot into the global slot it was aligned to.
        float& target = global[frame * static_cast<std::size_t>(n) + static_cast<std::size_t>(map[slot])];
        const float value = preds[static_cast<std::size_t>(i * n + slot)];
        // A frame already written gets the mean of old and new values. When windows overlap by
        // more than half, a frame seen a third time weights the newest window by one half.
        target = filled[frame] ? (target + value) * 0.5f : value;
      }
      filled[frame] = true;
    }
    ++windows;
    // A window that reaches the end of the mel frames is the last one.
    if (remaining < windowMel) break;
  }

  logger_.info("Offline diarization: " + std::to_string(windows) + " window(s), " + std::to_string(totalFrames) +
               " frames");
  return std::make_unique<DiarizerTimeline>(std::move(global), timelineConfig_, true);
}

}  // namespace tessaro
