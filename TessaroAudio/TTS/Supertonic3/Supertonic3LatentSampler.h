#pragma once
// Draws the Gaussian noise the Supertonic-3 denoising loop starts from: one
// latent frame per `baseChunkSize` × `chunkCompress` audio samples of the
// longest duration, laid out [batch][channel][frame] (frame fastest), with a
// mask [batch][frame] of each item's own frames.

#include <cstdint>
#include <functional>
#include <vector>

namespace tessaro::Supertonic3LatentSampler {

// Uniform values in [0, 1).
using UniformSource = std::function<float()>;

// The system's source: seeded from the system's entropy, one generator per
// thread, so it may serve any number of syntheses at once.
UniformSource systemSource();

struct Dims {
  int64_t bsz = 0;
  int64_t channels = 0;
  int64_t length = 0;
};

struct NoisyLatent {
  std::vector<float> noisyLatent;
  std::vector<float> latentMask;
  Dims dims;
};

// Box–Muller noise, two draws per value (the first floored at 0.0001), zero
// in every frame beyond an item's own length. Durations are in seconds.
// Never fails.
NoisyLatent sampleNoisyLatent(const std::vector<float>& durations, int64_t sampleRate, int64_t baseChunkSize,
                              int64_t chunkCompress, int64_t latentDim, const UniformSource& rng = systemSource());

// lengths.size() rows of maxLen values: min(length, maxLen) ones, then zeros.
std::vector<float> mask(const std::vector<int64_t>& lengths, int64_t maxLen);

}  // namespace tessaro::Supertonic3LatentSampler
