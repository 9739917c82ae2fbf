/*
 * Collects per-frame and per-run figures from a segmentation pass and prints them as debug lines.
 * The caller feeds every decoded frame to addFrame and each batch of window timings to addTimes,
 * in any order. It then calls log once at the end. Every figure is a running sum, count or
 * extreme, so nothing is stored per frame. log reads these accumulators and also returns the
 * timing line so the caller can pass it on to the profiling output.
 */
#include "TessaroAudio/Diarizer/Offline/Segmentation/SegmentationStatistics.h"

#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <string>

namespace tessaro {

// Both per-class vectors get one zeroed slot per powerset class, so class indices run from 0 to
// powersetSize - 1.
SegmentationStatistics::SegmentationStatistics(std::size_t powersetSize)
    : classCounts_(powersetSize, 0), classProbabilitySums_(powersetSize, 0.0) {}

void SegmentationStatistics::addFrame(std::span<const float> probabilities, int64_t winningClass,
                                      int64_t decodedClass, bool isSpeech, float speechOnsetThreshold) {
  // A row longer than the powerset adds nothing past the last class, and a shorter row leaves the
  // remaining sums untouched.
  const std::size_t shared = std::min(probabilities.size(), classProbabilitySums_.size());
  for (std::size_t c = 0; c < shared; ++c) classProbabilitySums_[c] += probabilities[c];
  // A winning class outside the powerset range is not counted, so the histogram total can be below
  // the number of frames added.
  if (winningClass >= 0 && winningClass < static_cast<int64_t>(classCounts_.size())) ++classCounts_[winningClass];

  // Without any class score the frame is taken as certain non-speech.
  const float emptyClass = probabilities.empty() ? 1.0f : probabilities[0];
  if (isSpeech) {
    ++speechFrames_;
    // The confidence of a speech frame is the probability of the class it was decoded to, which
    // need not be the winning class.
    const float winning = probabilities[static_cast<std::size_t>(decodedClass)];
    // The minimum starts at 1 and the maximum at 0, so the first speech frame sets both.
    minWinning_ = std::min(minWinning_, winning);
    maxWinning_ = std::max(maxWinning_, winning);
    // The counts are cumulative. A winning value of 0.96 counts toward 0.5, 0.7, 0.8, 0.9 and
    // 0.95, but not toward 0.98 or above.
    for (std::size_t t = 0; t < winningThresholds.size(); ++t) {
      if (winning >= winningThresholds[t]) ++winningCounts_[t];
    }
    winningSum_ += winning;
    emptyClassSum_ += emptyClass;
  }
  // Speech probability is one minus the class-0 score. For example, a class-0 score of 0.3 gives
  // 0.7, which counts as mask speech under an onset of 0.5. This count covers every frame, not
  // only frames marked as speech.
  const float speechProbability = std::clamp(1.0f - emptyClass, 0.0f, 1.0f);
  if (speechProbability >= speechOnsetThreshold) ++maskSpeechFrames_;
}

// Repeated calls add up, so timings from several batches give one total and one per-window
// average.
void SegmentationStatistics::addTimes(double preparationMilliseconds, double predictionMilliseconds,
                                      int64_t windows) {
  preparationMilliseconds_ += preparationMilliseconds;
  predictionMilliseconds_ += predictionMilliseconds;
  windows_ += windows;
}

// Each block is printed only when its denominator is at least 1, so no division by zero happens.
std::string SegmentationStatistics::log(const AppLogger& logger, int64_t numChunks, int64_t numFrames,
                                        double frameDuration) const {
  int64_t total = 0;
  for (int64_t count : classCounts_) total += count;
  if (total >= 1) {
    // Speech frames are all counted frames except those whose winning class is 0.
    const int64_t speech = total - (classCounts_.empty() ? 0 : classCounts_[0]);
    const double t = static_cast<double>(total);
    logger.debug("Segmentation histogram: speechFrames=" + std::to_string(speech) +
                 " totalFrames=" + std::to_string(total) + " speechRatio=" + fixedText(speech / t, 3) +
                 " avgNonSpeechProb=" + fixedText(classProbabilitySums_[0] / t, 3));
  }
  // The mask ratio is taken over every frame of every chunk, not over the frames that were added.
  const int64_t maskFrames = numChunks * numFrames;
  if (maskFrames >= 1) {
    logger.debug("Segmentation mask speech frames = " + std::to_string(maskSpeechFrames_) + " / " +
                 std::to_string(maskFrames) + " (ratio=" +
                 fixedText(static_cast<double>(maskSpeechFrames_) / static_cast<double>(maskFrames), 3) +
                 ", speechSeconds≈" + fixedText(frameDuration * static_cast<double>(maskSpeechFrames_), 1) + "s)");
  }
  if (speechFrames_ >= 1) {
    const double c = static_cast<double>(speechFrames_);
    logger.debug("Winning speaker probability stats: count=" + std::to_string(speechFrames_) +
                 ", avg=" + fixedText(winningSum_ / c, 3) + ", min=" + fixedText(minWinning_, 3) +
                 ", max=" + fixedText(maxWinning_, 3));
    std::string distribution = "Winning probability distribution ";
    for (std::size_t t = 0; t < winningThresholds.size(); ++t) {
      if (t > 0) distribution += ", ";
      distribution += "≥" + fixedText(winningThresholds[t], 3) + ":" + std::to_string(winningCounts_[t]);
    }
    logger.debug(distribution);
    logger.debug("Empty-class probability on speech frames: avg=" + fixedText(emptyClassSum_ / c, 3));
  }
  // With no windows the timing line is skipped and an empty string is returned, but the earlier
  // blocks have already been logged.
  if (windows_ < 1) return {};
  const double w = static_cast<double>(windows_);
  std::string timings = "Segmentation timings: windows=" + std::to_string(windows_) +
                        " prepareTotal=" + fixedText(preparationMilliseconds_, 2) + "ms (perWindow=" +
                        fixedText(preparationMilliseconds_ / w, 4) + "ms) predictionTotal=" +
                        fixedText(predictionMilliseconds_, 2) + "ms (perWindow=" +
                        fixedText(predictionMilliseconds_ / w, 4) + "ms)";
  logger.debug(timings);
  return timings;
}

}  // namespace tessaro
