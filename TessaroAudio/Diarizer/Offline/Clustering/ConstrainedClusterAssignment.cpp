/*
 * Groups rows by chunk index and solves a maximum-score Hungarian assignment within each group
 * alone. Each row's assigned column is written back at the row's original position. An assignment
 * gives each column to at most one row, so two rows of one chunk never share a cluster.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/ConstrainedClusterAssignment.h"

#include "TessaroAudio/Diarizer/HungarianAssignment.h"

#include <algorithm>
#include <map>

namespace tessaro {

std::vector<int64_t> ConstrainedClusterAssignment::assign(const std::vector<std::vector<double>>& scores,
                                                          const std::vector<int64_t>& chunkIndices) {
  std::vector<int64_t> result(scores.size(), -2);
  const size_t paired = std::min(scores.size(), chunkIndices.size());
  std::map<int64_t, std::vector<size_t>> groups;
  for (size_t row = 0; row < paired; ++row) groups[chunkIndices[row]].push_back(row);
  for (const auto& [chunk, rows] : groups) {
    std::vector<std::vector<double>> groupScores;
    groupScores.reserve(rows.size());
    for (size_t row : rows) groupScores.push_back(scores[row]);
    const auto answer = HungarianAssignment::maxScoreAssignment(groupScores);
    // An answer of -1 is turned into -2, the same mark used for rows that were never grouped.
    for (size_t k = 0; k < rows.size(); ++k) result[rows[k]] = answer[k] == -1 ? -2 : answer[k];
  }
  return result;
}

}  // namespace tessaro
