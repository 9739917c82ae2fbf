// The numeric steps of the clustering stage: training selection, centroids,
// scores, assignments, the cluster table, the public chunk embeddings and the
// export file.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "platform/files/AtomicWrite.h"

#include <Eigen/Core>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Rows of `width` values; a shorter row reads 0 for what it lacks.
Matrix toMatrix(const std::vector<std::vector<double>>& rows, Eigen::Index width) {
  // Starting from zeros leaves the cells beyond a short row at 0, and a longer row is cut to
  // width: width 3 and row [1, 2] give [1, 2, 0].
  Matrix matrix = Matrix::Zero(static_cast<Eigen::Index>(rows.size()), width);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto n = std::min<Eigen::Index>(width, static_cast<Eigen::Index>(rows[r].size()));
    for (Eigen::Index c = 0; c < n; ++c) matrix(static_cast<Eigen::Index>(r), c) = rows[r][c];
  }
  return matrix;
}

std::vector<std::vector<double>> toRows(const Matrix& matrix) {
  std::vector<std::vector<double>> rows(static_cast<std::size_t>(matrix.rows()));
  // Row-major storage keeps each row contiguous, so a row's data can be copied directly.
  for (Eigen::Index r = 0; r < matrix.rows(); ++r) rows[r].assign(matrix.row(r).data(), matrix.row(r).data() + matrix.cols());
  return rows;
}

// Each row scaled to unit length, unless its sum of squares is not above 0
// (a NaN sum is, so a non-finite row turns NaN throughout).
void normalizeRows(Matrix& matrix) {
  for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
    const double squares = matrix.row(r).squaredNorm();
    // A zero row stays zero, so its cosine scores later come out 0.
    if (!(squares <= 0)) matrix.row(r) *= 1.0 / std::sqrt(squares);
  }
}

bool allFinite(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool allFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Keeps the indices of embeddings whose 256-value vector is all finite. When none qualify, it
// returns every index so clustering still has input; empty input gives an empty list.
std::vector<int64_t> OfflineDiarizerManager::selectTrainingEmbeddings(const std::vector<TimedEmbedding>& timedEmbeddings) {
  std::vector<int64_t> chosen;
  for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) {
    if (allFinite(timedEmbeddings[i].embedding256)) chosen.push_back(static_cast<int64_t>(i));
  }
  if (chosen.empty()) {
    for (std::size_t i = 0; i < timedEmbeddings.size(); ++i) chosen.push_back(static_cast<int64_t>(i));
  }
  return chosen;
}

