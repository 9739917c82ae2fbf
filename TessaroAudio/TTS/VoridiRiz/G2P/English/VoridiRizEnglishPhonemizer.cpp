/*
 * Turns English text into one phoneme string. `phonemize` trims the text, normalizes apostrophes,
 * splits it into word and one-character punctuation tokens, then resolves each word through
 * `resolveWord`'s chain of lookups, using the caller's fallback last. Punctuation not in
 * `allowedPunctuation_` is dropped, and kept punctuation is appended to the piece before it.
 * `resolveHyphenatedCompound` calls `resolveWord` again for each part, and `spellAsLetterNames`
 * reads single-character entries of the case-sensitive lexicon. Character classes come from the
 * ICU general category of each character's first scalar.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/English/VoridiRizEnglishPhonemizer.h"

#include "TessaroAudio/TTS/G2P/EnglishInitialisms.h"
#include "TessaroAudio/TTS/G2P/EspeakPhonemizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace tessaro {
namespace {

const AppLogger& logger() {
  static const AppLogger instance("VoridiRizEnglishPhonemizer");
  return instance;
}

// Tests only the character's first scalar, so a letter carrying combining marks still counts as a
// letter; an empty string is never in any category.
bool hasCategory(std::string_view character, uint32_t mask) {
  if (character.empty()) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(MandarinText::firstScalar(character))) & mask) != 0;
}

bool isLetter(std::string_view character) { return hasCategory(character, U_GC_L_MASK); }
bool isLetterOrNumber(std::string_view character) { return hasCategory(character, U_GC_L_MASK | U_GC_N_MASK); }
bool isWhitespace(std::string_view character) {
  // Uses the Unicode `White_Space` property, so no-break and other non-ASCII spaces also separate
  // words.
  return !character.empty() && u_isUWhiteSpace(static_cast<UChar32>(MandarinText::firstScalar(character)));
}

// The default separator is empty, so a lexicon entry's symbols concatenate, for example {"h","ə"}
// gives "hə"; words and spelled letters pass " ".
std::string joined(const std::vector<std::string>& symbols, std::string_view separator = "") {
  std::string text;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (i) text += separator;
    text += symbols[i];
  }
  return text;
}

// `position` is the apostrophe's index. The whole letter run after it is lower-cased and compared,
// so "'Tis" matches "'tis" while "'tisn" matches nothing.
bool startsKnownLeadingApostropheWord(const std::vector<std::string>& characters, std::size_t position) {
  static const std::array<std::string_view, 6> known{"'cause", "'em", "'til", "'tis", "'twas", "'twere"};
  if (position + 1 >= characters.size() || !isLetter(characters[position + 1])) return false;
  std::string run;
  for (std::size_t i = position + 1; i < characters.size() && isLetter(characters[i]); ++i) run += characters[i];
  const std::string candidate = "'" + MandarinText::lowercased(run);
  return std::find(known.begin(), known.end(), candidate) != known.end();
}

// Counts bytes and accepts only ASCII A to Z: "NASA" qualifies, while "A", "ABCDEF" and any word
// with a non-ASCII byte do not.
bool isShortCapitalWord(const std::string& word) {
  return word.size() >= 2 && word.size() <= 5 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

VoridiRizEnglishPhonemizer::VoridiRizEnglishPhonemizer(Lexicon wordToPhonemes, Lexicon caseSensitiveWordToPhonemes,
                                                       std::unordered_map<std::string, std::string> customLexicon,
                                                       std::set<std::string> allowedPunctuation)
    : wordToPhonemes_(std::move(wordToPhonemes)),
      caseSensitiveWordToPhonemes_(std::move(caseSensitiveWordToPhonemes)),
      customLexicon_(std::move(customLexicon)),
      allowedPunctuation_(std::move(allowedPunctuation)) {}

VoridiRizEnglishPhonemizer::Fallback VoridiRizEnglishPhonemizer::defaultFallback() {
  return fallbackFrom(EnglishFallbackPhonemizer::shared());
}

VoridiRizEnglishPhonemizer::Fallback VoridiRizEnglishPhonemizer::fallbackFrom(WordPhonemizer& phonemizer) {
  // The lambda holds only a reference, which is why `phonemizer` must outlive every copy of the
  // returned function.
  return [&phonemizer](const std::string& word) { return phonemizer.phonemize(word); };
}

std::string VoridiRizEnglishPhonemizer::phonemize(std::string_view text, const Fallback& fallback) const {
  const std::string trimmed = MandarinText::trimmed(text, [](char32_t scalar) { return MandarinText::isWhiteSpace(scalar); });
  if (trimmed.empty()) throw VoridiRizError::inputProcessingFailed("(empty input)");
  std::vector<std::string> pieces;
  for (const auto& token : splitWords(normalizeApostrophes(trimmed))) {
    // A single character that is not a letter or number is punctuation, including a lone "-" token
    // produced by `splitWords`.
    if (MandarinText::characterCount(token) == 1 && !isLetterOrNumber(token)) {
      if (!allowedPunctuation_.contains(token)) continue;
      // Kept punctuation before any word becomes its own piece. Afterwards it is glued on, so "Hi,
      // there" gives the pieces "X," and "Y", joined as "X, Y".
      if (pieces.empty()) {
        pieces.push_back(token);
      } else {
        pieces.back() += token;
      }
      continue;
    }
    // A word that resolves to nothing is skipped silently; only fallback exceptions stop the whole
    // text.
    if (auto phonemes = resolveWord(token, fallback)) pieces.push_back(std::move(*phonemes));
  }
  std::string result = joined(pieces, " ");
  // Happens when every token was dropped punctuation or an unresolvable word.
  if (result.empty()) {
    throw VoridiRizError::inputProcessingFailed("produced no phonemes for input '" + trimmed + "'");
  }
  return result;
}

// Lower-cases first, then keeps letters, marks, decimal digits and "'": "Don't!" becomes "don't",
// "co-op" becomes "coop" and "R2D2" becomes "r2d2".
std::string VoridiRizEnglishPhonemizer::normalizeKey(std::string_view text) {
  std::string key;
  for (const char32_t scalar : MandarinText::scalars(MandarinText::lowercased(text))) {
    const uint32_t category = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    if ((category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0 || scalar == U'\'') {
      MandarinText::appendScalar(key, scalar);
    }
  }
  return key;
}

std::string VoridiRizEnglishPhonemizer::normalizeApostrophes(std::string_view text) {
  const auto smart = [](char32_t scalar) { return scalar == U'\u2019' || scalar == U'\u2018' || scalar == U'\u02BC'; };
  const std::vector<char32_t> scalars = MandarinText::scalars(text);
  // Fast path: text with no smart apostrophe is returned unchanged, without rebuilding the string.
  if (std::none_of(scalars.begin(), scalars.end(), smart)) return std::string(text);
  std::string result;
  for (const char32_t scalar : scalars) MandarinText::appendScalar(result, smart(scalar) ? U'\'' : scalar);
  return result;
}

// Trace of "don't-stop, 'twas": the inner apostrophe and the hyphen join "don't-stop"; "," is
// emitted alone; the known-word check then lets "'" start "'twas". The tokens are ["don't-stop",
// ",", "'twas"].
std::vector<std::string> VoridiRizEnglishPhonemizer::splitWords(std::string_view text) {
  const std::vector<std::string> characters = MandarinText::characters(text);
  std::vector<std::string> tokens;
  std::string current;
  const auto emit = [&] {
    if (!current.empty()) tokens.push_back(std::move(current));
    // The clear resets the moved-from string, whose contents the standard leaves unspecified.
    current.clear();
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::string& character = characters[i];
    if (isWhitespace(character)) {
      emit();
    } else if (character == "'") {
      // An apostrophe between a word character and a letter or number stays inside the word, as in
      // "don't" or "rock'n".
      if (!current.empty() && i + 1 < characters.size() && isLetterOrNumber(characters[i + 1])) {
        current += character;
      } else if (!current.empty()) {
        emit();
        tokens.push_back(character);
      } else if (startsKnownLeadingApostropheWord(characters, i)) {
        current = character;
      } else {
        tokens.push_back(character);
      }
    } else if (character == "-" || isLetterOrNumber(character)) {
      current += character;
    } else {
      emit();
      tokens.push_back(character);
    }
  }
  emit();
  return tokens;
}

std::optional<std::string> VoridiRizEnglishPhonemizer::resolveWord(const std::string& word,
                                                                   const Fallback& fallback) const {
  const std::string key = normalizeKey(word);
  // The user's lexicon wins over everything else, matched first by the exact word, then by its
  // normalized key. Its values are already-joined phoneme strings.
  for (const std::string* candidate : {&word, &key}) {
    const auto custom = customLexicon_.find(*candidate);
    if (custom != customLexicon_.end()) return custom->second;
  }
  if (EnglishInitialisms::letterNameOverrides().contains(word)) {
    if (auto spelled = spellAsLetterNames(word)) return spelled;
    logger().warning("Letter-name override '" + word +
                     "' unspellable (missing per-letter lexicon entries); falling back to the bundled pronunciation");
  }
  // The order is the exact word in the case-sensitive lexicon, the key there, the lower-cased word
  // in the general lexicon, then the key there.
  const std::array<std::pair<const Lexicon*, std::string>, 4> lookups{{{&caseSensitiveWordToPhonemes_, word},
                                                                        {&caseSensitiveWordToPhonemes_, key},
                                                                        {&wordToPhonemes_, MandarinText::lowercased(word)},
                                                                        {&wordToPhonemes_, key}}};
  for (const auto& [lexicon, lookupKey] : lookups) {
    const auto found = lexicon->find(lookupKey);
    if (found == lexicon->end()) continue;
    // An entry that is found but empty stops the lookups at once, without trying the later keys;
    // the word moves on to spelling, compound splitting or the fallback.
    if (!found->second.empty()) return joined(found->second);
    break;
  }
  if (isShortCapitalWord(word)) {
    if (auto spelled = spellAsLetterNames(word)) return spelled;
  }
  if (word.find('-') != std::string::npos) {
    if (auto compound = resolveHyphenatedCompound(word, fallback)) return compound;
  }
  // A multi-character word with no letters, marks, digits or apostrophes, such as "--", has an
  // empty key and yields nothing.
  if (key.empty()) return std::nullopt;
  std::optional<std::vector<std::string>> symbols;
  try {
    // The fallback receives the normalized key, not the original word, so "Co-op's" is asked as
    // "coop's".
    symbols = fallback(key);
  } catch (const std::exception& failure) {
    logger().warning("G2P failed on word '" + key + "': " + failure.what());
    // Logs the failing word, then rethrows, so the error ends `phonemize` for the whole text.
    throw;
  }
  if (!symbols || symbols->empty()) {
    logger().warning("G2P returned nil for word '" + key + "' \u2014 skipping");
    return std::nullopt;
  }
  return joined(*symbols);
}

std::optional<std::string> VoridiRizEnglishPhonemizer::resolveHyphenatedCompound(const std::string& word,
                                                                                 const Fallback& fallback) const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // `<=` lets the final part after the last hyphen be taken. The loop ends once `start` passes
  // `word.size()`.
  while (start <= word.size()) {
    std::size_t end = word.find('-', start);
    if (end == std::string::npos) end = word.size();
    if (end > start) parts.push_back(word.substr(start, end - start));
    start = end + 1;
  }
  // "x-" or "-x" leaves one part and is not treated as a compound. "a--b" gives ["a", "b"].
  if (parts.size() < 2) return std::nullopt;
  std::vector<std::string> resolved;
  for (const auto& part : parts) {
    auto phonemes = resolveWord(part, fallback);
    // If any part fails to resolve, the whole compound is abandoned, and `resolveWord` goes on to
    // the fallback with the hyphen-free key.
    if (!phonemes || phonemes->empty()) return std::nullopt;
    resolved.push_back(std::move(*phonemes));
  }
  return joined(resolved, " ");
}

std::optional<std::string> VoridiRizEnglishPhonemizer::spellAsLetterNames(const std::string& word) const {
  const std::vector<std::string> characters = MandarinText::characters(word);
  if (characters.empty()) return std::nullopt;
  std::vector<std::string> letters;
  for (const auto& character : characters) {
    // Each character must have its own non-empty case-sensitive entry. "NASA" looks up "N", "A",
    // "S", "A" and joins the letters with spaces.
    const auto found = caseSensitiveWordToPhonemes_.find(character);
    if (found == caseSensitiveWordToPhonemes_.end() || found->second.empty()) return std::nullopt;
    letters.push_back(joined(found->second));
  }
  return joined(letters, " ");
}

}  // namespace tessaro
