#pragma once
// One speaker turn of a diarization result, identified by its own id.

#include "platform/core/UUID.h"

#include <string>
#include <vector>

namespace tessaro {

struct TimedSpeakerSegment {
  // Gives the segment a fresh random id.
  TimedSpeakerSegment(std::string speakerId, std::vector<float> embedding, float startTimeSeconds,
                      float endTimeSeconds, float qualityScore);

  platform::UUID id;
  // The global speaker label: "S" followed by the cluster number from 1.
  std::string speakerId;
  std::vector<float> embedding;
  // Seconds from the start of the recording.
  float startTimeSeconds;
  float endTimeSeconds;
  // Confidence of the turn, as computed by its producer.
  float qualityScore;

  float durationSeconds() const { return endTimeSeconds - startTimeSeconds; }

  bool operator==(const TimedSpeakerSegment&) const = default;
};

}  // namespace tessaro
