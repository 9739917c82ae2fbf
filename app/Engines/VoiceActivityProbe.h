#pragma once
// whisper.cpp's Silero voice-activity detector, used to measure how much
// speech an utterance holds so the encoder window can be cut to it. Created on
// first use and kept; its own lock serializes every measurement.

#include "app/Engines/SpeechMeasure.h"

#include <whisper.h>

#include <cstddef>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class VoiceActivityProbe final : public SpeechMeasure {
public:
  explicit VoiceActivityProbe(int threads) : threads_(threads) {}
  ~VoiceActivityProbe();
  VoiceActivityProbe(const VoiceActivityProbe&) = delete;
  VoiceActivityProbe& operator=(const VoiceActivityProbe&) = delete;

  // Seconds of speech in `samples` (16 kHz mono): the length of every speech
  // segment, plus 0.2 s for each gap between two segments. Nothing when the
  // detector cannot be created from `modelPath` (the next call tries again)
  // or yields no segment list.
  std::optional<double> speechSeconds(const std::vector<float>& samples, const std::string& modelPath) override;

  // The most speech the measure can find in `sampleCount` samples, whatever
  // they hold: an upper bound from how whisper.cpp's detector (with its
  // default parameters) forms segments. Infinite when those parameters
  // allow no bound.
  static double maximumSpeechSeconds(std::size_t sampleCount);

private:
  const int threads_;
  std::mutex mutex_;
  whisper_vad_context* context_ = nullptr;
};

}  // namespace tolvane
