#pragma once
// The last stage of the offline diarizer: lays every analysis window onto one
// global frame grid, lets the windows vote per frame for global clusters,
// decides per frame how many speakers talk and which, and turns runs of
// frames into speaker turns that are then merged, filtered and, when asked,
// made exclusive. Also builds the per-speaker embedding table of the result.

#include "TessaroAudio/Diarizer/Core/TimedSpeakerSegment.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerConfig.h"
#include "TessaroAudio/Diarizer/Offline/Core/SegmentationOutput.h"
#include "TessaroAudio/Shared/AppLogger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class OfflineReconstruction {
public:
  // One embedding of the recording span [start, end) seconds, or nothing.
  // Called on the calling thread, once per zero-vote run, in run order.
  using SpanEmbedder = std::function<std::optional<std::vector<float>>(double startSeconds, double endSeconds)>;

  OfflineReconstruction(OfflineDiarizerConfig config, AppLogger logger)
      : config_(std::move(config)), logger_(std::move(logger)) {}

  // The speaker turns, sorted by start. `hardClusters` holds per window one
  // global cluster per local speaker (anything outside the centroids' range
  // votes for nothing); a window without an entry still counts its speakers
  // but votes for no cluster. Empty for no windows, no frames or a frame
  // duration that is not above 0. Never fails.
  std::vector<TimedSpeakerSegment> buildSegments(const SegmentationOutput& segmentation,
                                                 const std::vector<std::vector<int64_t>>& hardClusters,
                                                 const std::vector<std::vector<double>>& centroids,
                                                 const SpanEmbedder& spanEmbedder = {}) const;

  // Speaker name to the mean embedding of its turns. A turn whose embedding
  // length differs from its speaker's first turn stays out of the mean.
  static std::map<std::string, std::vector<float>> buildSpeakerDatabase(const std::vector<TimedSpeakerSegment>& segments);

  // "S" followed by cluster + 1.
  static std::string speakerName(int64_t cluster) { return "S" + std::to_string(cluster + 1); }

  // Neighbours in start order of one speaker whose gap is at most
  // `gapThreshold` (an overlap always qualifies) become one turn.
  std::vector<TimedSpeakerSegment> mergeSegments(std::vector<TimedSpeakerSegment> segments, double gapThreshold) const;
  // Sorted by start, turns shorter than the minimum length dropped, overlaps
  // cut when exclusive turns are asked for.
  std::vector<TimedSpeakerSegment> sanitize(std::vector<TimedSpeakerSegment> segments) const;
  // The earlier-starting turn keeps its span; a later one starts where the
  // last kept turn ends and is dropped when too little of it remains.
  std::vector<TimedSpeakerSegment> excludeOverlaps(const std::vector<TimedSpeakerSegment>& segments) const;

private:
  struct Grid;

  void applyZeroVoteReembed(Grid& grid, const std::vector<std::vector<double>>& centroids,
                            const SpanEmbedder& spanEmbedder) const;
  std::vector<TimedSpeakerSegment> buildTurns(const Grid& grid, const std::vector<std::vector<double>>& centroids) const;

  OfflineDiarizerConfig config_;
  AppLogger logger_;
};

}  // namespace tessaro