std::pair<std::vector<std::vector<double>>, std::map<int64_t, int64_t>> OfflineDiarizerManager::computeCentroids(
    const std::vector<std::vector<double>>& trainingEmbeddings, const VBxOutput& vbxOutput,
    const std::vector<int64_t>& initialClusters) {
  // When k-means replaced the labels, its centroids are used as they are, with the identity map k
  // → k.
  if (vbxOutput.wasAdjusted && !vbxOutput.centroids.empty()) {
    std::map<int64_t, int64_t> map;
    for (std::size_t k = 0; k < vbxOutput.centroids.size(); ++k) map[static_cast<int64_t>(k)] = static_cast<int64_t>(k);
    return {vbxOutput.centroids, map};
  }
  // Otherwise, speakers whose VBx weight exceeds activeClusterEpsilon each get a
  // responsibility-weighted mean of the training embeddings.
  if (!vbxOutput.gamma.empty() && !vbxOutput.pi.empty()) {
    std::vector<int64_t> active;
    for (std::size_t k = 0; k < vbxOutput.pi.size(); ++k) {
      if (vbxOutput.pi[k] > VBxOutput::activeClusterEpsilon) active.push_back(static_cast<int64_t>(k));
    }
    if (!active.empty()) {
      // The width comes from the first training embedding; toMatrix pads or cuts the other rows to
      // it.
      const auto width = static_cast<Eigen::Index>(trainingEmbeddings.empty() ? 0 : trainingEmbeddings.front().size());
      const Matrix X = toMatrix(trainingEmbeddings, width);
      // Only positive responsibilities weigh in.
      Matrix weights = Matrix::Zero(X.rows(), static_cast<Eigen::Index>(active.size()));
      // Rows beyond the responsibilities given keep weight 0.
      for (Eigen::Index t = 0; t < X.rows() && t < static_cast<Eigen::Index>(vbxOutput.gamma.size()); ++t) {
        const auto& row = vbxOutput.gamma[t];
        for (std::size_t j = 0; j < active.size(); ++j) {
          const auto k = static_cast<std::size_t>(active[j]);
          if (k < row.size() && row[k] > 0) weights(t, static_cast<Eigen::Index>(j)) = row[k];
        }
      }
      // Row j is Σ_t w(t, j)·x_t, divided below by Σ_t w(t, j). For example, [1, 0] with weight
      // 0.75 and [0, 1] with weight 0.25 give [0.75, 0.25].
      Matrix centroids = weights.transpose() * X;
      std::map<int64_t, int64_t> map;
      for (std::size_t j = 0; j < active.size(); ++j) {
        const double total = weights.col(static_cast<Eigen::Index>(j)).sum();
        if (total > 0) {
          centroids.row(static_cast<Eigen::Index>(j)) /= total;
        } else {
          // A speaker with no positive weight gets a zero centroid, which then scores 0 against
          // every embedding.
          centroids.row(static_cast<Eigen::Index>(j)).setZero();
        }
        // Maps each VBx speaker index to its centroid row: active speakers {0, 2} give 0 → 0 and 2
        // → 1.
        map[active[j]] = static_cast<int64_t>(j);
      }
      return {toRows(centroids), map};
    }
  }
  // Used when VBx left no responsibilities, no weights or no active speaker.
  return computeCentroidsFromClusters(trainingEmbeddings, initialClusters);
}

std::pair<std::vector<std::vector<double>>, std::map<int64_t, int64_t>>
OfflineDiarizerManager::computeCentroidsFromClusters(const std::vector<std::vector<double>>& embeddings,
                                                     const std::vector<int64_t>& clusters) {
  // Empty input, or a label count that differs from the embedding count, gives no centroids and an
  // empty map.
  if (embeddings.empty() || embeddings.size() != clusters.size()) return {};
  std::map<int64_t, std::pair<std::vector<double>, int64_t>> sums;
  for (std::size_t i = 0; i < embeddings.size(); ++i) {
    auto& [sum, count] = sums[clusters[i]];
    // The sum grows to the longest member, and shorter members add nothing to the extra positions
    // but still count in the divisor.
    if (sum.size() < embeddings[i].size()) sum.resize(embeddings[i].size(), 0.0);
    for (std::size_t d = 0; d < embeddings[i].size(); ++d) sum[d] += embeddings[i][d];
    ++count;
  }
  std::vector<std::vector<double>> centroids;
  std::map<int64_t, int64_t> map;
  // std::map iterates labels in ascending order, so labels {3, 1, 3} give centroid 0 for label 1
  // and centroid 1 for label 3.
  for (auto& [label, entry] : sums) {
    auto& [sum, count] = entry;
    for (double& value : sum) value /= static_cast<double>(count);
    map[label] = static_cast<int64_t>(centroids.size());
    centroids.push_back(std::move(sum));
  }
  return {centroids, map};
}

std::vector<std::vector<double>> OfflineDiarizerManager::computeFallbackCentroids(
    const std::vector<std::vector<double>>& embeddings) {
  if (embeddings.empty()) return {};
  // One centroid: the mean of all embeddings at the first one's width, ignoring values beyond that
  // width.
  std::vector<double> mean(embeddings.front().size(), 0.0);
  for (const auto& embedding : embeddings) {
    for (std::size_t d = 0; d < mean.size() && d < embedding.size(); ++d) mean[d] += embedding[d];
  }
  const double scale = 1.0 / static_cast<double>(embeddings.size());
  for (double& value : mean) value *= scale;
  return {mean};
}

