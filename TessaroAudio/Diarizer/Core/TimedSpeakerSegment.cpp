/*
 * Builds a segment with a fresh platform::UUID::random() id, so two segments with identical fields
 * still differ under the defaulted equality, which compares the id too.
 */
#include "TessaroAudio/Diarizer/Core/TimedSpeakerSegment.h"

namespace tessaro {

TimedSpeakerSegment::TimedSpeakerSegment(std::string speakerId, std::vector<float> embedding, float startTimeSeconds,
                                         float endTimeSeconds, float qualityScore)
    : id(platform::UUID::random()),
      speakerId(std::move(speakerId)),
      embedding(std::move(embedding)),
      startTimeSeconds(startTimeSeconds),
      endTimeSeconds(endTimeSeconds),
      qualityScore(qualityScore) {}

}  // namespace tessaro
