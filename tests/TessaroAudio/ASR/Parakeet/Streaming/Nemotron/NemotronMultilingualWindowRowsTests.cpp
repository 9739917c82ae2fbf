// The speculative window's rows: projected frames widened into the window,
// and the token each row of the batched logits picks, for float16 and
// float32 logits, dense and strided.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualWindowRows.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualDecoding.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tessaro::test {
namespace {

namespace ml = platform::ml;
namespace rows = NemotronMultilingualWindowRows;

// Blank sits at index 5 of the seven scores in ChooseRowTable, so the all-lowest case can tell
// "index 0" apart from "fell back to blank".
constexpr std::int64_t kBlank = 5;

TEST(NemotronMultilingualWindowRows, FillWidensEveryLayoutToTheSameRow) {
  std::vector<float> expected(640);
  // Values run from -1.0 to 1.0 in steps of 0.25 (j = 13 gives 13 % 9 = 4, so 0.0), all exact in
  // float16, so EXPECT_EQ can compare the widened float16 row with no tolerance.
  for (std::size_t j = 0; j < expected.size(); ++j) expected[j] = 0.25f * static_cast<float>(j % 9) - 1.0f;
  for (const auto type : {ml::DataType::float32, ml::DataType::float16}) {
    for (const bool padded : {false, true}) {
      const auto projected = decoding::makeArray({1, 3, 640}, type, padded);
      for (std::int64_t j = 0; j < 640; ++j) projected.setValue({0, 2, j}, expected[static_cast<std::size_t>(j)]);
      // Prefilled with 7.0, a value the expected row never holds, so any element fillWindowRow
      // leaves unwritten shows as a mismatch.
      std::vector<float> row(640, 7.0f);
      rows::fillWindowRow(row.data(), projected, 2);
      EXPECT_EQ(row, expected) << ml::dataTypeName(type) << (padded ? " padded" : "");
    }
  }
}

TEST(NemotronMultilingualWindowRows, ChooseRowTable) {
  const float lowest = std::numeric_limits<float>::lowest();
  struct Case {
    const char* name;
    std::vector<float> scores;
    std::int64_t contiguousFloat;  // dense float32
    // The two expectations differ only in the all-lowest case, where the dense float32 path and
    // the scanned path are expected to part ways.
    std::int64_t scanned;          // float16 or strided
  };
  const std::vector<Case> cases{
      {"one maximum", {0, 1, 3, 2, 0, 0, 0}, 2, 2},
      {"ties: the first", {0, 4, 0, 4, 0, 0, 0}, 1, 1},
      {"blank wins", {0, 0, 0, 0, 0, 9, 0}, kBlank, kBlank},
      {"nothing above the lowest float", std::vector<float>(7, lowest), 0, kBlank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = static_cast<std::int64_t>(c.scores.size());
    for (const auto type : {ml::DataType::float32, ml::DataType::float16}) {
      for (const bool padded : {false, true}) {
        // Two rows with scores written only into row 1, so chooseRow must read the row it is given
        // and not row 0.
        const auto logits = decoding::makeArray({1, 2, 1, v}, type, padded);
        for (std::int64_t i = 0; i < v; ++i) logits.setValue({0, 1, 0, i}, c.scores[static_cast<std::size_t>(i)]);
        // Only an unpadded float32 array counts as contiguous; float16 and every padded view go to
        // the scanned expectation.
        const bool contiguous = type == ml::DataType::float32 && !padded;
        EXPECT_EQ(rows::chooseRow(logits, 1, kBlank), contiguous ? c.contiguousFloat : c.scanned)
            << ml::dataTypeName(type) << (padded ? " padded" : "");
      }
    }
  }
}

TEST(NemotronMultilingualWindowRows, FirstMaximumAgreesWithAPlainScan) {
  // A fixed seed keeps every round repeatable.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> score(-40, 40);
  for (int round = 0; round < 50; ++round) {
    // Lengths run 1, 38, 75, … up to 1 + 49 × 37 = 1814, covering short and long spans.
    std::vector<float> scores(1 + static_cast<std::size_t>(round) * 37);
    // Scores are multiples of 1/8 in [-5, 5], so ties are common and first-maximum order is
    // exercised.
    for (auto& value : scores) value = static_cast<float>(score(random)) / 8.0f;
    // Rounds 3, 10, 17, 24, 31, 38 and 45 put a NaN in the middle; the reference's strict > never
    // takes it, so updateFirstMaximum must skip it too.
    if (round % 7 == 3) scores[scores.size() / 2] = std::numeric_limits<float>::quiet_NaN();
    // A running maximum of -3 with no index, as if carried from an earlier span: scores not above
    // -3 must leave both untouched.
    float best = -3.0f;
    std::int64_t index = -1;
    float expectedBest = best;
    std::int64_t expectedIndex = index;
    for (std::size_t i = 0; i < scores.size(); ++i)
      if (scores[i] > expectedBest) {
        expectedBest = scores[i];
        // The offset 100 matches the base passed to updateFirstMaximum, so the index it reports is
        // the base plus the position in the span.
        expectedIndex = 100 + static_cast<std::int64_t>(i);
      }
    rows::updateFirstMaximum(scores, 100, best, index);
    EXPECT_EQ(index, expectedIndex) << round;
    EXPECT_EQ(best, expectedBest) << round;
  }
}

}  // namespace
}  // namespace tessaro::test