std::vector<std::vector<double>> OfflineDiarizerManager::centroidScores(
    const std::vector<std::vector<double>>& embeddingFeatures, const std::vector<std::vector<double>>& centroids) {
  const std::size_t N = embeddingFeatures.size();
  const std::size_t K = centroids.size();
  std::vector<std::vector<double>> scores(N, std::vector<double>(K, 0.0));
  if (N == 0 || K == 0) return scores;
  const std::size_t width = centroids.front().size();
  // The batched path needs one positive width shared by every centroid and every embedding.
  const bool uniform =
      width > 0 &&
      std::all_of(centroids.begin(), centroids.end(), [&](const auto& c) { return c.size() == width; }) &&
      std::all_of(embeddingFeatures.begin(), embeddingFeatures.end(), [&](const auto& e) { return e.size() == width; });
  if (uniform) {
    Matrix E = toMatrix(embeddingFeatures, static_cast<Eigen::Index>(width));
    Matrix C = toMatrix(centroids, static_cast<Eigen::Index>(width));
    normalizeRows(E);
    normalizeRows(C);
    // Dot products of unit rows: an N × K table of cosine similarities.
    const Matrix table = E * C.transpose();
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t k = 0; k < K; ++k) scores[i][k] = table(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k));
    }
    return scores;
  }
  // Vectors of mixed lengths: each pair on its own, 0 where they differ.
  const auto normalized = [](const std::vector<double>& v) {
    Matrix row = toMatrix({v}, static_cast<Eigen::Index>(v.size()));
    normalizeRows(row);
    return row;
  };
  std::vector<Matrix> unitCentroids;
  for (const auto& centroid : centroids) unitCentroids.push_back(normalized(centroid));
  for (std::size_t i = 0; i < N; ++i) {
    // An empty embedding keeps score 0 against every centroid.
    if (embeddingFeatures[i].empty()) continue;
    const Matrix unit = normalized(embeddingFeatures[i]);
    for (std::size_t k = 0; k < K; ++k) {
      // A pair of different lengths keeps score 0.
      if (centroids[k].size() == embeddingFeatures[i].size()) scores[i][k] = unit.row(0).dot(unitCentroids[k].row(0));
    }
  }
  return scores;
}

std::vector<int64_t> OfflineDiarizerManager::assignEmbeddings(const std::vector<std::vector<double>>& embeddingFeatures,
                                                              const std::vector<std::vector<double>>& centroids) {
  const auto scores = centroidScores(embeddingFeatures, centroids);
  // Picks the highest score per embedding. The strict > keeps the lower index on ties, so an
  // all-zero row, or one with no centroids, maps to 0.
  std::vector<int64_t> assignments(scores.size(), 0);
  for (std::size_t i = 0; i < scores.size(); ++i) {
    for (std::size_t k = 1; k < scores[i].size(); ++k) {
      if (scores[i][k] > scores[i][static_cast<std::size_t>(assignments[i])]) assignments[i] = static_cast<int64_t>(k);
    }
  }
  return assignments;
}

std::vector<std::vector<int64_t>> OfflineDiarizerManager::buildChunkAssignments(
    const SegmentationOutput& segmentation, const std::vector<TimedEmbedding>& timedEmbeddings,
    const std::vector<int64_t>& assignments, int64_t clusterCount) {
  const int64_t chunks = std::max<int64_t>(segmentation.numChunks, 0);
  const int64_t speakers = std::max<int64_t>(segmentation.numSpeakers, 0);
  // −2 marks a chunk/speaker slot that no embedding fills.
  std::vector<std::vector<int64_t>> table(static_cast<std::size_t>(chunks),
                                          std::vector<int64_t>(static_cast<std::size_t>(speakers), -2));
  for (std::size_t i = 0; i < timedEmbeddings.size() && i < assignments.size(); ++i) {
    const int64_t c = timedEmbeddings[i].chunkIndex;
    const int64_t s = timedEmbeddings[i].speakerIndex;
    const int64_t a = assignments[i];
    // Entries out of range, or with a cluster outside [0, clusterCount), are skipped; a later
    // entry for the same slot overwrites an earlier one.
    if (c >= 0 && c < chunks && s >= 0 && s < speakers && a >= 0 && a < clusterCount) table[c][s] = a;
  }
  return table;
}

