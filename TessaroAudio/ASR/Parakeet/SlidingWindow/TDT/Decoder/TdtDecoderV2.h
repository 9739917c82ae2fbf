#pragma once
// The decoder of the v2 and tdtCtc110m model sets: the same greedy
// token-and-duration loop as TdtDecoderV3, with the blank of those
// vocabularies (1024) and without any language filtering.

#include "TessaroAudio/ASR/Parakeet/AsrConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtHypothesis.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/Model.h"

#include <cstdint>

namespace tessaro {

class TdtDecoderV2 {
public:
  static constexpr int64_t blankId = 1024;

  // Stores `config` with its transducer blank set to 1024; every other field
  // is kept.
  explicit TdtDecoderV2(const ASRConfig& config);

  const ASRConfig& config() const { return config_; }

  // Decodes as TdtDecoderV3 (logger "TDT", this decoder's config, fresh
  // prediction options) with the window's language and vocabulary ignored.
  // Throws what TdtDecoderV3 throws.
  TdtHypothesis decodeWithTimings(const TdtDecodeWindow& window, const platform::ml::Model& decoderModel,
                                  const platform::ml::Model& jointModel, TdtDecoderState& decoderState,
                                  const platform::CancellationToken& cancellation = {}) const;

private:
  ASRConfig config_;
};

}  // namespace tessaro
