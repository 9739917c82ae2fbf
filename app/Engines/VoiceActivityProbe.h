#pragma once
// whisper.cpp's Silero voice-activity detector, used to measure how much
// speech an utterance holds so the encoder window can be cut to it. A
// measurement computes with no more threads than the processors other
// programs have left free (platform::FreeProcessors), at most the probe's
// own count; a detector is created for a thread count on its first use and
// kept. Its own lock serializes every measurement.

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
  explicit VoiceActivityProbe(int threads);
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
  std::vector<whisper_vad_context*> contexts_;  // by thread count less one; guarded by mutex_
};

}  // namespace tolvane
