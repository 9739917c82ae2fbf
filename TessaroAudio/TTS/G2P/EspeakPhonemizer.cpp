/*
 * Turns an English word into a list of IPA symbols. The process-wide espeak-ng engine is started
 * once under a lock, and its IPA text is split into one symbol per code point. The fallback
 * phonemizer asks the G2P model first. It turns to espeak-ng when the model gives nothing or fails
 * outside prediction, and lets model prediction errors through.
 */
#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"

#include "TessaroAudio/TTS/G2P/G2PModel.h"
#include "TessaroAudio/TTS/G2P/G2PModelError.h"

#include <espeak-ng/speak_lib.h>
#include <unicode/utf8.h>

namespace tessaro {
namespace {

// espeak_TextToPhonemes phoneme mode: IPA, no separator between phonemes.
constexpr int kIpaMode = 0x02;
constexpr char32_t kTieBelow = 0x035C;
constexpr char32_t kTieAbove = 0x0361;
constexpr char32_t kZeroWidthJoiner = 0x200D;

// One symbol per code point; blanks, ties and "(en)"-style language marks dropped.
std::vector<std::string> symbolsOf(const std::string& ipa) {
  std::vector<std::string> symbols;
  bool inLanguageMark = false;
  int32_t offset = 0;
  const auto length = static_cast<int32_t>(ipa.size());
  while (offset < length) {
    const int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(ipa.data(), offset, length, c);
    // An invalid UTF-8 sequence gives a negative code point, so its bytes are skipped.
    if (c < 0) continue;
    // Everything from an opening to a closing parenthesis is skipped, brackets included; an
    // unclosed mark drops the rest of the text.
    if (c == U'(') inLanguageMark = true;
    if (inLanguageMark) {
      if (c == U')') inLanguageMark = false;
      continue;
    }
    if (c == U' ' || c == U'\n' || c == U'\t' || c == static_cast<UChar32>(kTieBelow) ||
        c == static_cast<UChar32>(kTieAbove) || c == static_cast<UChar32>(kZeroWidthJoiner) || c == U'_') {
      continue;
    }
    symbols.push_back(ipa.substr(static_cast<size_t>(start), static_cast<size_t>(offset - start)));
  }
  return symbols;
}

}  // namespace

EspeakPhonemizer& EspeakPhonemizer::shared() {
  static EspeakPhonemizer instance;
  return instance;
}

bool EspeakPhonemizer::start() {
  // A failed start is remembered and never retried, so later calls return false at once.
  // phonemize() calls this with mutex_ held.
  if (attempted_) return ready_;
  attempted_ = true;
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  ready_ = rate > 0 && espeak_SetVoiceByName("en-us") == EE_OK;
  return ready_;
}

std::optional<std::vector<std::string>> EspeakPhonemizer::phonemize(const std::string& word) {
  std::lock_guard lock(mutex_);
  if (!start() || word.empty()) return std::nullopt;
  std::string ipa;
  const void* cursor = word.c_str();
  // Each call converts one clause and moves the cursor on; the clause texts are joined into one
  // IPA string.
  while (cursor) {
    const char* clause = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, kIpaMode);
    if (!clause) break;
    ipa += clause;
  }
  auto symbols = symbolsOf(ipa);
  if (symbols.empty()) return std::nullopt;
  return symbols;
}

EnglishFallbackPhonemizer& EnglishFallbackPhonemizer::shared() {
  static EnglishFallbackPhonemizer instance(G2PModel::shared(), EspeakPhonemizer::shared());
  return instance;
}

std::optional<std::vector<std::string>> EnglishFallbackPhonemizer::phonemize(const std::string& word) {
  try {
    if (auto predicted = model_.phonemize(word)) return predicted;
  } catch (const G2PModelError& failure) {
    // Model prediction failures reach the caller. Any other G2PModelError falls through to
    // espeak-ng, as other std::exception failures do.
    if (failure.kind() == G2PModelError::Kind::encoderPredictionFailed ||
        failure.kind() == G2PModelError::Kind::decoderPredictionFailed) {
      throw;
    }
  } catch (const std::exception&) {
    // The model's assets could not load: espeak-ng answers instead.
  }
  return espeak_.phonemize(word);
}

}  // namespace tessaro
