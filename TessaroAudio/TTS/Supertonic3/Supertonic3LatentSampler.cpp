#include "TessaroAudio/TTS/Supertonic3/Supertonic3LatentSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace tessaro::Supertonic3LatentSampler {
namespace {

constexpr float kTwoPi = 6.283185f;
constexpr float kSmallestDraw = 0.0001f;

// Samples of `seconds` at `sampleRate`, truncated; values past the 64-bit
// range (callers refuse such durations first) saturate instead of wrapping.
int64_t sampleCount(float seconds, int64_t sampleRate) {
  const float samples = seconds * static_cast<float>(sampleRate);
  if (!(samples > 0.0f)) return 0;
  if (samples >= 9.0e18f) return std::numeric_limits<int64_t>::max() / 2;
  return static_cast<int64_t>(samples);
}

}  // namespace

UniformSource systemSource() {
  return [] {
    // xorshift64*, seeded per thread from the system's entropy: the noise
    // needs two draws per latent value, and this costs a fraction of a
    // Mersenne twister's draw while passing the usual statistical batteries
    // in its top bits.
    thread_local uint64_t state = [] {
      std::random_device entropy;
      const uint64_t seed = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
      return seed == 0 ? 0x9E3779B97F4A7C15ull : seed;
    }();
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>((state * 0x2545F4914F6CDD1Dull) >> 40) * 0x1p-24f;
  };
}

NoisyLatent sampleNoisyLatent(const std::vector<float>& durations, int64_t sampleRate, int64_t baseChunkSize,
                              int64_t chunkCompress, int64_t latentDim, const UniformSource& rng) {
  NoisyLatent result;
  const int64_t chunk = baseChunkSize * chunkCompress;
  result.dims.bsz = static_cast<int64_t>(durations.size());
  result.dims.channels = latentDim * chunkCompress;
  const float longest = durations.empty() ? 0.0f : *std::max_element(durations.begin(), durations.end());
  const int64_t maxSamples = sampleCount(longest, sampleRate);
  result.dims.length = maxSamples == 0 ? 0 : (maxSamples + chunk - 1) / chunk;

  const auto length = static_cast<std::size_t>(result.dims.length);
  const auto channels = static_cast<std::size_t>(result.dims.channels);
  result.noisyLatent.resize(durations.size() * channels * length);
  for (float& value : result.noisyLatent) {
    const float u1 = rng();
    const float u2 = rng();
    value = std::sqrt(-2.0f * std::log(std::max(u1, kSmallestDraw))) * std::cos(kTwoPi * u2);
  }

  std::vector<int64_t> frames;
  for (float duration : durations) frames.push_back((sampleCount(duration, sampleRate) + chunk - 1) / chunk);
  result.latentMask = mask(frames, result.dims.length);
  for (std::size_t b = 0; b < durations.size(); ++b) {
    const auto own = static_cast<std::size_t>(std::clamp<int64_t>(frames[b], 0, result.dims.length));
    for (std::size_t c = 0; c < channels; ++c) {
      float* row = result.noisyLatent.data() + (b * channels + c) * length;
      std::fill(row + own, row + length, 0.0f);
    }
  }
  return result;
}

std::vector<float> mask(const std::vector<int64_t>& lengths, int64_t maxLen) {
  const auto width = static_cast<std::size_t>(std::max<int64_t>(maxLen, 0));
  std::vector<float> values(lengths.size() * width, 0.0f);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    std::fill_n(values.begin() + static_cast<std::ptrdiff_t>(i * width),
                std::clamp<int64_t>(lengths[i], 0, static_cast<int64_t>(width)), 1.0f);
  }
  return values;
}

}  // namespace tessaro::Supertonic3LatentSampler
