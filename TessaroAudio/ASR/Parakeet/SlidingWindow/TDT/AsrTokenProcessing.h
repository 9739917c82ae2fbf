#pragma once
// Turning decoded tokens into what callers see: the utterance confidence,
// timed tokens in seconds, and newer-window tokens without the part they
// repeat from an older window. The recognizer manager forwards to these.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/core/Environment.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro::AsrTokenProcessing {

inline constexpr double secondsPerFrame = 0.08;

// 0.1 for an empty transcript; 0.5 (with a warning) when the confidences are
// missing or miscounted; otherwise their mean, limited to 0.1…1.0.
float calculateConfidence(int64_t tokenCount, bool isEmpty, std::span<const float> tokenConfidences,
                          const AppLogger& logger);

// Every token start moves this many frames earlier: "TDT_EMISSION_DELAY_FRAMES"
// as a decimal integer, 1 when unset or malformed.
int64_t emissionDelayFrames(const platform::Environment& environment);

// Timed tokens sorted by frame; empty when the lists do not pair up. Texts
// come from `vocabulary` ("token_<id>" when missing) with "▁" as a space.
std::vector<TokenTiming> createTokenTimings(std::span<const int64_t> tokenIds, std::span<const int64_t> timestamps,
                                            std::span<const float> confidences,
                                            std::span<const int64_t> tokenDurations,
                                            const TokenVocabulary& vocabulary,
                                            const platform::Environment& environment);

struct DeduplicatedTokens {
  std::vector<int64_t> deduped;
  int64_t removedCount = 0;
};

// `current` without the tokens at its front that repeat the end of
// `previous`: a repeated punctuation token at the seam, then an exact
// suffix–prefix overlap, or else a run found by the bounded search.
DeduplicatedTokens removeDuplicateTokenSequence(std::span<const int64_t> previous, std::span<const int64_t> current,
                                                int64_t maxOverlap,
                                                std::optional<std::span<const int64_t>> previousTimestamps,
                                                std::optional<std::span<const int64_t>> currentTimestamps,
                                                int64_t frameTolerance, int64_t boundarySearchFrames,
                                                const AppLogger& logger);

}  // namespace tessaro::AsrTokenProcessing