std::vector<ChunkEmbedding> OfflineDiarizerManager::buildPublicChunkEmbeddings(
    const std::vector<TimedEmbedding>& timedEmbeddings, const std::vector<int64_t>& assignments,
    const AppLogger& logger) {
  if (timedEmbeddings.size() != assignments.size()) {
    logger.warning("Chunk embeddings (" + std::to_string(timedEmbeddings.size()) + ") and assignments (" +
                   std::to_string(assignments.size()) + ") differ in number; the extra entries are left out");
  }
  std::vector<ChunkEmbedding> chunks;
  // Pairs run up to the shorter of the two lists.
  for (std::size_t i = 0; i < timedEmbeddings.size() && i < assignments.size(); ++i) {
    const TimedEmbedding& embedding = timedEmbeddings[i];
    ChunkEmbedding chunk;
    // Ids are one-based: cluster 0 becomes "S1", and any negative cluster becomes
    // unassignedSpeakerId.
    chunk.speakerId = assignments[i] >= 0 ? "S" + std::to_string(assignments[i] + 1) : unassignedSpeakerId;
    chunk.chunkIndex = embedding.chunkIndex;
    chunk.speakerIndex = embedding.speakerIndex;
    chunk.startTimeSeconds = embedding.startTime;
    chunk.endTimeSeconds = embedding.endTime;
    chunk.embedding256 = embedding.embedding256;
    chunk.rho128 = embedding.rho128;
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

void OfflineDiarizerManager::exportEmbeddings(const std::vector<TimedEmbedding>& embeddings,
                                              const std::vector<int64_t>& assignments, const std::string& path,
                                              const AppLogger& logger) {
  // The JSON writer would print a non-finite number as null, a file that no
  // longer reads back as the embeddings: refuse before writing anything.
  for (std::size_t i = 0; i < embeddings.size(); ++i) {
    const TimedEmbedding& e = embeddings[i];
    if (!std::isfinite(e.startTime) || !std::isfinite(e.endTime) || !allFinite(e.embedding256) || !allFinite(e.rho128)) {
      throw OfflineDiarizationError::exportFailed("embedding " + std::to_string(i) + " (chunk " +
                                                  std::to_string(e.chunkIndex) + ", speaker " +
                                                  std::to_string(e.speakerIndex) + ") holds a non-finite number");
    }
  }
  // ordered_json keeps the keys in insertion order in the written file.
  nlohmann::ordered_json payload = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < embeddings.size(); ++i) {
    const TimedEmbedding& e = embeddings[i];
    nlohmann::ordered_json entry;
    entry["chunkIndex"] = e.chunkIndex;
    entry["speakerIndex"] = e.speakerIndex;
    entry["startFrame"] = e.startFrame;
    entry["endFrame"] = e.endFrame;
    entry["startTime"] = e.startTime;
    entry["endTime"] = e.endTime;
    entry["embedding256"] = e.embedding256;
    entry["rho128"] = e.rho128;
    // An embedding with no assignment is written with −2, the same marker the chunk table uses.
    entry["cluster"] = i < assignments.size() ? assignments[i] : int64_t{-2};
    payload.push_back(std::move(entry));
  }
  platform::writeFileAtomically(std::filesystem::path(path), payload.dump());
  logger.info("Exported " + std::to_string(embeddings.size()) + " embeddings to " + path);
}

double OfflineDiarizerManager::postProcessingSeconds(double prepareWallSeconds, double clusterWallSeconds,
                                                     double segmentationSeconds, double embeddingExtractionSeconds,
                                                     double speakerClusteringSeconds) {
  // Leftover time is total wall time minus the measured stages, e.g. (10 + 4) − 3 − 5 − 2 = 4. A
  // negative or NaN result becomes 0.
  const double post = ((prepareWallSeconds + clusterWallSeconds) - segmentationSeconds) - embeddingExtractionSeconds -
                      speakerClusteringSeconds;
  return post < 0 || std::isnan(post) ? 0.0 : post;
}

}  // namespace tessaro
