#pragma once
// Fixed values of the Supertonic-3 voice. Durations are in seconds.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tessaro::Supertonic3Constants {

inline constexpr int64_t sampleRate = 44100;
inline constexpr int64_t baseChunkSize = 512;       // audio samples per latent sub-frame
inline constexpr int64_t chunkCompressFactor = 6;   // sub-frames folded into one latent frame
inline constexpr int64_t latentDim = 24;            // latent channels per sub-frame
inline constexpr int64_t ttlStyleTokens = 50;       // rows of "style_ttl"
inline constexpr int64_t ttlStyleDim = 256;         // columns of "style_ttl"
inline constexpr int64_t dpStyleTokens = 8;         // rows of "style_dp"
inline constexpr int64_t dpStyleDim = 16;           // columns of "style_dp"
inline constexpr int64_t textEmbDim = 256;
inline constexpr int64_t textTFixed = 128;          // text positions every model reads
inline constexpr int64_t defaultTotalSteps = 8;
inline constexpr float defaultSpeed = 1.05f;
inline constexpr float defaultSilenceDuration = 0.05f;
inline constexpr int64_t maxChunkLengthLatin = 70;
inline constexpr int64_t maxChunkLengthCJK = 57;

// The 32 language codes the text preprocessor accepts, in their fixed order.
const std::vector<std::string>& availableLanguages();
// The languages that use the smaller chunk limit: "ko" and "ja".
const std::set<std::string>& cjkLanguages();

}  // namespace tessaro::Supertonic3Constants
