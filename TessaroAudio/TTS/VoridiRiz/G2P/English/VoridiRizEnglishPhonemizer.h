#pragma once
// English text to the Kokoro voice's phoneme string. Words are looked up in
// the user's lexicon, then spelled when they are letter-name overrides, then
// in the case-sensitive and lower-case pronunciation lexicons; short
// all-capital words are spelled letter by letter, hyphenated compounds split,
// and only words nothing else covers go to the fallback (a neural model,
// with its normalized key). Kept punctuation sticks to the word before it;
// pieces are joined with single spaces. Nothing is expanded: digits are word
// characters. An immutable value, usable from any thread.

#include "TessaroAudio/Shared/AppLogger.h"
#include "TessaroAudio/TTS/G2P/WordPhonemizer.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class VoridiRizEnglishPhonemizer {
 public:
  using Lexicon = std::unordered_map<std::string, std::vector<std::string>>;
  // One word in, its phoneme symbols out, or nothing; may throw.
  using Fallback = std::function<std::optional<std::vector<std::string>>(const std::string& word)>;

  VoridiRizEnglishPhonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes,
                             std::unordered_map<std::string, std::string> customLexicon,
                             std::set<std::string> allowedPunctuation);

  // The voice's default fallback: the shared neural model, then espeak-ng.
  static Fallback defaultFallback();
  // A fallback that asks `phonemizer` (which must outlive it).
  static Fallback fallbackFrom(WordPhonemizer& phonemizer);

  // Throws VoridiRizError::inputProcessingFailed for blank text ("(empty
  // input)") or text giving no phonemes; the fallback's errors pass through.
  std::string phonemize(std::string_view text, const Fallback& fallback) const;

  // Lower-cased, keeping only letters (and marks), decimal digits and "'".
  static std::string normalizeKey(std::string_view text);
  // U+2019, U+2018 and U+02BC become "'".
  static std::string normalizeApostrophes(std::string_view text);
  // Words (letters, numbers, inner hyphens and apostrophes) and one-character
  // punctuation tokens; "'cause", "'em", "'til", "'tis", "'twas", "'twere" keep their apostrophe.
  static std::vector<std::string> splitWords(std::string_view text);

  const Lexicon& wordToPhonemes() const { return wordToPhonemes_; }
  const Lexicon& caseSensitiveWordToPhonemes() const { return caseSensitiveWordToPhonemes_; }
  const std::unordered_map<std::string, std::string>& customLexicon() const { return customLexicon_; }
  const std::set<std::string>& allowedPunctuation() const { return allowedPunctuation_; }

 private:
  std::optional<std::string> resolveWord(const std::string& word, const Fallback& fallback) const;
  std::optional<std::string> resolveHyphenatedCompound(const std::string& word, const Fallback& fallback) const;
  std::optional<std::string> spellAsLetterNames(const std::string& word) const;

  Lexicon wordToPhonemes_;
  Lexicon caseSensitiveWordToPhonemes_;
  std::unordered_map<std::string, std::string> customLexicon_;
  std::set<std::string> allowedPunctuation_;
};

}  // namespace tessaro
