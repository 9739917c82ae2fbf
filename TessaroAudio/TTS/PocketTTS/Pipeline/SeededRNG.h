#pragma once
// The seeded generator of the sampling noise: xoshiro256** seeded with the
// first four outputs of SplitMix64, so that a seed always gives the same
// noise on every machine. A value: copying it copies the state, and only the
// copy that is drawn from advances.

#include <array>
#include <cstdint>

namespace tessaro {

class SeededRNG {
public:
  // A uniform random bit generator, usable with the standard distributions.
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return ~result_type(0); }
  result_type operator()() { return next(); }

  explicit SeededRNG(std::uint64_t seed);

  std::uint64_t next();

  // A number below `bound` (> 0) from the low 32 bits of next(), by
  // multiply and reject: a product whose low half falls below
  // (2^32 − bound) mod bound is drawn again, so every result is equally likely.
  std::uint32_t nextBounded(std::uint32_t bound);

  // A float in [lo, 1]: a bounded draw r ≤ 2^24, as r × 2^−24 + lo.
  float uniform(float lo);

  // One Gaussian value of variance `temperature` (Box–Muller), from two
  // uniforms: the first in [2^−149, 1] so that its logarithm stays finite,
  // the second in [0, 1]. A temperature of 0 gives 0 and still draws.
  float gaussian(float temperature);

  std::array<std::uint64_t, 4> state;
};

}  // namespace tessaro
