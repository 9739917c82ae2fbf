/*
 * Finds stretches of frames that count one speaker but got no cluster vote, and picks the closest
 * centroid for a new embedding of such a stretch. detectRuns scans the grid once for such runs.
 * assignment compares an embedding with every centroid by cosine similarity.
 */
#include "TessaroAudio/Diarizer/Offline/Utils/ZeroVoteReembedder.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

std::vector<std::pair<int64_t, int64_t>> ZeroVoteReembedder::detectRuns(const std::vector<int64_t>& speakerCountPerFrame,
                                                                        const std::vector<double>& activationSums,
                                                                        int64_t clusterCount, double frameDuration,
                                                                        double minDurationSeconds) {
  std::vector<std::pair<int64_t, int64_t>> runs;
  const int64_t width = std::max<int64_t>(clusterCount, 0);
  // With no clusters, only the speaker counts limit the frame range, and every one-speaker frame
  // counts as zero-vote.
  const auto sumFrames = width > 0 ? static_cast<int64_t>(activationSums.size()) / width
                                   : static_cast<int64_t>(speakerCountPerFrame.size());
  const int64_t frames = std::min(static_cast<int64_t>(speakerCountPerFrame.size()), sumFrames);
  if (!(frameDuration > 0) || frames <= 0) return runs;

  const auto keep = [&](int64_t first, int64_t end) {
    // A run is kept when it lasts at least the minimum. For example, 6 frames of 0.5 s give 3.0 s,
    // which is kept under a 2.0 s minimum.
    if (minDurationSeconds <= frameDuration * static_cast<double>(end - first)) runs.emplace_back(first, end);
  };
  int64_t runStart = -1;
  for (int64_t g = 0; g < frames; ++g) {
    bool zeroVote = speakerCountPerFrame[g] == 1;
    // Only an exact zero counts as no vote, so any positive vote breaks the run.
    for (int64_t k = 0; zeroVote && k < width; ++k) zeroVote = activationSums[g * width + k] == 0.0;
    if (zeroVote && runStart < 0) runStart = g;
    if (!zeroVote && runStart >= 0) {
      keep(runStart, g);
      runStart = -1;
    }
  }
  // A run still open at the last frame is closed at the end of the walked range.
  if (runStart >= 0) keep(runStart, frames);
  return runs;
}

std::optional<ZeroVoteReembedder::Assignment> ZeroVoteReembedder::assignment(
    const std::vector<double>& embedding, const std::vector<std::vector<double>>& centroids) {
  if (embedding.empty() || centroids.empty()) return std::nullopt;
  double embeddingNorm = 0;
  for (double value : embedding) {
    if (!std::isfinite(value)) return std::nullopt;
    embeddingNorm += value * value;
  }
  Assignment result;
  double best = 0;
  for (std::size_t k = 0; k < centroids.size(); ++k) {
    const auto& centroid = centroids[k];
    if (centroid.size() != embedding.size()) return std::nullopt;
    double dot = 0;
    double centroidNorm = 0;
    for (std::size_t d = 0; d < centroid.size(); ++d) {
      dot += embedding[d] * centroid[d];
      centroidNorm += centroid[d] * centroid[d];
    }
    // A zero norm on either side makes the cosine non-finite, and the whole assignment then fails.
    const double cosine = dot / std::sqrt(embeddingNorm * centroidNorm);
    if (!std::isfinite(cosine)) return std::nullopt;
    result.cosineSimilarities.push_back(cosine);
    // Strictly greater keeps the earlier centroid on a tie, and k == 0 seeds the best value even
    // when it is negative.
    if (k == 0 || cosine > best) {
      best = cosine;
      result.clusterIndex = static_cast<int64_t>(k);
    }
  }
  return result;
}

}  // namespace tessaro
