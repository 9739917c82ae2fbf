#pragma once
// What one Kokoro synthesis gives back: the audio, the token and frame counts
// and the time each of the seven stages took.

#include <cstdint>
#include <utility>
#include <vector>

namespace tessaro {

// Wall-clock milliseconds per stage, in stage order.
struct VoridiRizStageTimings {
  double albert = 0;
  double postAlbert = 0;
  double alignment = 0;
  double prosody = 0;
  double noise = 0;
  double vocoder = 0;
  double tail = 0;

  double totalMs() const { return albert + postAlbert + alignment + prosody + noise + vocoder + tail; }
  bool operator==(const VoridiRizStageTimings&) const = default;
};

struct VoridiRizSynthesisResult {
  VoridiRizSynthesisResult(std::vector<float> samples, int sampleRate, int encoderTokens, int acousticFrames,
                           VoridiRizStageTimings timings, std::vector<int32_t> inputIds,
                           std::vector<int32_t> predictedDurations)
      : samples(std::move(samples)),
        sampleRate(sampleRate),
        encoderTokens(encoderTokens),
        acousticFrames(acousticFrames),
        inputIds(std::move(inputIds)),
        predictedDurations(std::move(predictedDurations)),
        timings(timings) {}

  std::vector<float> samples;
  int sampleRate;
  int encoderTokens;
  int acousticFrames;
  std::vector<int32_t> inputIds;
  std::vector<int32_t> predictedDurations;
  VoridiRizStageTimings timings;

  double durationSeconds() const { return static_cast<double>(samples.size()) / static_cast<double>(sampleRate); }
};

}  // namespace tessaro
