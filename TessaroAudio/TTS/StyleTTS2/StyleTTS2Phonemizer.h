#pragma once
// The StyleTTS2 voice's text front end: written English to the phoneme string
// its models read, and to symbol ids. Words are pronounced from two maps
// (exact spelling first, then a normalized key), as letter names, or by the
// neural fall-back; words nothing can pronounce pass through as their letters.
// An immutable value: copy it and use it from many threads; neural fall-backs
// take turns on the fall-back phonemizer.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/G2P/WordPhonemizer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class StyleTTS2Phonemizer {
public:
  using Table = std::map<std::string, std::vector<std::string>>;

  // `fallback` answers words no map or letter-name rule resolved; it must
  // outlive the phonemizer. By default the shared neural model, then espeak-ng.
  StyleTTS2Phonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes, WordPhonemizer* fallback = nullptr);

  // The phoneme string, items separated by single blanks; "" for blank input.
  // Throws StyleTTS2Error::phonemizationFailed when no word was resolved.
  std::string phonemize(const std::string& text) const;
  // StyleTTS2TextCleaner::encode(phonemize(text), true).
  std::vector<std::int32_t> encode(const std::string& text) const;

  // Expands the lexicon's one-letter diphthongs: A eɪ, O oʊ, I aɪ, Y ɔɪ, W aʊ.
  static std::string expandMisakiShorthand(const std::string& text);

private:
  std::optional<std::vector<std::string>> lookupLexicon(const std::string& word) const;
  std::optional<std::string> spellAsLetterNames(const std::string& word) const;

  AppLogger logger_;
  Table wordToPhonemes_;
  Table caseSensitiveWordToPhonemes_;
  WordPhonemizer* fallback_;
};

}  // namespace tessaro
