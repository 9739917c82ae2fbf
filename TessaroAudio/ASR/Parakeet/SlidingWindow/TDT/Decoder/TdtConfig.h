#pragma once
// Settings of the token-and-duration (TDT) decoding loop. A plain value: the
// constructor stores what it is given, without validation.

#include <cstdint>
#include <vector>

namespace tessaro {

struct TdtConfig {
  // Carried with the decoding settings; the greedy loop always decodes
  // durations, so nothing reads it.
  bool includeTokenDuration = true;
  // Most tokens emitted at one encoder frame before a one-frame advance is
  // forced; also the most iterations of the end-of-audio flush.
  int64_t maxSymbolsPerStep = 10;
  // Duration class i advances durationBins[i] encoder frames.
  std::vector<int64_t> durationBins{0, 1, 2, 3, 4};
  // The blank token; also what the decoder is fed before any emission.
  int64_t blankId = 8192;
  // Start positions of the newer window that the bounded duplicate search tries.
  int64_t boundarySearchFrames = 20;
  // Most non-blank decisions one decoding call accepts.
  int64_t maxTokensPerChunk = 150;
  // The flush of the last window stops after this many blanks in a row.
  int64_t consecutiveBlankLimit = 5;

  static const TdtConfig& defaultConfig() {
    static const TdtConfig config{};
    return config;
  }
};

}  // namespace tessaro
