/*
 * Seeds xoshiro256** from SplitMix64 and derives bounded integers, uniform floats and Gaussian
 * noise from it. Each draw advances the shared four-word state, so the order of calls fixes which
 * numbers each caller gets.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/SeededRNG.h"

#include <bit>
#include <cmath>

namespace tessaro {

SeededRNG::SeededRNG(std::uint64_t seed) : state{} {
  for (std::uint64_t k = 1; k <= 4; ++k) {
    // Each of the four words uses its own multiple of the increment, so even seed 0 gives four
    // distinct, non-zero-mixed words.
    std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state[k - 1] = z ^ (z >> 31);
  }
}

std::uint64_t SeededRNG::next() {
  auto& [s0, s1, s2, s3] = state;
  const std::uint64_t result = std::rotl(s1 * 5, 7) * 9;
  const std::uint64_t t = s1 << 17;
  s2 ^= s0;
  s3 ^= s1;
  s1 ^= s2;
  s0 ^= s3;
  s2 ^= t;
  s3 = std::rotl(s3, 45);
  return result;
}

std::uint32_t SeededRNG::nextBounded(std::uint32_t bound) {
  std::uint64_t product = std::uint64_t(std::uint32_t(next())) * bound;
  // A low half at or above bound can never fall under the threshold, so the modulo runs only in
  // the rare case where it might.
  if (std::uint32_t(product) < bound) {
    const std::uint32_t threshold = std::uint32_t(0u - bound) % bound;  // (2^32 − bound) mod bound
    while (std::uint32_t(product) < threshold) product = std::uint64_t(std::uint32_t(next())) * bound;
  }
  return std::uint32_t(product >> 32);
}

float SeededRNG::uniform(float lo) {
  // The bound of 2^24 + 1 makes r run from 0 to 2^24 inclusive, so 1 + lo is reachable: r = 2^24
  // gives 1.0 + lo.
  const std::uint32_t r = nextBounded((1u << 24) + 1u);
  return float(r) * 0x1p-24f + lo;
}

float SeededRNG::gaussian(float temperature) {
  const float u1 = uniform(0x1p-149f);
  const float u2 = uniform(0.0f);
  // 6.2831850f is 2π as a float, so the angle covers a full turn for u2 in [0, 1].
  return std::sqrt(temperature) * std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831850f * u2);
}

}  // namespace tessaro
