#pragma once
// Speech segments from per-window speech probabilities: hysteresis between a
// speech threshold and a lower silence threshold, minimum speech and silence
// durations, a maximum segment length split at the best earlier pause, and
// padding that shares the gap between close segments.
//
// Probability k belongs to the 4096-sample window starting at sample k × 4096
// of 16 kHz audio.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TessaroAudio/VAD/VadTypes.h"

namespace tessaro {

struct VadSegmentationConfig {
  double minSpeechDuration = 0.15;   // seconds: shortest segment kept
  double minSilenceDuration = 0.75;  // seconds: silence that ends a segment
  double maxSpeechDuration = 14.0;   // seconds; infinity disables splitting
  double speechPadding = 0.1;        // seconds on each side of a segment
  // A pause is a preferred split point when its lowest probability is at most this.
  float silenceThresholdForSplit = 0.3f;
  std::optional<float> negativeThreshold;  // explicit silence threshold
  // Distance of the derived silence threshold below the speech threshold.
  float negativeThresholdOffset = 0.15f;
  // A pause must be longer than this (seconds) to be remembered as a split candidate.
  double minSilenceAtMaxSpeech = 0.098;
  // With no pause quiet enough to qualify: true splits at the longest pause, false at the last.
  bool useMaxPossibleSilenceAtMaxSpeech = true;

  static VadSegmentationConfig defaultConfig() { return {}; }

  // The first problem with the ranges the segmentation needs, or nullopt:
  // silenceThresholdForSplit and negativeThreshold in 0…1, the durations and
  // the offset finite and >= 0, maxSpeechDuration > 0 (infinity allowed), and
  // every duration small enough to count in 64-bit samples.
  std::optional<std::string> validate() const;

  // negativeThreshold when present, else baseThreshold − negativeThresholdOffset, at least 0.01.
  float effectiveNegativeThreshold(float baseThreshold) const;
};

namespace vad_segmentation {

constexpr int sampleRate = 16000;
constexpr std::int64_t windowSize = 4096;

struct SampleRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const SampleRange&) const = default;
};

// The hysteresis segmentation with padding, in samples. Throws
// std::invalid_argument with validate()'s text for a configuration out of range.
std::vector<SampleRange> detectSpeechSampleRanges(const std::vector<float>& probabilities,
                                                  std::int64_t audioLengthSamples, float threshold,
                                                  const VadSegmentationConfig& config);

// Segments of `totalSamples` samples from one result per window, in order.
// The speech threshold is `defaultThreshold` (the detector's) unless the
// configuration names a silence threshold, in which case it is that plus the
// offset, at most 1. Empty results or no audio give no segments.
std::vector<VadSegment> segmentSpeech(const std::vector<VadResult>& results, std::int64_t totalSamples,
                                      const VadSegmentationConfig& config, float defaultThreshold);

// The samples each segment covers (times truncated to 16 kHz sample indices,
// clamped to the audio).
std::vector<std::vector<float>> samplesOfSegments(const std::vector<float>& samples,
                                                  const std::vector<VadSegment>& segments);

}  // namespace vad_segmentation
}  // namespace tessaro
