#pragma once
// Measures how many seconds of speech an utterance holds, for the Whisper
// engine's window. The engine's measure is whisper.cpp's voice-activity
// detector (VoiceActivityProbe); tests give it a double that records its
// calls.

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class SpeechMeasure {
public:
  virtual ~SpeechMeasure() = default;
  // Seconds of speech in `samples` (16 kHz mono) by the voice-activity model
  // at `modelPath`, or nothing when the measure cannot be taken.
  virtual std::optional<double> speechSeconds(const std::vector<float>& samples, const std::string& modelPath) = 0;
};

}  // namespace tolvane
