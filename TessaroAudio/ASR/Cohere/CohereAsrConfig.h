#pragma once
// Fixed facts of the Cohere encoder-decoder recognizer: audio limits, model
// dimensions, the mel settings the encoder was trained with, the special
// token ids, and the 14 languages with their decoder prompts.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaro::CohereAsrConfig {

inline constexpr int64_t sampleRate = 16000;
inline constexpr float maxAudioSeconds = 35.0f;  // longest audio one encoder pass takes
inline constexpr int64_t maxSamples = 560000;    // 35 s × 16000
inline constexpr float chunkOverlapSeconds = 5.0f;
inline constexpr float chunkHopSeconds = 30.0f;  // window starts of long audio: 35 − 5
inline constexpr int64_t vocabSize = 16384;
inline constexpr int64_t encoderHiddenSize = 1280;
inline constexpr int64_t decoderHiddenSize = 1024;
inline constexpr int64_t numEncoderLayers = 48;
inline constexpr int64_t numDecoderLayers = 8;
inline constexpr int64_t numDecoderHeads = 8;
inline constexpr int64_t headDim = 128;
inline constexpr int64_t maxSeqLen = 108;  // decoder positions: prompt plus generated tokens
inline constexpr int64_t numMelBins = 128;

namespace MelSpec {
inline constexpr int64_t nFFT = 512;
inline constexpr int64_t hopLength = 160;
inline constexpr int64_t nMels = 128;
inline constexpr float fMin = 0.0f;
inline constexpr float fMax = 8000.0f;
inline constexpr float preemphasis = 0.97f;
}  // namespace MelSpec

namespace SpecialTokens {
inline constexpr int64_t unkToken = 0;
inline constexpr int64_t noSpeechToken = 1;
inline constexpr int64_t padToken = 2;
inline constexpr int64_t eosToken = 3;
inline constexpr int64_t startToken = 4;
inline constexpr int64_t pnc = 5;
inline constexpr int64_t startOfContext = 7;
inline constexpr int64_t noitn = 9;
inline constexpr int64_t notimestamp = 11;
inline constexpr int64_t nodiarize = 13;
inline constexpr int64_t emoUndefined = 16;
inline constexpr int64_t wordBoundary = 13764;
}  // namespace SpecialTokens

enum class Language {
  english,
  french,
  german,
  spanish,
  italian,
  portuguese,
  dutch,
  polish,
  greek,
  arabic,
  japanese,
  chinese,
  vietnamese,
  korean,
};

// Every language, english first and korean last.
const std::array<Language, 14>& allLanguages();

// The two-letter code ("en"); languageFromRawValue matches it exactly,
// letter case included, and gives nothing for any other text.
std::string_view rawValue(Language language);
std::optional<Language> languageFromRawValue(std::string_view raw);
std::string_view englishName(Language language);
int64_t tokenId(Language language);

// The ten decoder prompt tokens: word boundary, start of context, start,
// undefined emotion, the language twice, punctuation on, no inverse text
// normalisation, no timestamps, no diarization.
std::vector<int64_t> promptSequence(Language language);

}  // namespace tessaro::CohereAsrConfig
