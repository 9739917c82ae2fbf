#pragma once
// The joint network's duration class as a number of encoder frames.

#include <cstdint>
#include <vector>

namespace tessaro::TdtDurationMapping {

// durationBins[index]; throws ASRError.processingFailed "Duration bin index
// out of range: <index>" outside the list.
int64_t mapDurationBin(int64_t index, const std::vector<int64_t>& durationBins);

}  // namespace tessaro::TdtDurationMapping
