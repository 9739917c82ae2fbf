#pragma once
// What a timeline answers for one chunk: the segments the chunk closed for
// good and the segments still open or revisable, each ordered by slot and
// within a slot by time, with the chunk that produced them.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerChunkResult.h"
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSegment.h"

#include <vector>

namespace tessaro {

struct DiarizerTimelineUpdate {
  std::vector<DiarizerSegment> finalizedSegments;
  std::vector<DiarizerSegment> tentativeSegments;
  DiarizerChunkResult chunkResult;
};

}  // namespace tessaro
