// The rescorer's similarity measure, the text normalisation before every
// comparison, the normalised forms of terms and capitalisation transfer.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/StringUtils.h"

#include <algorithm>
#include <span>

namespace tessaro {

namespace {

// True only when every byte is ASCII and no CR LF pair occurs, so that bytes and user-perceived
// characters coincide and an edit distance over bytes equals one over characters.
bool isOneBytePerCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return false;
    // CR LF is one character, not two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return false;
  }
  return true;
}

// The text's characters in canonical composed form, so that equal means
// canonically equivalent.
std::vector<std::string> composedCharacters(std::string_view text) {
  // Builds one string per user-perceived character, so that a whole cluster counts as a single
  // edit unit in the distance.
  std::vector<std::string> result;
  for (std::string_view character : UnicodeText::characters(text)) {
    // A one-byte character is copied without NFC; longer ones are recomposed, so "e" followed by
    // U+0301 compares equal to a precomposed "é".
    if (character.size() == 1)
      result.emplace_back(character);
    else
      result.push_back(UnicodeText::nfc(character));
  }
  return result;
}

// For a single code point, the Uppercase property decides. For a character of several code points,
// it counts as uppercase when uppercasing leaves it unchanged and lowercasing changes it. For
// example, "E" followed by U+0301 qualifies.
bool characterIsUppercase(std::string_view character) {
  const auto scalars = UnicodeText::codePoints(character);
  if (scalars.size() == 1 && UnicodeText::isUppercase(scalars.front())) return true;
  return UnicodeText::uppercased(character) == character && UnicodeText::lowercased(character) != character;
}

// Mirror of characterIsUppercase: either a single code point with the Lowercase property, or a
// cluster that lowercasing keeps and uppercasing changes.
bool characterIsLowercase(std::string_view character) {
  const auto scalars = UnicodeText::codePoints(character);
  if (scalars.size() == 1 && UnicodeText::isLowercase(scalars.front())) return true;
  return UnicodeText::lowercased(character) == character && UnicodeText::uppercased(character) != character;
}

}  // namespace

