#include "TessaroAudio/Diarizer/Offline/Core/VBxOutput.h"

#include <set>

namespace tessaro {

int64_t VBxOutput::activeClusterCount() const {
  if (pi.empty()) return numClusters;
  int64_t count = 0;
  for (double weight : pi) {
    if (weight > activeClusterEpsilon) ++count;
  }
  return count;
}

int64_t VBxOutput::assignedClusterCount() const {
  if (gamma.empty()) return activeClusterCount();
  std::set<size_t> winners;
  for (const auto& row : gamma) {
    if (row.empty()) continue;
    size_t best = 0;
    for (size_t k = 1; k < row.size(); ++k) {
      // A NaN compares false either way: it never wins and never loses a lead it holds.
      if (row[k] > row[best]) best = k;
    }
    winners.insert(best);
  }
  return winners.empty() ? activeClusterCount() : static_cast<int64_t>(winners.size());
}

}  // namespace tessaro
