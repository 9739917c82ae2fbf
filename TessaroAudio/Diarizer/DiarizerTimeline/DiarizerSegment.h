#pragma once
// One speaker segment of a timeline in frames: from startFrame (included) to
// endFrame (excluded) in one speaker slot, with the averaged activity of its
// active frames. Segments compare and order by bounds and slot only.

#include "platform/core/UUID.h"

#include <compare>
#include <cstdint>
#include <string>

namespace tessaro {

class DiarizerSegment {
public:
  // Each constructed segment gets a fresh id.
  DiarizerSegment(int64_t speakerIndex, int64_t startFrame, int64_t endFrame, bool finalized,
                  float frameDurationSeconds, float activity = 0);
  // Times in seconds converted with framesForSeconds (may throw std::invalid_argument).
  static DiarizerSegment fromTimes(int64_t speakerIndex, float startTime, float endTime, bool finalized,
                                   float frameDurationSeconds, float activity = 0);

  const platform::UUID& id() const { return id_; }
  float frameDurationSeconds() const { return frameDurationSeconds_; }

  int64_t speakerIndex;
  int64_t startFrame;
  int64_t endFrame;
  // Produced from finalized predictions.
  bool isFinalized;
  // Mean of the evaluation function over the segment's active frames; 0 without any.
  float activity;

  float startTime() const { return frameDurationSeconds_ * static_cast<float>(startFrame); }
  float endTime() const { return frameDurationSeconds_ * static_cast<float>(endFrame); }
  float duration() const { return frameDurationSeconds_ * static_cast<float>(endFrame - startFrame); }
  int64_t length() const { return endFrame - startFrame; }
  // "Speaker " and the slot.
  std::string speakerLabel() const { return "Speaker " + std::to_string(speakerIndex); }

  // Inclusive: segments that only touch overlap.
  bool overlaps(const DiarizerSegment& other) const {
    return endFrame >= other.startFrame && other.endFrame >= startFrame;
  }
  // Takes in another segment: the length-weighted mean activity (0 when both
  // are empty) and the union of the bounds. Id, slot, flag and frame length stay.
  void absorb(const DiarizerSegment& other);
  void extendEnd(int64_t toFrame) { endFrame = endFrame > toFrame ? endFrame : toFrame; }
  void extendStart(int64_t toFrame) { startFrame = startFrame < toFrame ? startFrame : toFrame; }

  // By startFrame, then endFrame, then speakerIndex; nothing else counts.
  std::strong_ordering operator<=>(const DiarizerSegment& other) const;
  bool operator==(const DiarizerSegment& other) const {
    return startFrame == other.startFrame && endFrame == other.endFrame && speakerIndex == other.speakerIndex;
  }

private:
  platform::UUID id_;
  float frameDurationSeconds_;
};

}  // namespace tessaro
