/*
 * Rebuilds the speaker turns of a recording from per-window segmentation output and a global
 * clustering. buildSegments places each window's frame rows onto one shared frame grid. There,
 * each window votes per frame for global clusters, and a per-frame speaker count decides how many
 * of the top-voted clusters speak. Frames that count one speaker but got no vote can be reassigned
 * by a fresh embedding compared to the centroids. buildTurns then turns runs of frames into turns,
 * which go through mergeSegments and then sanitize, with excludeOverlaps applied when configured.
 * buildSpeakerDatabase averages the turn embeddings per speaker name.
 */
#include "TessaroAudio/Diarizer/Offline/Utils/OfflineReconstruction.h"

#include "TessaroAudio/Diarizer/Offline/Utils/ProfilingLog.h"
#include "TessaroAudio/Diarizer/Offline/Utils/ZeroVoteReembedder.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessaro {

// The per-frame working arrays of one buildSegments call: `frames` global
// frames by `clusters` (at least 1) clusters, row-major.
struct OfflineReconstruction::Grid {
  // Number of global frames, at least 1.
  int64_t frames = 0;
  // Row width of the per-cluster arrays. It is at least 1 even when there are no centroids.
  int64_t clusters = 1;
  double frameDuration = 0;
  // Per frame and cluster, the sum over windows of that window's strongest activation for the
  // cluster.
  std::vector<double> activationSums;
  // Per frame and cluster, how many windows gave a positive vote, so the mean covers only voting
  // windows.
  std::vector<double> activationCounts;
  std::vector<double> meanActivations;
  // Speakers per frame, rounded from the mean local count and capped at the local speaker count
  // and at the cluster count.
  std::vector<int64_t> speakerCounts;
  // Clusters active in each frame, with as many entries as the frame's speaker count.
  std::vector<std::vector<int64_t>> frameClusters;
};

