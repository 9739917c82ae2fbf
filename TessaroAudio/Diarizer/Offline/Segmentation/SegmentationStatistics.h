#pragma once
// Quality statistics of one offline segmentation run: which powerset classes
// won, how sure the model was on speech frames, how much of the audio the
// speech mask covers, and how long preparation and prediction took. Written
// to the debug log at the end of the run.

#include "TessaroAudio/Shared/AppLogger.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

class SegmentationStatistics {
public:
  static constexpr std::array<float, 9> winningThresholds{0.5f, 0.7f, 0.8f, 0.9f, 0.95f, 0.98f, 0.99f, 0.995f, 0.999f};

  explicit SegmentationStatistics(std::size_t powersetSize);

  // One decoded frame: the class probabilities of its row, the index of the
  // winning class (before capping) and the decoded class, whether it holds
  // speech, and the onset threshold of the speech mask.
  void addFrame(std::span<const float> probabilities, int64_t winningClass, int64_t decodedClass, bool isSpeech,
                float speechOnsetThreshold);
  void addTimes(double preparationMilliseconds, double predictionMilliseconds, int64_t windows);

  // The histogram, mask, winning-probability and timing lines (each only when
  // it has something to say); the timing line is returned for the profiling
  // log, empty when no window ran.
  std::string log(const AppLogger& logger, int64_t numChunks, int64_t numFrames, double frameDuration) const;

private:
  std::vector<int64_t> classCounts_;
  std::vector<double> classProbabilitySums_;
  std::array<int64_t, 9> winningCounts_{};
  int64_t speechFrames_ = 0;
  double winningSum_ = 0;
  double emptyClassSum_ = 0;
  int64_t maskSpeechFrames_ = 0;
  float minWinning_ = 1.0f;
  float maxWinning_ = 0.0f;
  double preparationMilliseconds_ = 0;
  double predictionMilliseconds_ = 0;
  int64_t windows_ = 0;
};

}  // namespace tessaro
