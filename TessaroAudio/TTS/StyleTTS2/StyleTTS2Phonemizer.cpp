/*
 * Turns English text into a space-separated phoneme string, then into token ids. phonemize trims
 * and normalizes the text, then splits it into words and single non-word characters. Each word is
 * resolved by the first source that answers: a forced letter-name spelling, the two lexicon
 * tables, a letter spelling for short capital runs, then the fallback G2P. If all of these fail,
 * the raw word passes through. Lexicon and G2P results go through expandMisakiShorthand before the
 * results are joined.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Phonemizer.h"

#include "TessaroAudio/TTS/G2P/EnglishInitialisms.h"
#include "TessaroAudio/TTS/G2P/EnglishTextNormalizer.h"
#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2TextCleaner.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tessaro {
namespace {

// The failure message quotes at most this many characters of the untrimmed input.
constexpr size_t kInputShownInError = 40;

UChar32 firstCodePoint(const std::string& character) {
  UChar32 c = 0;
  int32_t offset = 0;
  U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), c);
  return c;
}

bool isWhitespace(const std::string& character) { return u_hasBinaryProperty(firstCodePoint(character), UCHAR_WHITE_SPACE); }

// Apostrophe and hyphen count as word characters, so "it's" and "3-D" stay single tokens.
bool isWordCharacter(const std::string& character) {
  const UChar32 c = firstCodePoint(character);
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE ||
         c == U'\'' || c == U'-';
}

// Example: "Hi, it's 3-D." gives "Hi", ",", "it's", "3-D" and ".". Whitespace ends a word; any
// other non-word character ends it and becomes its own token.
std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (const auto& character : StyleTTS2TextCleaner::characters(text)) {
    if (isWhitespace(character)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else if (isWordCharacter(character)) {
      current += character;
    } else {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
      tokens.push_back(character);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string trimmed(const std::string& text) {
  const auto items = StyleTTS2TextCleaner::characters(text);
  size_t start = 0;
  size_t end = items.size();
  while (start < end && isWhitespace(items[start])) ++start;
  while (end > start && isWhitespace(items[end - 1])) --end;
  std::string out;
  for (size_t i = start; i < end; ++i) out += items[i];
  return out;
}

// Lower case, then only letters, marks, decimal digits and the apostrophe.
std::string normalizeKey(const std::string& word) {
  // Lower-casing uses the root locale, so the result does not depend on the device language.
  // Example: "Don't!" becomes "don't", while "--" keeps nothing and gives an empty key.
  icu::UnicodeString lower = icu::UnicodeString::fromUTF8(word);
  lower.toLower(icu::Locale::getRoot());
  icu::UnicodeString kept;
  for (int32_t i = 0; i < lower.length(); i = lower.moveIndex32(i, 1)) {
    const UChar32 c = lower.char32At(i);
    const int32_t mask = U_GET_GC_MASK(c);
    if ((mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0 || c == U'\'') kept.append(c);
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

// True when every character is listed in StyleTTS2TextCleaner::punctuation; an empty token also
// gives true, but phonemize skips empty tokens first.
bool isPunctuationOnly(const std::string& token) {
  const auto& punctuation = StyleTTS2TextCleaner::punctuation;
  for (const auto& character : StyleTTS2TextCleaner::characters(token)) {
    if (punctuation.find(character) == std::string_view::npos || character.empty()) return false;
  }
  return true;
}

bool isShortCapitalRun(const std::string& token) {
  // Counts bytes and accepts only ASCII A–Z, so "NASA" qualifies while "NaSA", "A" and "ABCDEF" do
  // not.
  if (token.size() < 2 || token.size() > 5) return false;
  for (char c : token) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

std::string concatenated(const std::vector<std::string>& pieces) {
  std::string out;
  for (const auto& piece : pieces) out += piece;
  return out;
}

}  // namespace

// A null fallback selects the shared English fallback; a given fallback is kept by pointer, so it
// must outlive this phonemizer.
StyleTTS2Phonemizer::StyleTTS2Phonemizer(Table wordToPhonemes, Table caseSensitiveWordToPhonemes,
                                         WordPhonemizer* fallback)
    : logger_(std::string(AppLogger::packageSubsystem) + ".TTS", "StyleTTS2Phonemizer"),
      wordToPhonemes_(std::move(wordToPhonemes)),
      caseSensitiveWordToPhonemes_(std::move(caseSensitiveWordToPhonemes)),
      fallback_(fallback ? fallback : &EnglishFallbackPhonemizer::shared()) {}

// Works byte by byte. Only the ASCII capitals A, O, I, Y and W are replaced, each by two code
// points, and UTF-8 bytes of other characters never match them. For example, "wAt" becomes "weɪt".
std::string StyleTTS2Phonemizer::expandMisakiShorthand(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case 'A': out += "e\u026A"; break;
      case 'O': out += "o\u028A"; break;
      case 'I': out += "a\u026A"; break;
      case 'Y': out += "\u0254\u026A"; break;
      case 'W': out += "a\u028A"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::optional<std::vector<std::string>> StyleTTS2Phonemizer::lookupLexicon(const std::string& word) const {
  // An exact match in the case-sensitive table wins first, so "US" can differ from "us". Next the
  // normalized key is tried in that table, and last in the general table.
  if (auto it = caseSensitiveWordToPhonemes_.find(word); it != caseSensitiveWordToPhonemes_.end()) return it->second;
  const std::string key = normalizeKey(word);
  if (key.empty()) return std::nullopt;
  if (auto it = caseSensitiveWordToPhonemes_.find(key); it != caseSensitiveWordToPhonemes_.end()) return it->second;
  if (auto it = wordToPhonemes_.find(key); it != wordToPhonemes_.end()) return it->second;
  return std::nullopt;
}

// Every character needs a non-empty case-sensitive entry, or the whole spelling fails. Example:
// "TV" gives the "T" entry, a space, then the "V" entry.
std::optional<std::string> StyleTTS2Phonemizer::spellAsLetterNames(const std::string& word) const {
  const auto characters = StyleTTS2TextCleaner::characters(word);
  if (characters.empty()) return std::nullopt;
  std::string out;
  for (const auto& character : characters) {
    const auto it = caseSensitiveWordToPhonemes_.find(character);
    if (it == caseSensitiveWordToPhonemes_.end() || it->second.empty()) return std::nullopt;
    if (!out.empty()) out += ' ';
    out += expandMisakiShorthand(concatenated(it->second));
  }
  return out;
}

std::string StyleTTS2Phonemizer::phonemize(const std::string& text) const {
  const std::string input = trimmed(text);
  // Input that is empty or only whitespace returns an empty string and skips the resolution check
  // below.
  if (input.empty()) return {};
  const auto tokens = splitWords(EnglishTextNormalizer::normalizeForFrontend(input));
  std::vector<std::string> output;
  int lexiconHits = 0;
  int fallbacks = 0;
  bool resolved = false;
  for (const auto& token : tokens) {
    if (token.empty()) continue;
    if (isPunctuationOnly(token)) {
      output.push_back(token);
      resolved = true;
      continue;
    }
    // Listed initialisms are spelled before the lexicon is tried; when a letter has no entry, the
    // token falls through to the later steps.
    if (EnglishInitialisms::letterNameOverrides().count(token)) {
      if (auto spelled = spellAsLetterNames(token)) {
        output.push_back(*spelled);
        ++lexiconHits;
        resolved = true;
        continue;
      }
      logger_.notice("Letter-name override '" + token +
                     "' unspellable (missing per-letter lexicon entries); falling back to the bundled pronunciation");
    }
    if (auto pieces = lookupLexicon(token); pieces && !pieces->empty()) {
      output.push_back(expandMisakiShorthand(concatenated(*pieces)));
      ++lexiconHits;
      resolved = true;
      continue;
    }
    // Reached only when the lexicon has no entry, so a capital word found in the lexicon keeps
    // that pronunciation.
    if (isShortCapitalRun(token)) {
      if (auto spelled = spellAsLetterNames(token)) {
        output.push_back(*spelled);
        ++lexiconHits;
        resolved = true;
        continue;
      }
    }
    try {
      const auto predicted = fallback_->phonemize(token);
      if (predicted && !predicted->empty()) {
        output.push_back(expandMisakiShorthand(concatenated(*predicted)));
        ++fallbacks;
        resolved = true;
      } else {
        logger_.notice("G2P returned nil for '" + token + "'; passing graphemes");
        output.push_back(token);
      }
    } catch (const std::exception& failure) {
      logger_.warning("G2P failed for '" + token + "': " + failure.what() + "; passing graphemes");
      output.push_back(token);
    }
  }
  if (!wordToPhonemes_.empty()) {
    logger_.debug("Phonemized " + std::to_string(tokens.size()) + " tokens \u2014 lexicon hits: " +
                  std::to_string(lexiconHits) + ", G2P fallback: " + std::to_string(fallbacks));
  }
  // Any punctuation token, lexicon hit or G2P result sets resolved. So text of only punctuation
  // passes, while text whose every word fell through to its letters throws.
  if (!resolved) {
    const auto characters = StyleTTS2TextCleaner::characters(text);
    std::string shown;
    for (size_t i = 0; i < characters.size() && i < kInputShownInError; ++i) shown += characters[i];
    throw StyleTTS2Error::phonemizationFailed("no words resolved by lexicon or G2P (input='" + shown + "')");
  }
  std::string joined;
  // Items, punctuation included, are joined by single spaces, so "Hi" and "," give Hi's phonemes,
  // a space, then ",".
  for (const auto& item : output) joined += (joined.empty() ? "" : " ") + item;
  return joined;
}

std::vector<std::int32_t> StyleTTS2Phonemizer::encode(const std::string& text) const {
  // The phoneme string is what gets encoded, and phonemize's errors pass through.
  return StyleTTS2TextCleaner::encode(phonemize(text), true);
}

}  // namespace tessaro