namespace {

// Qualities are kept in [0, 1] after every averaging or scaling step.
float clampedQuality(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

// Keeps the speaker and embedding and replaces only the span and quality.
TimedSpeakerSegment withSpan(const TimedSpeakerSegment& segment, float start, float end, float quality) {
  return TimedSpeakerSegment(segment.speakerId, segment.embedding, start, end, quality);
}

void sortByStart(std::vector<TimedSpeakerSegment>& segments) {
  // The sort is stable, so turns with equal starts keep their prior order, which fixes the order
  // that merging and overlap cutting see.
  std::stable_sort(segments.begin(), segments.end(), [](const TimedSpeakerSegment& a, const TimedSpeakerSegment& b) {
    return a.startTimeSeconds < b.startTimeSeconds;
  });
}

}  // namespace

std::vector<TimedSpeakerSegment> OfflineReconstruction::buildSegments(
    const SegmentationOutput& segmentation, const std::vector<std::vector<int64_t>>& hardClusters,
    const std::vector<std::vector<double>>& centroids, const SpanEmbedder& spanEmbedder) const {
  const int64_t chunks = segmentation.numChunks;
  const int64_t frames = segmentation.numFrames;
  const double d = segmentation.frameDuration;
  // The negated comparison also rejects a NaN frame duration.
  if (chunks <= 0 || frames <= 0 || !(d > 0)) return {};

  // A missing or non-finite offset falls back to the window's place on a grid
  // of whole windows.
  const auto offsetOf = [&](int64_t c) {
    if (c < static_cast<int64_t>(segmentation.chunkOffsets.size()) && std::isfinite(segmentation.chunkOffsets[c])) {
      return segmentation.chunkOffsets[c];
    }
    return static_cast<double>(c) * config_.segmentation.windowDurationSeconds;
  };
  double lastOffset = -std::numeric_limits<double>::infinity();
  for (int64_t c = 0; c < chunks; ++c) lastOffset = std::max(lastOffset, offsetOf(c));
  // The timeline ends one full window after the latest window start. For example, a last offset of
  // 10 s with 40 frames of 0.5 s ends at 30 s, which gives 60 grid frames.
  const double timelineEnd = std::max(0.0, lastOffset + static_cast<double>(frames) * d);

  Grid grid;
  grid.frames = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(timelineEnd / d)));
  grid.clusters = std::max<int64_t>(1, static_cast<int64_t>(centroids.size()));
  grid.frameDuration = d;
  const int64_t G = grid.frames;
  const int64_t K = grid.clusters;
  grid.activationSums.assign(G * K, 0.0);
  grid.activationCounts.assign(G * K, 0.0);
  std::vector<double> speakerCountSums(G, 0.0);
  std::vector<double> coverage(G, 0.0);

  std::vector<double> activation(K);
  for (int64_t c = 0; c < chunks && c < static_cast<int64_t>(segmentation.speakerWeights.size()); ++c) {
    const FrameRows& rows = segmentation.speakerWeights[c];
    if (rows.empty()) continue;
    // A window with no cluster row maps each local speaker to -2. It votes for no cluster, but its
    // activations still add to the speaker count below.
    const std::vector<int64_t> unmapped(std::max<int64_t>(segmentation.numSpeakers, 0), -2);
    const std::vector<int64_t>& map = c < static_cast<int64_t>(hardClusters.size()) ? hardClusters[c] : unmapped;
    const double offset = offsetOf(c);
    for (int64_t j = 0; j < rows.size(); ++j) {
      const auto w = rows[j];
      // Frames snap to the nearest global frame. For example, offset 10 s, d 0.5 s and local frame
      // 3 give (10 + 1.5) / 0.5 = 23.
      const double position = std::round((offset + d * static_cast<double>(j)) / d);
      // Positions past the grid fall onto its last frame, and negative positions fall onto frame
      // 0.
      const auto g = static_cast<int64_t>(std::clamp(position, 0.0, static_cast<double>(G - 1)));
      std::fill(activation.begin(), activation.end(), 0.0);
      const std::size_t mapped = std::min(map.size(), w.size());
      for (std::size_t i = 0; i < mapped; ++i) {
        const int64_t k = map[i];
        // When several local speakers map to one cluster, the cluster takes their maximum, not
        // their sum.
        if (k >= 0 && k < K) activation[k] = std::max(activation[k], static_cast<double>(w[i]));
      }
      for (float value : w) speakerCountSums[g] += static_cast<double>(value);
      coverage[g] += 1.0;
      for (int64_t k = 0; k < K; ++k) {
        // Zero activations are neither summed nor counted, so they do not lower the mean.
        if (activation[k] > 0) {
          grid.activationSums[g * K + k] += activation[k];
          grid.activationCounts[g * K + k] += 1.0;
        }
      }
    }
  }

  grid.meanActivations.assign(G * K, 0.0);
  for (int64_t i = 0; i < G * K; ++i) {
    if (grid.activationCounts[i] > 0) grid.meanActivations[i] = grid.activationSums[i] / grid.activationCounts[i];
  }

  // Speakers per frame: the mean local speaker count, half to even.
  const int64_t countLimit = std::min(std::max<int64_t>(segmentation.numSpeakers, 0), K);
  grid.speakerCounts.assign(G, 0);
  std::map<int64_t, int64_t> histogram;
  for (int64_t g = 0; g < G; ++g) {
    if (!(coverage[g] > 0)) continue;
    // Under the default rounding mode this rounds half to even, so a mean of 2.5 gives 2 and 3.5
    // gives 4.
    const double mean = std::nearbyint(speakerCountSums[g] / coverage[g]);
    const int64_t count =
        std::isfinite(mean) ? static_cast<int64_t>(std::clamp(mean, 0.0, static_cast<double>(countLimit))) : 0;
    grid.speakerCounts[g] = count;
    ++histogram[count];
  }
  if (!histogram.empty()) {
    std::string text;
    for (const auto& [count, framesWithCount] : histogram) {
      text += (text.empty() ? "" : ", ") + std::to_string(count) + ":" + std::to_string(framesWithCount);
    }
    logger_.debug("Speaker-count histogram " + text);
  }

  // The clusters of a frame: the most voted first, the lower index on ties.
  grid.frameClusters.assign(G, {});
  std::vector<int64_t> order(K);
  for (int64_t g = 0; g < G; ++g) {
    const int64_t count = grid.speakerCounts[g];
    if (count < 1) continue;
    std::iota(order.begin(), order.end(), 0);
    const double* sums = grid.activationSums.data() + g * K;
    // Ranking uses summed votes, not means, so a cluster voted by more windows wins. When all sums
    // are zero the order stays 0, 1, 2 and so on, so a one-speaker frame with no votes falls to
    // cluster 0.
    std::stable_sort(order.begin(), order.end(), [sums](int64_t a, int64_t b) { return sums[a] > sums[b]; });
    grid.frameClusters[g].assign(order.begin(), order.begin() + std::min(count, K));
  }

  // Re-embedding needs the option enabled, an embedder present and at least one centroid to
  // compare with.
  if (config_.zeroVoteReembed.enabled && spanEmbedder && !centroids.empty()) {
    applyZeroVoteReembed(grid, centroids, spanEmbedder);
  }

  std::vector<TimedSpeakerSegment> turns = buildTurns(grid, centroids);
  // Two turns of one speaker merge across a gap no longer than the larger of the two configured
  // minimum gaps.
  const double gap = std::max(config_.postProcessing.minGapDurationSeconds, config_.segmentation.minDurationOff);
  return sanitize(mergeSegments(std::move(turns), gap));
}

