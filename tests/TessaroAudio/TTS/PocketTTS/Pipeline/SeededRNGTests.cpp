#include "TessaroAudio/TTS/PocketTTS/Pipeline/SeededRNG.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace tessaro {
namespace {

// A second, plain rendering of the published generators, written apart from
// the one under test.
struct PlainSplitMix64 {
  uint64_t x;
  uint64_t next() {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

struct PlainXoshiro256StarStar {
  uint64_t s[4];
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

PlainXoshiro256StarStar plainSeeded(uint64_t seed) {
  PlainSplitMix64 mix{seed};
  return {{mix.next(), mix.next(), mix.next(), mix.next()}};
}

TEST(SeededRNGTest, SeedsWithSplitMix64AndDrawsXoshiro256StarStar) {
  // The first SplitMix64 output for seed 0, as published with the generator.
  EXPECT_EQ(SeededRNG(0).state[0], 0xE220A8397B1DCDAFull);
  for (uint64_t seed : {0ull, 1ull, 42ull, 0x8000000000000000ull, ~0ull}) {
    SeededRNG rng(seed);
    auto plain = plainSeeded(seed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rng.state[std::size_t(i)], plain.s[i]) << seed;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(rng.next(), plain.next()) << seed << " draw " << i;
  }
  // Seeds one bit apart share no draw.
  SeededRNG a(42);
  SeededRNG b(43);
  for (int i = 0; i < 100; ++i) EXPECT_NE(a.next(), b.next());
  // Fixed values: any change to the generator changes every synthesis.
  SeededRNG fixed(0);
  EXPECT_EQ(fixed.next(), 0x99EC5F36CB75F2B4ull);
  EXPECT_EQ(fixed.next(), 0xBF6E1F784956452Aull);
  EXPECT_EQ(fixed.nextBounded((1u << 24) + 1u), 4797415u);
  EXPECT_FLOAT_EQ(fixed.gaussian(0.7f), 1.16777325f);
}

TEST(SeededRNGTest, BoundedDrawsMultiplyAndRejectTheSmallLowHalves) {
  // Against a plain rendering of the method for a few bounds.
  for (uint32_t bound : {1u, 2u, 3u, 1000u, (1u << 24) + 1u, 0xFFFFFFFFu}) {
    SeededRNG rng(7);
    auto plain = plainSeeded(7);
    for (int i = 0; i < 2000; ++i) {
      uint64_t m = uint64_t(uint32_t(plain.next())) * bound;
      if (uint32_t(m) < bound) {
        const uint32_t t = uint32_t((uint64_t(1) << 32) - bound) % bound;
        while (uint32_t(m) < t) m = uint64_t(uint32_t(plain.next())) * bound;
      }
      const uint32_t drawn = rng.nextBounded(bound);
      ASSERT_EQ(drawn, uint32_t(m >> 32)) << bound;
      ASSERT_LT(drawn, bound);
    }
  }
}

TEST(SeededRNGTest, UniformsReachBothEndsAndGaussiansStayFinite) {
  // The extreme bounded draws give the extreme uniforms: r = 0 → lo, r = 2^24 → 1.
  EXPECT_EQ(0.0f * 0x1p-24f + 0x1p-149f, 0x1p-149f);
  EXPECT_EQ(float(1u << 24) * 0x1p-24f + 0x1p-149f, 1.0f);
  EXPECT_NEAR(std::sqrt(-2.0f * std::log(0x1p-149f)), 14.37f, 0.01f);
  EXPECT_EQ(std::sqrt(-2.0f * std::log(1.0f)), 0.0f);

  SeededRNG rng(99);
  double sum = 0;
  double squares = 0;
  constexpr int count = 20000;
  for (int i = 0; i < count; ++i) {
    const float value = rng.gaussian(0.7f);
    ASSERT_TRUE(std::isfinite(value));
    sum += value;
    squares += double(value) * value;
  }
  EXPECT_NEAR(sum / count, 0.0, 0.03);
  EXPECT_NEAR(squares / count, 0.7, 0.03);
}

static_assert(std::uniform_random_bit_generator<SeededRNG>);

TEST(SeededRNGTest, TemperatureZeroGivesZeroButDrawsTheSame) {
  SeededRNG cold(5);
  SeededRNG warm(5);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(cold.gaussian(0.0f), 0.0f);
    warm.gaussian(0.7f);
  }
  EXPECT_EQ(cold.state, warm.state);
  EXPECT_EQ(cold.next(), warm.next());
}

}  // namespace
}  // namespace tessaro
