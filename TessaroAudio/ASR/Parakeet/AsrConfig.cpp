/*
 * Builds the immutable recognizer settings, clamping the worker count and the seam-gap minimum
 * once in the constructor, and hands out one shared default instance.
 */
#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

// NaN is tested first because std::max(NaN, 0.5) returns its first argument, NaN. Example: a
// seam-gap minimum of 0.2 becomes 0.5 and 2.0 stays 2.0; a concurrency of 0 or −3 becomes 1.
ASRConfig::ASRConfig(int64_t sampleRate, TdtConfig tdtConfig, int64_t encoderHiddenSize,
                     int64_t parallelChunkConcurrency, bool streamingEnabled, int64_t streamingThreshold,
                     std::optional<bool> melChunkContext, bool dualDecodeArbitration, bool seamGapRepair,
                     double seamGapRepairMinGapSeconds)
    : sampleRate_(sampleRate),
      tdtConfig_(std::move(tdtConfig)),
      encoderHiddenSize_(encoderHiddenSize),
      parallelChunkConcurrency_(std::max<int64_t>(parallelChunkConcurrency, 1)),
      streamingEnabled_(streamingEnabled),
      streamingThreshold_(streamingThreshold),
      melChunkContextOverride_(melChunkContext),
      dualDecodeArbitration_(dualDecodeArbitration),
      seamGapRepair_(seamGapRepair),
      seamGapRepairMinGapSeconds_(std::isnan(seamGapRepairMinGapSeconds) ? 0.5
                                                                           : std::max(seamGapRepairMinGapSeconds, 0.5)) {}

const ASRConfig& ASRConfig::defaultConfig() {
  // A function-local static is built on the first call, with its initialization synchronized by
  // the language, and lives until exit, so the returned reference stays valid.
  static const ASRConfig config{};
  return config;
}

}  // namespace tessaro
