#pragma once
// Fixed numbers of the Paraformer model family, shared by the recognizer and
// its integrate-and-fire step.

#include <array>
#include <cstdint>

namespace tessaro::ParaformerConfig {

inline constexpr int64_t sampleRate = 16000;
inline constexpr float waveformScale = 32768.0f;  // samples in −1…1 are scaled to 16-bit range
inline constexpr int64_t featureDim = 560;        // values per feature frame
inline constexpr int64_t encoderDim = 512;        // values per encoder row and token embedding
// The frame counts the encoder input may have, ascending.
inline constexpr std::array<int64_t, 5> encoderBuckets{128, 256, 512, 1024, 1800};
inline constexpr int64_t decoderEncFrames = 512;  // the decoder's frame capacity and the frame cap
inline constexpr int64_t decoderMaxTokens = 128;
inline constexpr int64_t blankId = 0;
inline constexpr int64_t sosId = 1;
inline constexpr int64_t eosId = 2;
inline constexpr float cifThreshold = 1.0f;
inline constexpr float cifTailThreshold = 0.45f;  // weight of the virtual frame after the last

// The smallest bucket of at least `frames` (128 for any count up to 128,
// zero and negative ones included), or 1800 when the count exceeds them all.
int64_t pickEncoderBucket(int64_t frames);

}  // namespace tessaro::ParaformerConfig
