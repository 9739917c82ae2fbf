/*
 * Implements the frame-based speaker segment. Construction gives each segment a random id, and
 * fromTimes converts seconds into frame bounds with framesForSeconds before constructing. absorb
 * folds another segment into this one, and ordering compares start, end and slot in that order.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSegment.h"

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineConfig.h"

#include <algorithm>

namespace tessaro {

DiarizerSegment::DiarizerSegment(int64_t speakerIndex, int64_t startFrame, int64_t endFrame, bool finalized,
                                 float frameDurationSeconds, float activity)
    : speakerIndex(speakerIndex), startFrame(startFrame), endFrame(endFrame), isFinalized(finalized),
      activity(activity), id_(platform::UUID::random()), frameDurationSeconds_(frameDurationSeconds) {}

DiarizerSegment DiarizerSegment::fromTimes(int64_t speakerIndex, float startTime, float endTime, bool finalized,
                                           float frameDurationSeconds, float activity) {
  return DiarizerSegment(speakerIndex, framesForSeconds(startTime, frameDurationSeconds),
                         framesForSeconds(endTime, frameDurationSeconds), finalized, frameDurationSeconds, activity);
}

void DiarizerSegment::absorb(const DiarizerSegment& other) {
  const int64_t ownLength = endFrame - startFrame;
  const int64_t otherLength = other.endFrame - other.startFrame;
  // Lengths are summed as floats before weighting. E.g. own 4 frames at 0.5 and other 2 frames at
  // 0.8 give (2 + 1.6) ÷ 6 = 0.6.
  const float total = static_cast<float>(ownLength) + static_cast<float>(otherLength);
  activity = total > 0 ? (activity * static_cast<float>(ownLength) + other.activity * static_cast<float>(otherLength)) /
                             total
                       : 0;
  // The bounds take the span of both segments even when they do not touch, so any gap between them
  // becomes part of this segment.
  startFrame = std::min(startFrame, other.startFrame);
  endFrame = std::max(endFrame, other.endFrame);
}

std::strong_ordering DiarizerSegment::operator<=>(const DiarizerSegment& other) const {
  if (const auto order = startFrame <=> other.startFrame; order != 0) return order;
  if (const auto order = endFrame <=> other.endFrame; order != 0) return order;
  return speakerIndex <=> other.speakerIndex;
}

}  // namespace tessaro
