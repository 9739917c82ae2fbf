// The shared argmax: against a plain first-maximum loop on random vectors of
// every length around the vector width, ties, NaN, infinities, and arrays
// read as their logical elements (padded, float16, float64, int32).

#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"

#include "platform/ml/Float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace tessaro;
namespace ml = platform::ml;

namespace {

std::int64_t plainArgmax(const std::vector<float>& values) {
  std::int64_t best = -1;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!std::isnan(values[i]) && (best < 0 || values[i] > values[static_cast<std::size_t>(best)]))
      best = static_cast<std::int64_t>(i);
  return best < 0 ? (values.empty() ? -1 : 0) : best;
}

TEST(ArrayArgmaxTest, AgreesWithAPlainLoopOnRandomVectors) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  std::uniform_int_distribution<int> level(0, 4);
  for (std::size_t length : {1, 2, 3, 15, 16, 17, 31, 32, 33, 100, 1025, 13088, 16384}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<float> values(length);
      // Half the rounds draw from five levels, so equal maxima are common.
      for (float& v : values) v = round % 2 ? value(random) : static_cast<float>(level(random));
      ASSERT_EQ(ArrayArgmax::argmax(values), plainArgmax(values)) << length << " round " << round;
    }
  }
}

TEST(ArrayArgmaxTest, TiesNanAndInfinities) {
  struct Row {
    const char* name;
    std::vector<float> values;
    std::int64_t index;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> lateMaximum(40, 1.0f);
  lateMaximum[37] = 2.0f;
  lateMaximum[39] = 2.0f;
  std::vector<float> nanFirst(20, -1.0f);
  nanFirst[0] = nan;
  nanFirst[17] = 0.5f;
  const Row rows[] = {
      {"empty", {}, -1},
      {"first of equal maxima", {1, 5, 5, 2}, 1},
      {"late in the vector part", lateMaximum, 37},
      {"NaN never wins", nanFirst, 17},
      {"all NaN", {nan, nan, nan}, 0},
      {"negative infinity only", {-inf, -inf}, 0},
      {"infinity", {1, inf, 3}, 1},
      {"negative zero equals zero", {-0.0f, 0.0f}, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(ArrayArgmax::argmax(row.values), row.index) << row.name;
}

TEST(ArrayArgmaxTest, ArraysAreReadAsTheirLogicalElements) {
  // [1, 1, 1, 40] logits whose largest value sits at 29, stored frame-major with padding.
  std::vector<float> values(40);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i * 7) % 40) / 8.0f;
  const std::int64_t expected = plainArgmax(values);
  for (ml::DataType type : {ml::DataType::float32, ml::DataType::float16, ml::DataType::float64}) {
    SCOPED_TRACE(static_cast<int>(type));
    ml::MultiArray dense({1, 1, 1, 40}, type);
    dense.setFloatValues(values);
    EXPECT_EQ(ArrayArgmax::argmax(dense), expected);
    // Every element three storage places apart; the padding holds larger values.
    ml::MultiArray storage({121}, type);
    storage.fill(100);
    const auto padded = ml::MultiArray::view(storage, 0, {1, 1, 1, 40}, {120, 120, 120, 3});
    padded.setFloatValues(values);
    EXPECT_EQ(ArrayArgmax::argmax(padded), expected);
  }
  ml::MultiArray integers({5}, ml::DataType::int32);
  integers.setFloatValues(std::vector<float>{1, 9, 3, 9, -2});
  EXPECT_EQ(ArrayArgmax::argmax(integers), 1);
  EXPECT_EQ(ArrayArgmax::argmax(ml::MultiArray({1, 0}, ml::DataType::float32)), -1);
}

}  // namespace
