#pragma once
// What a diarization run hands back: the speaker turns and, when built or
// asked for, the speaker table, the per-window embeddings and the timings.

#include "TessaroAudio/Diarizer/Core/ChunkEmbedding.h"
#include "TessaroAudio/Diarizer/Core/PipelineTimings.h"
#include "TessaroAudio/Diarizer/Core/TimedSpeakerSegment.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct DiarizationResult {
  std::vector<TimedSpeakerSegment> segments;
  // Speaker id to that speaker's representative embedding.
  std::optional<std::map<std::string, std::vector<float>>> speakerDatabase;
  std::optional<std::vector<ChunkEmbedding>> chunkEmbeddings;
  std::optional<PipelineTimings> timings;

  bool operator==(const DiarizationResult&) const = default;
};

}  // namespace tessaro
