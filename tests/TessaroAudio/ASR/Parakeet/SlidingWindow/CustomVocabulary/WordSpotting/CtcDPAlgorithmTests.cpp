/*
 * Checks the keyword alignment tables and the occurrence search, first against full enumeration
 * and then on hand-built matrices. Over random small matrices, fillDPTable is compared cell by
 * cell with the brute-force reference: its score, backtrack (the start frame) and lastMatch (one
 * past the last token emission). matrixOf then builds four-entry rows, with blank id 3 passed
 * unless stated, for ctcWordSpotMultiple: scores divided by the non-wildcard token count, the
 * threshold, merging of overlapping occurrences when its flag is set, and searches that cannot
 * succeed.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcDPAlgorithm.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcAlignmentBruteForce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>
#include <random>
#include <set>
#include <utility>

namespace tessaro {
namespace {

using LogProbs = CtcDPAlgorithm::LogProbs;
using test::BruteForce;
using test::randomMatrix;
using test::randomTokens;

TEST(CtcDPAlgorithm, TablesEqualTheBestOfEveryAlignment) {
  // Frames 1 to 8, four symbols, blank 3, and one to three tokens from -1 (wildcard) to 2, which
  // keeps enumeration cheap over 400 rounds.
  std::mt19937 random(2029);
  for (int round = 0; round < 400; ++round) {
    const std::size_t frames = 1 + random() % 8;
    const LogProbs matrix = randomMatrix(random, frames, 4);
    const auto tokens = randomTokens(random, 1 + random() % 3);
    const BruteForce reference(matrix, tokens, 3);
    const auto tables = CtcDPAlgorithm::fillDPTable(matrix, tokens, 3);
    // One row per frame plus row 0, which comes before any frame.
    ASSERT_EQ(tables.dp.size(), frames + 1);
    const bool hasWildcard = std::count(tokens.begin(), tokens.end(), -1) > 0;
    for (std::size_t t = 0; t <= frames; ++t) {
      // Column 0, the empty prefix, costs nothing on every row, so a match may begin at any frame.
      EXPECT_EQ(tables.dp[t][0], 0.0f);
      for (std::size_t i = 1; i <= tokens.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(round) + " row " + std::to_string(t) + " column " + std::to_string(i));
        const auto& expected = reference.cell(t, i);
        ASSERT_EQ(tables.dp[t][i], expected.score);
        const std::pair<std::int64_t, std::int64_t> span{tables.backtrack[t][i], tables.lastMatch[t][i]};
        // No alignment reaches this cell, so backtrack and lastMatch keep their initial 0.
        if (expected.spans.empty()) {
          EXPECT_EQ(span, std::make_pair(std::int64_t{0}, std::int64_t{0}));
          continue;
        }
        // Among tied best alignments, any one (start, one past the last token emission) is
        // accepted.
        EXPECT_TRUE(expected.spans.count(span)) << span.first << "…" << span.second;
        // Without wildcards continuous values leave one best alignment.
        if (!hasWildcard) {
          EXPECT_EQ(expected.spans.size(), 1u);
        }
      }
    }
  }
}

// Rows filled with `fill`, then the given entries.
LogProbs matrixOf(std::size_t frames, float fill, std::initializer_list<std::tuple<std::size_t, std::size_t, float>> entries) {
  LogProbs matrix(frames, std::vector<float>(4, fill));
  for (const auto& [frame, id, value] : entries) matrix[frame][id] = value;
  return matrix;
}

using Detection = CtcDPAlgorithm::Detection;

TEST(CtcDPAlgorithm, NonWildcardCountIgnoresWildcards) {
  EXPECT_EQ(CtcDPAlgorithm::nonWildcardCount(std::vector<std::int64_t>{-1, 4, -1, 7}), 2);
  EXPECT_EQ(CtcDPAlgorithm::nonWildcardCount(std::vector<std::int64_t>{}), 0);
}

TEST(CtcDPAlgorithm, EmptyKeywordLeavesTheTablesAsInitialised) {
  // Three frames give four rows, and each holds only column 0.
  const auto tables = CtcDPAlgorithm::fillDPTable(matrixOf(3, -1.0f, {}), {}, 3);
  ASSERT_EQ(tables.dp.size(), 4u);
  for (const auto& row : tables.dp) EXPECT_EQ(row, std::vector<float>{0.0f});
}

TEST(CtcDPAlgorithm, LoneWildcardSpansTheWholeMatrixOnce) {
  const LogProbs matrix = matrixOf(5, -2.0f, {});
  const std::vector<std::int64_t> wildcard{-1};
  // The wildcard emits at no cost, so the best path stays on it for all five frames: score 0 over
  // frames 0 to 5, not divided since no token is counted. A threshold of 0 still admits 0, so the
  // bar is inclusive; 0.5 rejects it.
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, wildcard, 0.0f, true, 3), (std::vector<Detection>{{0.0f, 0, 5}}));
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, wildcard, -4.0f, false, 3),
            (std::vector<Detection>{{0.0f, 0, 5}}));
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, wildcard, 0.5f, true, 3).empty());
}

TEST(CtcDPAlgorithm, DoubledTokenNeedsABlankFrameBetween) {
  const std::vector<std::int64_t> doubled{1, 1};
  const LogProbs two = matrixOf(2, -1.0f, {});
  // Equal tokens cannot skip into each other, so two frames can't hold them; three frames can, as
  // 1, blank, 1: (-1 - 1 - 1) / 2 tokens = -1.5.
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(two, doubled, -1e30f, true, 3).empty());
  const LogProbs three = matrixOf(3, -1.0f, {});
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(three, doubled, -1e30f, true, 3),
            (std::vector<Detection>{{-1.5f, 0, 3}}));
}

TEST(CtcDPAlgorithm, EqualScoreRunYieldsItsLastRow) {
  // Token 0 at frame 0, then blanks of log-probability exactly 0: the score
  // stays -1 over rows 1…4 and falls at row 5.
  const LogProbs middle = matrixOf(5, -9.0f, {{0, 0, -1.0f}, {1, 3, 0.0f}, {2, 3, 0.0f}, {3, 3, 0.0f}, {4, 3, -5.0f}});
  const std::vector<std::int64_t> token{0};
  // Rows 1 to 4 tie at -1 yet only one detection comes out, and it ends at frame 1, one past the
  // token's emission, not at the run's last row.
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(middle, token, -100.0f, false, 3),
            (std::vector<Detection>{{-1.0f, 0, 1}}));
  // A run that reaches the last row still yields one occurrence.
  const LogProbs end = matrixOf(4, -9.0f, {{0, 0, -1.0f}, {1, 3, 0.0f}, {2, 3, 0.0f}, {3, 3, 0.0f}});
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(end, token, -100.0f, false, 3),
            (std::vector<Detection>{{-1.0f, 0, 1}}));
}

TEST(CtcDPAlgorithm, OverlappingOccurrencesOfEqualScoreMergeKeepingTheEarlierStart) {
  // "0 1" at frames 0–1 and again at frames 2–3; everything else is unlikely.
  const LogProbs matrix = matrixOf(4, -30.0f, {{0, 0, -1.0f}, {1, 1, -1.0f}, {2, 0, -1.0f}, {3, 1, -1.0f}});
  const std::vector<std::int64_t> tokens{0, 1};
  // Each occurrence scores (-1 - 1) / 2 = -1. With the flag false both are reported; with it set
  // they become one span from 0 to 4 that keeps the earlier start.
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, tokens, -10.0f, false, 3),
            (std::vector<Detection>{{-1.0f, 0, 2}, {-1.0f, 2, 4}}));
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, tokens, -10.0f, true, 3),
            (std::vector<Detection>{{-1.0f, 0, 4}}));
  // A strictly better later occurrence gives the merged span its start.
  LogProbs better = matrix;
  better[3][1] = -0.5f;
  // The second occurrence now scores (-1 - 0.5) / 2 = -0.75, and the merged result takes that
  // score and its start, 2.
  EXPECT_EQ(CtcDPAlgorithm::ctcWordSpotMultiple(better, tokens, -10.0f, true, 3),
            (std::vector<Detection>{{-0.75f, 2, 4}}));
}

TEST(CtcDPAlgorithm, ImpossibleSearchesFindNothing) {
  // A token outside the row, no frames, no tokens, more tokens than frames.
  const LogProbs matrix = matrixOf(3, -2.0f, {});
  const std::vector<std::int64_t> unmatched{9};
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, unmatched, -1e30f, true, 3).empty());
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple({}, std::vector<std::int64_t>{1}, -1e30f, true, 3).empty());
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, {}, -1e30f, true, 3).empty());
  // Four tokens need at least four frames, and only three are given.
  EXPECT_TRUE(CtcDPAlgorithm::ctcWordSpotMultiple(matrix, std::vector<std::int64_t>{0, 1, 2, 0}, -1e30f, true, 3).empty());
}

TEST(CtcDPAlgorithm, BlankOutsideTheRowCostsNothing) {
  const LogProbs matrix = matrixOf(4, -3.0f, {{1, 2, -0.5f}});
  // Blank id 40 lies outside the four-entry rows, so blank emissions add 0.
  const auto tables = CtcDPAlgorithm::fillDPTable(matrix, std::vector<std::int64_t>{2}, 40);
  // After the token at frame 1, trailing "blanks" keep the score unchanged.
  EXPECT_EQ(tables.dp[2][1], -0.5f);
  EXPECT_EQ(tables.dp[4][1], -0.5f);
  // The match starts at frame 1, and lastMatch 2 is one past the token's frame.
  EXPECT_EQ(tables.backtrack[4][1], 1);
  EXPECT_EQ(tables.lastMatch[4][1], 2);
}

}  // namespace
}  // namespace tessaro
