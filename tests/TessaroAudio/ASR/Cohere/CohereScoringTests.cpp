// The Cohere decoder's masks, logits reading, repetition penalty, no-repeat
// n-grams and the encoder's valid frame count.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "platform/ml/Float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

TEST(CohereScoringTests, RepetitionPenaltyTouchesEachHistoryIdOnce) {
  std::vector<float> scores{3.0f, -3.0f, 0.0f, 5.0f, 1.0f};
  // Positive scores are divided by the penalty (3 becomes 1.5) and negative ones multiplied (-3
  // becomes -6), while zero stays 0. Id 1, repeated three times, is penalised once, and ids 9 and
  // -1, outside the scores, are ignored.
  CoherePipeline::applyRepetitionPenalty(scores, {0, 1, 1, 1, 2, 9, -1}, 2.0f);
  EXPECT_EQ(scores, (std::vector<float>{1.5f, -6.0f, 0.0f, 5.0f, 1.0f}));

  std::vector<float> unchanged{3.0f, -3.0f};
  CoherePipeline::applyRepetitionPenalty(unchanged, {0, 1}, 1.0f);
  // A penalty of 1 or an empty history leaves the scores untouched.
  CoherePipeline::applyRepetitionPenalty(unchanged, {}, 2.0f);
  EXPECT_EQ(unchanged, (std::vector<float>{3.0f, -3.0f}));
}

TEST(CohereScoringTests, NoRepeatNgramBansWhatWouldRepeat) {
  const struct {
    std::vector<int64_t> history;
    int64_t n;
    std::vector<int64_t> banned;
  } cases[] = {
      {{7, 8, 9, 4, 7, 8}, 3, {9}},
      {{7, 8, 9, 7, 8, 5, 7, 8}, 3, {5, 9}},
      {{7, 8, 9, 4}, 1, {4, 7, 8, 9}},
      {{7, 8, 9, 7, 8}, 0, {}},
      {{7}, 3, {}},
      {{7, 7, 7}, 2, {7}},
      {{}, 1, {}},
  };
  for (const auto& c : cases) {
    std::vector<float> scores(12, 1.0f);
    CoherePipeline::applyNoRepeatNgram(scores, c.history, c.n);
    std::vector<int64_t> banned;
    for (int64_t i = 0; i < 12; ++i)
      if (scores[i] == -1e9f) banned.push_back(i);
      else EXPECT_EQ(scores[i], 1.0f);
    EXPECT_EQ(banned, c.banned) << "n " << c.n;
  }
}

TEST(CohereScoringTests, MasksBlockWithMinusTenThousandInTheCacheType) {
  for (auto type : {ml::DataType::float16, ml::DataType::float32, ml::DataType::float64}) {
    // A cross mask of length 6 with 4 valid frames opens the first 4 entries and blocks the rest
    // with -10000. A valid count at or above the length opens everything, and a negative count
    // blocks everything.
    const auto cross = CoherePipeline::buildCrossAttentionMask(6, 4, type);
    EXPECT_EQ(cross.shape(), (std::vector<int64_t>{1, 1, 1, 6}));
    EXPECT_EQ(cross.dataType(), type);
    EXPECT_EQ(cross.values(), (std::vector<double>{0, 0, 0, 0, -10000, -10000}));
    EXPECT_EQ(CoherePipeline::buildCrossAttentionMask(6, 9, type).values(), std::vector<double>(6, 0.0));
    EXPECT_EQ(CoherePipeline::buildCrossAttentionMask(3, -2, type).values(), std::vector<double>(3, -10000.0));

    // The static self mask always has 108 slots, and at position p it opens slots 0 to p. Without
    // it, the mask has p + 1 open entries.
    const auto first = CoherePipeline::buildSelfAttentionMask(0, true, type);
    EXPECT_EQ(first.shape(), (std::vector<int64_t>{1, 1, 1, 108}));
    EXPECT_EQ(first.value(0), 0.0);
    EXPECT_EQ(first.value(1), -10000.0);
    EXPECT_EQ(CoherePipeline::buildSelfAttentionMask(107, true, type).values(), std::vector<double>(108, 0.0));
    const auto growing = CoherePipeline::buildSelfAttentionMask(4, false, type);
    EXPECT_EQ(growing.shape(), (std::vector<int64_t>{1, 1, 1, 5}));
    EXPECT_EQ(growing.values(), std::vector<double>(5, 0.0));
  }
}

TEST(CohereScoringTests, LogitsAreReadInLogicalOrderWhateverTheirType) {
  const std::vector<float> values{1.5f, -2.0f, 0.25f, 7.0f, 3.0f, -0.5f};
  for (auto type : {ml::DataType::float16, ml::DataType::float32, ml::DataType::int32}) {
    const auto dense = ml::MultiArray::fromFloats({1, 2, 3}, values);
    ml::MultiArray typed({1, 2, 3}, type);
    typed.copyFrom(dense);
    // The result is compared with the typed array's own float view, so int32 rounding is expected
    // rather than flagged.
    EXPECT_EQ(CoherePipeline::copyLogitsFloat32(typed), typed.floatValues());
  }
  // A padded array: rows 8 apart, read through the strides.
  std::vector<uint16_t> storage(16, ml::floatToHalf(99.0f));
  for (int i = 0; i < 3; ++i) {
    storage[static_cast<std::size_t>(i)] = ml::floatToHalf(values[static_cast<std::size_t>(i)]);
    storage[static_cast<std::size_t>(8 + i)] = ml::floatToHalf(values[static_cast<std::size_t>(3 + i)]);
  }
  // Strides {8, 1} skip five filler entries of 99 per row, and none of them may appear in the
  // copy.
  const auto padded = ml::MultiArray::overMemory(storage.data(), storage.size() * 2, {2, 3}, ml::DataType::float16, {8, 1});
  EXPECT_EQ(CoherePipeline::copyLogitsFloat32(padded), values);
}

TEST(CohereScoringTests, ZeroFillClearsEveryElementType) {
  for (auto type : {ml::DataType::float16, ml::DataType::float32, ml::DataType::int32, ml::DataType::float64}) {
    ml::MultiArray array({2, 3}, type);
    array.fill(5.0);
    // Zero-fill must work for every element type, including int32 and float64.
    CoherePipeline::zeroFill(array);
    EXPECT_EQ(array.values(), std::vector<double>(6, 0.0));
  }
}

TEST(CohereScoringTests, EncoderValidFramesRoundUpWithinTheSequence) {
  // The result is rounded up from featureLength × 438 / 3500: 100 gives 12.5, hence 13, and 1
  // gives 1. The fourth argument caps it (3500 gives 400 with a cap of 400), and 0 still yields 1.
  EXPECT_EQ(CoherePipeline::encoderValidFrames(100, 438, 3500, 438), 13);
  EXPECT_EQ(CoherePipeline::encoderValidFrames(1, 438, 3500, 438), 1);
  EXPECT_EQ(CoherePipeline::encoderValidFrames(3500, 438, 3500, 438), 438);
  EXPECT_EQ(CoherePipeline::encoderValidFrames(3500, 400, 3500, 438), 400);
  EXPECT_EQ(CoherePipeline::encoderValidFrames(0, 438, 3500, 438), 1);
}

}  // namespace
