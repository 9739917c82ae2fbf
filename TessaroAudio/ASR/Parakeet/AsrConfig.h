#pragma once
// Settings of the batch transducer recognizer as a whole. Immutable once
// built: a component that needs other values builds a new one.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtConfig.h"

#include <cstdint>
#include <optional>

namespace tessaro {

class ASRConfig {
public:
  // Every argument is stored as given, except that fewer than one worker
  // becomes one and a seam-gap minimum below 0.5 s (or NaN) becomes 0.5 s.
  explicit ASRConfig(int64_t sampleRate = 16000, TdtConfig tdtConfig = TdtConfig::defaultConfig(),
                     int64_t encoderHiddenSize = 1024, int64_t parallelChunkConcurrency = 4,
                     bool streamingEnabled = true, int64_t streamingThreshold = 480000,
                     std::optional<bool> melChunkContext = std::nullopt, bool dualDecodeArbitration = false,
                     bool seamGapRepair = true, double seamGapRepairMinGapSeconds = 1.5);

  static const ASRConfig& defaultConfig();

  int64_t sampleRate() const { return sampleRate_; }
  const TdtConfig& tdtConfig() const { return tdtConfig_; }
  int64_t encoderHiddenSize() const { return encoderHiddenSize_; }
  // Workers decoding the chunks of long audio at once; never below 1.
  int64_t parallelChunkConcurrency() const { return parallelChunkConcurrency_; }
  // Files longer than streamingThreshold samples are transcribed from disk.
  bool streamingEnabled() const { return streamingEnabled_; }
  int64_t streamingThreshold() const { return streamingThreshold_; }
  std::optional<bool> melChunkContextOverride() const { return melChunkContextOverride_; }
  // Whether each chunk gets extra audio context for its mel features.
  bool melChunkContext() const { return melChunkContextOverride_.value_or(true); }
  bool dualDecodeArbitration() const { return dualDecodeArbitration_; }
  bool seamGapRepair() const { return seamGapRepair_; }
  double seamGapRepairMinGapSeconds() const { return seamGapRepairMinGapSeconds_; }

private:
  int64_t sampleRate_;
  TdtConfig tdtConfig_;
  int64_t encoderHiddenSize_;
  int64_t parallelChunkConcurrency_;
  bool streamingEnabled_;
  int64_t streamingThreshold_;
  std::optional<bool> melChunkContextOverride_;
  bool dualDecodeArbitration_;
  bool seamGapRepair_;
  double seamGapRepairMinGapSeconds_;
};

}  // namespace tessaro
