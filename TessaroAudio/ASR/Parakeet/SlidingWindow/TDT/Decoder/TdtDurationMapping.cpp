/*
 * Turns the joint's duration class into an encoder-frame advance by indexing the configured bins,
 * and throws for an index outside them. For example, bins {0,1,2,3,4} with index 3 give 3.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDurationMapping.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"

#include <string>

namespace tessaro::TdtDurationMapping {

int64_t mapDurationBin(int64_t index, const std::vector<int64_t>& durationBins) {
  if (index < 0 || index >= static_cast<int64_t>(durationBins.size()))
    throw ASRError::processingFailed("Duration bin index out of range: " + std::to_string(index));
  return durationBins[static_cast<std::size_t>(index)];
}

}  // namespace tessaro::TdtDurationMapping
