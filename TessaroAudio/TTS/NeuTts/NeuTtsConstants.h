#pragma once
// The NeuTTS voice's fixed numbers and its stock speaker and emotion names.

#include <array>
#include <cstdint>
#include <string_view>

namespace tessaro::NeuTtsConstants {

// Sample rate of the voice's audio, in hertz.
inline constexpr int64_t sampleRate = 24000;
// Audio samples per codec code (50 codes per second).
inline constexpr int64_t hopLength = 480;
inline constexpr int64_t codebookSize = 65536;
// Fixed token length of the prefill model.
inline constexpr int64_t prefillLength = 768;
// Maximum context length of the language model.
inline constexpr int64_t maxContext = 2048;
inline constexpr int64_t maxCodecCodes = 2000;
inline constexpr float temperature = 1.0f;
// Most likely candidates kept when sampling.
inline constexpr int64_t topK = 50;
inline constexpr int64_t minNewTokens = 50;
// Each stock speaker has a reference sample "samples/<speaker>.json".
inline constexpr std::array<std::string_view, 4> speakers = {"emily", "paul", "sophie", "steven"};
inline constexpr std::array<std::string_view, 7> emotions = {"angry", "disgusted", "fearful", "happy",
                                                             "neutral", "sad", "surprised"};
inline constexpr std::string_view defaultSpeaker = "emily";
inline constexpr std::string_view defaultEmotion = "neutral";
// Transformer layers of the language model (key-value cache depth).
inline constexpr int64_t layerCount = 28;
inline constexpr int64_t kvHeads = 4;
inline constexpr int64_t headDim = 128;

}  // namespace tessaro::NeuTtsConstants