void OfflineReconstruction::applyZeroVoteReembed(Grid& grid, const std::vector<std::vector<double>>& centroids,
                                                 const SpanEmbedder& spanEmbedder) const {
  const auto runs = ZeroVoteReembedder::detectRuns(grid.speakerCounts, grid.activationSums, grid.clusters,
                                                   grid.frameDuration, config_.zeroVoteReembed.minDurationSeconds);
  for (const auto& [first, end] : runs) {
    const double start = grid.frameDuration * static_cast<double>(first);
    // Run bounds become seconds. For example, frames 40 to 46 at 0.5 s give 20.0 to 23.0 s.
    const double stop = grid.frameDuration * static_cast<double>(end);
    const std::string span = "[" + secondsText(start) + "\u2013" + secondsText(stop) + "]";
    std::optional<ZeroVoteReembedder::Assignment> assigned;
    if (const auto embedding = spanEmbedder(start, stop)) {
      // The float embedding is widened to double to match the centroids.
      assigned = ZeroVoteReembedder::assignment(std::vector<double>(embedding->begin(), embedding->end()), centroids);
    }
    if (!assigned) {
      logger_.warning("Zero-vote re-embed " + span + ": embedding failed; keeping tie-break assignment");
      continue;
    }
    // Every frame of the run is given the single chosen cluster, replacing the tie-break result.
    for (int64_t g = first; g < end; ++g) grid.frameClusters[g] = {assigned->clusterIndex};
    std::string cosines;
    for (double cosine : assigned->cosineSimilarities) cosines += (cosines.empty() ? "" : ", ") + fixedText(cosine, 3);
    logger_.info("Zero-vote re-embed " + span + ": assigned " + speakerName(assigned->clusterIndex) + " (cosines [" +
                 cosines + "])");
  }
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::buildTurns(
    const Grid& grid, const std::vector<std::vector<double>>& centroids) const {
  struct Accumulator {
    double start = 0;
    double end = 0;
    double scoreSum = 0;
    int64_t frameCount = 0;
  };
  // A cluster with no centroid gets a zero vector of the first centroid's length, or an empty
  // vector when there are no centroids.
  const auto embeddingOf = [&](int64_t k) {
    if (k >= 0 && k < static_cast<int64_t>(centroids.size())) {
      return std::vector<float>(centroids[k].begin(), centroids[k].end());
    }
    return std::vector<float>(centroids.empty() ? 0 : centroids.front().size(), 0.0f);
  };
  std::vector<TimedSpeakerSegment> turns;
  const auto close = [&](int64_t k, const Accumulator& open, double end) {
    // Turn quality is the mean of the per-frame mean activations over the frames of the turn.
    const double quality = open.frameCount > 0 ? open.scoreSum / static_cast<double>(open.frameCount) : open.scoreSum;
    turns.emplace_back(speakerName(k), embeddingOf(k), static_cast<float>(open.start), static_cast<float>(end),
                       clampedQuality(quality));
  };

  const double d = grid.frameDuration;
  std::map<int64_t, Accumulator> open;
  for (int64_t g = 0; g < grid.frames; ++g) {
    const double t = d * static_cast<double>(g);
    const auto& active = grid.frameClusters[g];
    // A cluster missing from this frame ends its turn at this frame's start time. For example,
    // activity in frames 4 to 6 at 0.5 s closes at t = 3.5 as the turn 2.0 to 3.5.
    for (auto it = open.begin(); it != open.end();) {
      if (std::find(active.begin(), active.end(), it->first) != active.end()) {
        ++it;
        continue;
      }
      if (it->second.start < t) close(it->first, it->second, t);
      it = open.erase(it);
    }
    for (int64_t k : active) {
      const double score = k >= 0 && k < grid.clusters ? grid.meanActivations[g * grid.clusters + k] : 0.0;
      auto found = open.find(k);
      if (found != open.end()) {
        // A continuing turn extends to the end of the current frame.
        found->second.end = t + d;
        found->second.scoreSum += score;
        found->second.frameCount += 1;
      } else {
        open.emplace(k, Accumulator{t, t + d, score, 1});
      }
    }
  }
  // Turns still open after the last frame end at their last active frame, and they are emitted in
  // cluster order.
  for (const auto& [k, accumulator] : open) {
    if (accumulator.start < accumulator.end) close(k, accumulator, accumulator.end);
  }
  return turns;
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::mergeSegments(std::vector<TimedSpeakerSegment> segments,
                                                                      double gapThreshold) const {
  if (segments.empty()) return segments;
  sortByStart(segments);
  std::vector<TimedSpeakerSegment> merged;
  TimedSpeakerSegment current = segments.front();
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const TimedSpeakerSegment& next = segments[i];
    const double gap = static_cast<double>(next.startTimeSeconds) - static_cast<double>(current.endTimeSeconds);
    // Only neighbours in start order are merged, so another speaker's turn between two turns keeps
    // them apart. A NaN gap fails the test and also prevents a merge.
    if (next.speakerId != current.speakerId || !(gap <= gapThreshold)) {
      merged.push_back(current);
      current = next;
      continue;
    }
    const float currentLength = current.endTimeSeconds - current.startTimeSeconds;
    const float nextLength = next.endTimeSeconds - next.startTimeSeconds;
    const double total = static_cast<double>(currentLength) + static_cast<double>(nextLength);
    // Quality is weighted by length. For example, 2 s at 0.8 joined with 0.9 s at 0.5 gives (1.6 +
    // 0.45) / 2.9, about 0.707.
    const double quality =
        total > 0 ? (static_cast<double>(current.qualityScore) * currentLength +
                     static_cast<double>(next.qualityScore) * nextLength) / total
                  : (static_cast<double>(current.qualityScore) + static_cast<double>(next.qualityScore)) / 2.0;
    // The end takes the later of the two ends, so a turn nested inside the current one does not
    // shorten it.
    current = withSpan(current, current.startTimeSeconds, std::max(current.endTimeSeconds, next.endTimeSeconds),
                       clampedQuality(quality));
  }
  merged.push_back(current);
  return merged;
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::sanitize(std::vector<TimedSpeakerSegment> segments) const {
  sortByStart(segments);
  // The length floor is the larger of the two configured minimum durations.
  const float minimum = std::max(static_cast<float>(config_.embedding.minSegmentDurationSeconds),
                                 static_cast<float>(config_.segmentation.minDurationOn));
  std::vector<TimedSpeakerSegment> kept;
  for (auto& segment : segments) {
    if (segment.endTimeSeconds - segment.startTimeSeconds >= minimum) kept.push_back(std::move(segment));
  }
  return config_.postProcessing.exclusiveSegments ? excludeOverlaps(kept) : kept;
}

std::vector<TimedSpeakerSegment> OfflineReconstruction::excludeOverlaps(
    const std::vector<TimedSpeakerSegment>& segments) const {
  const float minimum = static_cast<float>(config_.embedding.minSegmentDurationSeconds);
  std::vector<TimedSpeakerSegment> output;
  for (const auto& segment : segments) {
    float start = segment.startTimeSeconds;
    // A turn that starts inside the last kept turn is moved to begin where that turn ends.
    if (!output.empty() && output.back().endTimeSeconds > start) start = output.back().endTimeSeconds;
    if (!(segment.endTimeSeconds > start)) continue;
    const float remaining = segment.endTimeSeconds - start;
    if (remaining < minimum) continue;
    const float full = segment.endTimeSeconds - segment.startTimeSeconds;
    // Quality shrinks with the share that is kept. For example, a turn from 4.0 to 6.0 at 0.9 cut
    // to start at 5.0 keeps half its length and scores 0.45.
    const double share = full > 0 ? static_cast<double>(remaining) / static_cast<double>(full) : 1.0;
    output.push_back(withSpan(segment, start, segment.endTimeSeconds,
                              clampedQuality(static_cast<double>(segment.qualityScore) * share)));
  }
  return output;
}

std::map<std::string, std::vector<float>> OfflineReconstruction::buildSpeakerDatabase(
    const std::vector<TimedSpeakerSegment>& segments) {
  std::map<std::string, std::pair<std::vector<float>, int64_t>> sums;
  for (const auto& segment : segments) {
    // The first turn of a speaker seeds the sum with its embedding and a count of 1. Later turns
    // of a different length are skipped, so they neither add to the sum nor raise the count.
    auto [entry, inserted] = sums.try_emplace(segment.speakerId, segment.embedding, 1);
    if (inserted) continue;
    auto& [sum, count] = entry->second;
    if (segment.embedding.size() != sum.size()) continue;
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += segment.embedding[i];
    ++count;
  }
  std::map<std::string, std::vector<float>> database;
  for (auto& [name, entry] : sums) {
    auto& [sum, count] = entry;
    const float scale = 1.0f / static_cast<float>(count);
    for (float& value : sum) value *= scale;
    // The result is keyed by name in string order, so "S10" comes before "S2".
    database.emplace(name, std::move(sum));
  }
  return database;
}

}  // namespace tessaro
