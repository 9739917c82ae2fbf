#pragma once
// The decoding loop's running result. The four lists are parallel: entry i of
// each describes the same emitted token.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessaro {

struct TdtHypothesis {
  float score = 0;  // sum of the emitted tokens' confidences
  std::vector<int64_t> ySequence;
  std::optional<TdtDecoderState> decState;
  std::vector<int64_t> timestamps;      // encoder frame of each token, from the start of the recording
  std::vector<int64_t> tokenDurations;  // in encoder frames
  std::vector<float> tokenConfidences;
  // The last non-blank token accepted, emitted or not.
  std::optional<int64_t> lastToken;
};

}  // namespace tessaro
