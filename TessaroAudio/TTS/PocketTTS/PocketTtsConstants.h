#pragma once
// The numbers the PocketTTS voice is built around. One frame is 80 ms
// (1920 samples at 24 kHz, 12.5 frames a second); a voice prompt of 125 frames
// stands for 10 s of audio; one key/value cache holds 512 positions.

#include <string_view>

namespace tessaro::PocketTtsConstants {

inline constexpr int audioSampleRate = 24000;
inline constexpr int samplesPerFrame = 1920;
// Width of one acoustic latent frame.
inline constexpr int latentDim = 32;
// Width of the transformer output the flow decoder conditions on.
inline constexpr int transformerDim = 1024;
// Width of one conditioning token (text embedding, voice prompt frame).
inline constexpr int embeddingDim = 1024;
// The tokenizer and the embedding table carry their own sizes; nothing checks them against this.
inline constexpr int vocabSize = 4001;
// Compiled into the fused flow decoder; no code passes it.
inline constexpr int numLsdSteps = 8;
inline constexpr int condPrefillMaxTokens = 256;
inline constexpr float temperature = 0.7f;
// A step whose end-of-speech logit is strictly above this ends the speech.
inline constexpr float eosThreshold = -4.0f;
inline constexpr int shortTextPadFrames = 3;
inline constexpr int longTextExtraFrames = 1;
inline constexpr int extraFramesAfterDetection = 2;
inline constexpr int shortTextWordThreshold = 5;
inline constexpr int maxTokensPerChunk = 50;
inline constexpr int kvCacheMaxLen = 512;
inline constexpr std::string_view defaultVoice = "alba";
inline constexpr int voicePromptLength = 125;
inline constexpr std::string_view defaultModelsSubdirectory = "Models";

}  // namespace tessaro::PocketTtsConstants
