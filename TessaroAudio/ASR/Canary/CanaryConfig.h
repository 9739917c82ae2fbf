#pragma once
// The fixed numbers of the Canary recognizer and its default decoder prompt.

#include <array>
#include <cstdint>

namespace tessaro::CanaryConfig {

inline constexpr std::int64_t sampleRate = 16000;
// Samples in one recognition window (15 s).
inline constexpr std::int64_t maxSamples = 240000;
// Overlap of consecutive windows of long audio; windows start 192000 samples apart.
inline constexpr double chunkOverlapSeconds = 3.0;
inline constexpr std::int64_t chunkOverlapSamples = 48000;
// Mel bins per frame and mel frames per window of the preprocessor's output.
inline constexpr std::int64_t melDim = 128;
inline constexpr std::int64_t melFrames = 1501;
// Width of an encoder frame and of a decoder hidden state.
inline constexpr std::int64_t encoderHidden = 1024;
// Encoder frames in one window: the length of the decoder's encoder context.
inline constexpr std::int64_t encoderFrames = 188;
// Length of the decoder's token sequence when the decoder does not declare it.
inline constexpr std::int64_t maxDecoderSteps = 128;
inline constexpr std::int64_t vocabSize = 16384;
inline constexpr std::int64_t eosId = 3;
inline constexpr std::int64_t padId = 2;
inline constexpr std::int64_t bosId = 4;

// The default task prompt (English, transcription with punctuation and
// capitals); what the ids mean is given only by the model's vocabulary.
inline constexpr std::array<std::int32_t, 10> promptEnTranscribePnc{16053, 7, 4, 16, 64, 64, 5, 9, 11, 13};

}  // namespace tessaro::CanaryConfig