// Counts runs of bytes other than the ASCII space. For example, "  a  b " gives 2, and an empty or
// all-space text gives 0. Tabs and other whitespace do not separate words here.
std::int64_t VocabularyRescorer::spaceSeparatedWordCount(std::string_view text) {
  std::int64_t count = 0;
  bool inWord = false;
  for (char c : text) {
    if (c == ' ') {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

// Computes 1 minus the Levenshtein distance divided by the length of the longer text, after
// lowercasing both. For example, "Kat" against "cat" gives a distance of 1 over a length of 3, so
// about 0.667. The three branches only choose the unit of comparison: bytes, code points, or
// composed characters. Each branch is chosen only when it gives the same units as full character
// segmentation.
float VocabularyRescorer::stringSimilarity(std::string_view a, std::string_view b) {
  const std::string lowerA = UnicodeText::lowercased(a);
  const std::string lowerB = UnicodeText::lowercased(b);
  std::size_t distance = 0;
  std::size_t longer = 0;
  if (isOneBytePerCharacter(lowerA) && isOneBytePerCharacter(lowerB)) {
    // Every byte is a character of its own and its own composed form.
    longer = std::max(lowerA.size(), lowerB.size());
    // Two empty texts count as identical, and this also keeps the division below from using zero.
    if (longer == 0) return 1.0f;
    distance = StringUtils::levenshteinDistance(std::span<const char>(lowerA), std::span<const char>(lowerB));
  } else if (auto codePointsA = UnicodeText::codePoints(lowerA), codePointsB = UnicodeText::codePoints(lowerB);
             UnicodeText::eachIsAComposedCharacter(codePointsA) && UnicodeText::eachIsAComposedCharacter(codePointsB)) {
    longer = std::max(codePointsA.size(), codePointsB.size());
    distance = StringUtils::levenshteinDistance(codePointsA, codePointsB);
  } else {
    // The general path: texts with combining marks, joiners or decomposed forms are compared
    // character by character in composed form.
    const auto charactersA = composedCharacters(lowerA);
    const auto charactersB = composedCharacters(lowerB);
    longer = std::max(charactersA.size(), charactersB.size());
    if (longer == 0) return 1.0f;
    distance = StringUtils::levenshteinDistance(charactersA, charactersB);
  }
  return 1.0f - static_cast<float>(distance) / static_cast<float>(longer);
}

// Keeps letters, marks, numbers, the ASCII apostrophe and the hyphen. Runs of space, tab or line
// feed collapse to one space. Every other code point, punctuation included, is dropped without
// leaving a gap. For example, "Hello,  World!" becomes "hello world", and "co.op" becomes "coop".
std::string VocabularyRescorer::normalizeForSimilarity(std::string_view text) {
  const std::string lower = UnicodeText::lowercased(text);
  std::string output;
  output.reserve(lower.size());
  bool lastWasSpace = true;
  for (char32_t c : UnicodeText::codePoints(lower)) {
    if (UnicodeText::isLetter(c) || UnicodeText::isMark(c) || UnicodeText::isNumber(c) || c == U'\'' || c == U'-') {
      UnicodeText::appendUtf8(output, c);
      lastWasSpace = false;
    } else if (c == U' ' || c == U'\t' || c == U'\n') {
      // The empty check stops a leading space. A trailing one can remain here and is removed by
      // the trim below.
      if (!lastWasSpace && !output.empty()) output += ' ';
      lastWasSpace = true;
    }
  }
  return std::string(UnicodeText::trimmedWhiteSpace(output));
}

// Puts the canonical term first with no alias, then each alias in order. Forms that normalize to
// nothing are skipped, as are forms already seen. An alias that normalizes like the canonical term
// is therefore not recorded as an alias.
std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::normalizedForms(
    std::string_view canonicalTerm, const std::vector<std::string>& aliases) {
  std::vector<NormalizedForm> forms;
  std::set<std::string> seen;
  auto add = [&](std::string_view text, std::optional<std::string> alias) {
    std::string normalized = normalizeForSimilarity(text);
    if (normalized.empty() || !seen.insert(normalized).second) return;
    const std::int64_t words = spaceSeparatedWordCount(normalized);
    forms.push_back({std::move(normalized), words, std::move(alias)});
  };
  add(canonicalTerm, std::nullopt);
  for (const auto& alias : aliases) add(alias, alias);
  return forms;
}

std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::buildNormalizedForms(
    const CustomVocabularyTerm& term) const {
  // Aliases are pooled from every vocabulary term whose lowercased text equals this term's, so
  // differently cased entries share their aliases. Repeats that come from this are removed by
  // normalizedForms.
  std::vector<std::string> aliases;
  for (const auto& other : vocabulary_.terms())
    if (other.textLowercased() == term.textLowercased() && other.aliases())
      aliases.insert(aliases.end(), other.aliases()->begin(), other.aliases()->end());
  if (term.aliases()) aliases.insert(aliases.end(), term.aliases()->begin(), term.aliases()->end());
  return normalizedForms(term.text(), aliases);
}

// Collects the normalized text and aliases of every term. Callers use it to tell whether a span
// already spells some vocabulary entry.
std::set<std::string> VocabularyRescorer::buildVocabularyNormalizedSet() const {
  std::set<std::string> set;
  auto add = [&](std::string_view text) {
    std::string normalized = normalizeForSimilarity(text);
    if (!normalized.empty()) set.insert(std::move(normalized));
  };
  for (const auto& term : vocabulary_.terms()) {
    add(term.text());
    if (term.aliases())
      for (const auto& alias : *term.aliases()) add(alias);
  }
  return set;
}

// Only the first character is adjusted, and only from lowercase to uppercase. For example,
// original "Paris" with replacement "parys" gives "Parys". A lowercase original, or a replacement
// that does not begin in lowercase, leaves the replacement as it is.
std::string VocabularyRescorer::preserveCapitalization(std::string_view original, std::string_view replacement) const {
  if (original.empty() || replacement.empty()) return std::string(replacement);
  const auto originalCharacters = UnicodeText::characters(original);
  const auto replacementCharacters = UnicodeText::characters(replacement);
  const std::string_view first = replacementCharacters.front();
  if (!characterIsUppercase(originalCharacters.front()) || !characterIsLowercase(first)) return std::string(replacement);
  // Uppercasing can lengthen the character (for example "ß" becomes "SS"), so the rest is cut
  // after the first character's original byte length.
  return UnicodeText::uppercased(first) + std::string(replacement.substr(first.size()));
}

// Both compare whole characters: "▁" followed by a combining mark is
// another character, not the marker.
bool isWordBoundary(std::string_view piece) {
  // True when the first character is U+2581 or an ASCII space; an empty piece is never a boundary.
  const auto characters = UnicodeText::characters(piece);
  return !characters.empty() && (characters.front() == "\u2581" || characters.front() == " ");
}

std::string stripWordBoundaryPrefix(std::string_view text) {
  if (!isWordBoundary(text)) return std::string(text);
  // Removes exactly one boundary character, counted in bytes of that character: three for U+2581,
  // one for a space.
  return std::string(text.substr(UnicodeText::characters(text).front().size()));
}

}  // namespace tessaro
