#pragma once
// Best-path CTC alignment of one keyword's tokens against a matrix of
// per-frame log-probabilities, where the keyword may begin and end at any
// frame: it spots a word inside a longer utterance. A token id of -1
// (ContextBiasingConstants::wildcardTokenId) matches any stretch of frames.
//
// Scores are natural logs in 32-bit floats. Frames count from 0; end frames
// are exclusive. Pure functions: safe to call from any thread at once.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tessaro {

struct CtcDPAlgorithm {
  CtcDPAlgorithm() = delete;

  using LogProbs = std::vector<std::vector<float>>;

  // The score of a cell no alignment reaches; a predecessor at or below half
  // of it counts as unreachable.
  static constexpr float unreachable = -std::numeric_limits<float>::max();
  static constexpr float unreachableThreshold = unreachable / 2;

  // Tables of T + 1 rows (row t: after the first t frames) by N + 1 columns
  // (column i: the first i tokens matched).
  struct Tables {
    std::vector<std::vector<float>> dp;               // best score; column 0 is 0
    std::vector<std::vector<std::int64_t>> backtrack; // frame where that path began
    std::vector<std::vector<std::int64_t>> lastMatch; // one past its last token or wildcard frame
  };

  struct Detection {
    float score = 0;
    std::int64_t startFrame = 0;
    std::int64_t endFrame = 0;
    bool operator==(const Detection&) const = default;
  };

  // Fills the tables. Token ids outside 0…V-1 (other than the wildcard) are
  // never matched; a blank id outside the row costs nothing.
  static Tables fillDPTable(const LogProbs& logProbs, std::span<const std::int64_t> keywordTokens,
                            std::int64_t blankId);

  // Tokens other than the wildcard.
  static std::int64_t nonWildcardCount(std::span<const std::int64_t> tokens);

  // Every occurrence: rows whose normalised score is a peak (not below the
  // row before, above the row after) and at least `minScore`; when none is,
  // the best row if it reaches `minScore`. With `mergeOverlap` overlapping
  // occurrences become one, ordered by start frame.
  static std::vector<Detection> ctcWordSpotMultiple(const LogProbs& logProbs,
                                                    std::span<const std::int64_t> keywordTokens, float minScore,
                                                    bool mergeOverlap, std::int64_t blankId);

  // The normalised score, start and end of the best alignment ending at each
  // row 0…T, computed like fillDPTable's last column without keeping the
  // other columns: what the searches read of the tables.
  struct LastColumn {
    std::vector<float> dp;
    std::vector<std::int64_t> backtrack;
    std::vector<std::int64_t> lastMatch;
  };
  // `logProbs` may be a stretch of a larger matrix's rows.
  static LastColumn fillLastColumn(std::span<const std::vector<float>> logProbs,
                                   std::span<const std::int64_t> keywordTokens, std::int64_t blankId);
};

}  // namespace tessaro
