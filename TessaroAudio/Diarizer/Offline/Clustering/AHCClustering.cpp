/*
 * Clusters embeddings in four steps: each row is unit-normalised into one flat buffer, the
 * fastcluster wrapper builds a centroid-linkage dendrogram, the tree is cut top-down at a clamped
 * threshold, and the labels are renumbered by first appearance. Bad input and linkage errors never
 * throw; they are answered with fixed label patterns. Each merge row of the dendrogram is four
 * doubles. Only the first three are read: left child, right child and height. Merge row r forms
 * node count + r.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/AHCClustering.h"

#include "TessaroAudio/FastClusterWrapper/FastClusterWrapper.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <Eigen/Core>

#include <cmath>
#include <map>
#include <numeric>

namespace tessaro {

namespace {

// The fallback labelling: row i gets label i, so nothing is merged.
std::vector<int64_t> oneClusterPerRow(size_t count) {
  std::vector<int64_t> labels(count);
  std::iota(labels.begin(), labels.end(), 0);
  return labels;
}

// Rows scaled to unit length, one after another. A zero row stays zero; an
// infinite or NaN entry makes the sum NaN or infinite, so the scale is 0 and
// that entry becomes NaN (which the linkage reports).
std::vector<double> normalizeFeatures(const std::vector<std::vector<double>>& rows, size_t dimension) {
  std::vector<double> buffer(rows.size() * dimension);
  for (size_t r = 0; r < rows.size(); ++r) {
    Eigen::Map<const Eigen::VectorXd> row(rows[r].data(), static_cast<Eigen::Index>(dimension));
    const double sumOfSquares = row.dot(row);
    const double scale = sumOfSquares > 0 ? 1.0 / std::sqrt(sumOfSquares) : 0.0;
    Eigen::Map<Eigen::VectorXd>(buffer.data() + r * dimension, static_cast<Eigen::Index>(dimension)) = row * scale;
  }
  return buffer;
}

}  // namespace

std::vector<int64_t> AHCClustering::cluster(const std::vector<std::vector<double>>& embeddingFeatures,
                                            double threshold) const {
  const size_t n = embeddingFeatures.size();
  if (n == 0) return {};
  const size_t dimension = embeddingFeatures[0].size();
  // Zero-length rows are all alike, so every row shares label 0; row lengths are not compared on
  // this path.
  if (dimension == 0) return std::vector<int64_t>(n, 0);
  if (n == 1) return {0};
  for (size_t r = 1; r < n; ++r) {
    if (embeddingFeatures[r].size() != dimension) {
      logger_.error("AHC row " + std::to_string(r) + " has " + std::to_string(embeddingFeatures[r].size()) +
                    " values, expected " + std::to_string(dimension));
      return oneClusterPerRow(n);
    }
  }

  const std::vector<double> features = normalizeFeatures(embeddingFeatures, dimension);
  // One merge row of 4 doubles for each of the n - 1 merges; the buffer's size is passed along
  // with it.
  std::vector<double> dendrogram(4 * (n - 1), 0.0);
  const int32_t status =
      fastcluster_compute_centroid_linkage(features.data(), n, dimension, dendrogram.data(), dendrogram.size());
  if (status != FASTCLUSTER_OK) {
    logger_.error("fastcluster failed with status " + std::to_string(status));
    return oneClusterPerRow(n);
  }
  // Euclidean distances between unit vectors lie in [0, 2], the range the threshold is clamped to.
  const double cut = clampDistanceThreshold(threshold);
  return remapClusterIds(assignmentsFromDendrogram(dendrogram, static_cast<int64_t>(n), cut));
}

double AHCClustering::clampDistanceThreshold(double threshold) const {
  if (std::isnan(threshold)) {
    logger_.warning("Clustering threshold is NaN; disabling AHC merging");
    // A cut at 0 merges only nodes of height 0 or below, which is what disabling merging means
    // here.
    return 0;
  }
  if (threshold < 0 || threshold > 2) {
    logger_.warning("Clustering threshold " + doubleText(threshold) + " outside [0, 2]; clamping");
    return threshold < 0 ? 0 : 2;
  }
  return threshold;
}

std::vector<int64_t> AHCClustering::assignmentsFromDendrogram(const std::vector<double>& dendrogram, int64_t count,
                                                              double distanceThreshold) {
  if (count < 1) return {};
  if (count == 1) return {0};
  // A binary tree over `count` leaves has count - 1 merge nodes. Ids 0..count-1 are leaves,
  // count..2·count-2 are merges, and the root is the last id.
  const int64_t nodes = 2 * count - 1;
  std::vector<int64_t> left(nodes, -1);
  std::vector<int64_t> right(nodes, -1);
  std::vector<double> height(nodes, 0.0);
  // A child id outside the tree (only a damaged dendrogram has one) counts as absent.
  auto childId = [&](double value, int64_t parent) -> int64_t {
    // A merge can only reference lower ids, so this check also keeps the later walk from looping.
    return value >= 0 && value < static_cast<double>(parent) ? static_cast<int64_t>(value) : -1;
  };
  // If the dendrogram has fewer rows than count - 1, the loop stops early; the missing nodes keep
  // children -1 and height 0.
  for (int64_t row = 0; row < count - 1 && 4 * row + 3 < static_cast<int64_t>(dendrogram.size()); ++row) {
    const int64_t node = count + row;
    left[node] = childId(dendrogram[4 * row], node);
    right[node] = childId(dendrogram[4 * row + 1], node);
    height[node] = dendrogram[4 * row + 2];
  }

  std::vector<int64_t> labels(count, -1);
  int64_t next = 0;
  std::vector<int64_t> stack{nodes - 1};
  std::vector<int64_t> subtree;
  while (!stack.empty()) {
    const int64_t x = stack.back();
    stack.pop_back();
    if (x < 0) continue;
    if (x < count) {
      if (labels[x] == -1) labels[x] = next++;
      continue;
    }
    // Once a node is within the threshold, every leaf below it gets one label, whatever the
    // heights further down. Example: with threshold 0.5, a node at 0.4 over leaves 2 and 3 gives
    // both the label `next`.
    if (height[x] <= distanceThreshold) {
      subtree.assign(1, x);
      while (!subtree.empty()) {
        const int64_t y = subtree.back();
        subtree.pop_back();
        if (y < 0) continue;
        if (y < count) {
          labels[y] = next;
        } else {
          subtree.push_back(right[y]);
          subtree.push_back(left[y]);
        }
      }
      ++next;
    } else {
      // Left is pushed before right, so the right subtree is labelled first; remapClusterIds
      // renumbers the labels afterwards.
      if (left[x] >= 0) stack.push_back(left[x]);
      if (right[x] >= 0) stack.push_back(right[x]);
    }
  }
  // Leaves the root does not reach (only possible with absent children) each get a label of their
  // own.
  for (int64_t& label : labels) {
    if (label == -1) label = next++;
  }
  return labels;
}

std::vector<int64_t> AHCClustering::remapClusterIds(const std::vector<int64_t>& labels) {
  std::map<int64_t, int64_t> mapping;
  std::vector<int64_t> remapped;
  remapped.reserve(labels.size());
  for (int64_t label : labels) {
    // mapping.size() is taken before the insert, so a new label gets the next number and a
    // repeated one keeps its number; for example, [5, 2, 5, 7] becomes [0, 1, 0, 2].
    const auto [entry, inserted] = mapping.try_emplace(label, static_cast<int64_t>(mapping.size()));
    remapped.push_back(entry->second);
  }
  return remapped;
}

}  // namespace tessaro
