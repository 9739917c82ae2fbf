/*
 * Checks the float/binary16 conversions against the compiler's _Float16 type. Every one of the
 * 65536 half bit patterns must widen to the same float and narrow back unchanged. Narrowing must
 * match the reference on edge cases, exact ties and random inputs. The bulk converters must agree
 * element by element with the scalar ones at lengths that hit both the vector body and the tail.
 */
#include "platform/ml/Float16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace platform::ml;

namespace {

// The compiler's own binary16 type is the reference conversion.
uint16_t referenceHalf(float value) {
  const _Float16 half = static_cast<_Float16>(value);
  uint16_t bits;
  std::memcpy(&bits, &half, sizeof bits);
  return bits;
}

float referenceFloat(uint16_t bits) {
  _Float16 half;
  std::memcpy(&half, &bits, sizeof bits);
  return static_cast<float>(half);
}

bool sameFloat(float a, float b) {
  // NaNs are matched only by being NaN, because their sign and payload bits may differ. Every
  // other value is compared bit for bit, so +0 and -0 count as different.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<float> awkwardFloats() {
  // 65504 is the largest finite half. 65520 lies halfway to the next step and rounds to even,
  // giving infinity. Values near 5.96e-8 and 6.1e-5 probe the smallest subnormal and the smallest
  // normal half.
  std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 65504.0f, 65519.99f, 65520.0f, 1e9f, -1e9f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            5.96e-8f, 2.98e-8f, 2.99e-8f, 6.1e-5f, 6.0e-5f, 1e-10f, 0.1f, 1.0f / 3.0f,
                            std::numeric_limits<float>::denorm_min()};
  // Exact ties between two halves, which must round to the even one.
  for (uint16_t bits : {0x3c00, 0x3c01, 0x0001, 0x0002, 0x03ff, 0x7bfe}) {
    const float low = referenceFloat(bits);
    const float high = referenceFloat(static_cast<uint16_t>(bits + 1));
    // The midpoint is exact in float. For example, 0x3c00 is 1.0 and 0x3c01 is 1 + 2^-10, so the
    // midpoint is 1 + 2^-11 and must round to the even pattern 0x3c00. The midpoint from 0x3c01
    // must round up to 0x3c02.
    values.push_back(low + (high - low) / 2);
    values.push_back(-(low + (high - low) / 2));
  }
  std::mt19937 generator(20261212);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    const uint32_t pattern = bits(generator);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    if (!std::isnan(value)) values.push_back(value);
  }
  std::uniform_real_distribution<float> nearRange(-70000.0f, 70000.0f);
  // These uniform values crowd around the ±65504 overflow boundary, which random bit patterns
  // seldom hit.
  for (int i = 0; i < 50000; ++i) values.push_back(nearRange(generator));
  return values;
}

}  // namespace

TEST(Float16, EveryHalfWidensExactlyAndNarrowsBackToItself) {
  for (uint32_t bits = 0; bits <= 0xffff; ++bits) {
    const uint16_t half = static_cast<uint16_t>(bits);
    const float widened = halfToFloat(half);
    ASSERT_TRUE(sameFloat(widened, referenceFloat(half))) << std::hex << bits;
    // NaN is left out of the round trip because its payload is not required to survive narrowing.
    if (!std::isnan(widened)) {
      ASSERT_EQ(floatToHalf(widened), half) << std::hex << bits;
    }
  }
}

TEST(Float16, NarrowingRoundsToNearestEvenLikeTheReference) {
  for (float value : awkwardFloats()) {
    ASSERT_EQ(floatToHalf(value), referenceHalf(value)) << value;
  }
  EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(std::numeric_limits<float>::quiet_NaN()))));
}

TEST(Float16, BulkConversionEqualsTheScalarOneAtEveryLength) {
  const std::vector<float> values = awkwardFloats();
  // Lengths around the vector width exercise both the vector body and the tail.
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                            std::size_t{31}, values.size()}) {
    std::vector<uint16_t> halves(count);
    convertFloatToHalf(values.data(), halves.data(), count);
    std::vector<float> back(count);
    convertHalfToFloat(halves.data(), back.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(halves[i], floatToHalf(values[i])) << i;
      ASSERT_TRUE(sameFloat(back[i], halfToFloat(halves[i]))) << i;
    }
  }
}
