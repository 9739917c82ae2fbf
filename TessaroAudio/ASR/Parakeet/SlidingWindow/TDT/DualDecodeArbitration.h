#pragma once
// The decision of dual-decode arbitration: three chunk plans (A silence-
// aligned, B silence-aligned with warm-up prefixes, C evenly spaced) are
// decoded on the same few probe chunks, and their token counts, mean
// confidences and C's agreement with A pick the plan for the rest of the
// recording. Pure functions; the decoding itself is
// ChunkProcessor::processWithDualDecodeArbitration.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

enum class DualDecodePlan { a, b, c };

// One plan's probe transcripts in probe-position order, with the token count
// and the confidences summed in list order (single precision).
struct DualDecodeProbeTally {
  std::vector<ChunkTranscript> lists;
  int64_t tokenCount = 0;
  float confidenceSum = 0;
  void add(const ChunkTranscript& list);
};

struct DualDecodeFigures {
  int64_t nA = 0, nB = 0, nC = 0;
  float confA = 0, confB = 0, confC = 0;  // −inf for a plan without tokens
  float ratioB = 1, ratioC = 1;           // against A; 1 when A found nothing
  float agreement = 1;                    // share of A's tokens C confirms
};

// The figures of three tallies; a token of A is confirmed when C's list at
// the same position holds the same id within `toleranceFrames`.
DualDecodeFigures dualDecodeFigures(const DualDecodeProbeTally& a, const DualDecodeProbeTally& b,
                                    const DualDecodeProbeTally& c, int64_t toleranceFrames);

// C when it finds ≥ 15 % more tokens, confirms ≥ 75 % of A's and is within
// 0.03 of A's confidence; A when B finds under 60 % of A's tokens; B when it
// finds at most 90 % with a confidence above A's + 0.001; otherwise A.
DualDecodePlan chooseDualDecodePlan(const DualDecodeFigures& figures);

// "[dual-decode probe] A=(n=…, conf=…) B=(…) C=(…) B/A=… C/A=… C-agree=… -> A".
std::string dualDecodeProbeLogLine(const DualDecodeFigures& figures, DualDecodePlan plan);

// The shortest decimal that reads back to the same float, with ".0" on whole
// numbers ("1.0") and "-inf"/"inf"/"nan" for the special values.
std::string shortestFloatText(float value);

}  // namespace tessaro
