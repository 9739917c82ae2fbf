#pragma once
// The Unicode rules of the custom-vocabulary code, all through ICU and all
// locale-independent: case mappings, normal forms, diacritic folding, and
// user-perceived characters (extended grapheme clusters) of UTF-8 text.
// Ill-formed UTF-8 is read as U+FFFD wherever it occurs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::UnicodeText {

// Full default case mappings (no locale).
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

std::string nfc(std::string_view text);
std::string nfkc(std::string_view text);

// Canonical decomposition, every nonspacing mark (Mn) dropped, recomposed.
std::string diacriticFolded(std::string_view text);

// Whether the two texts are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

bool isValidUtf8(std::string_view text);

// The byte offsets where user-perceived characters begin, followed by the
// text's size: {0, …, text.size()}; just {0} for an empty text.
std::vector<std::size_t> characterBoundaries(std::string_view text);

// The user-perceived characters, as slices of `text`.
std::vector<std::string_view> characters(std::string_view text);

// The code points of `text`.
std::vector<char32_t> codePoints(std::string_view text);

// The first code point of `text`, or U+FFFD for ill-formed or empty text.
char32_t firstCodePoint(std::string_view text);

void appendUtf8(std::string& out, char32_t codePoint);

// `text` without the space separators (Zs) and tabs at either end; line
// breaks stay. Ill-formed bytes are never trimmed.
std::string_view trimmedSpacesAndTabs(std::string_view text);

// General categories and properties of one code point.
bool isLetter(char32_t c);        // L*
bool isMark(char32_t c);          // M*
bool isNumber(char32_t c);        // N*
bool isDecimalDigit(char32_t c);  // Nd
bool isNonspacingMark(char32_t c);
bool isControlOrFormat(char32_t c);  // Cc, Cf
bool isSpaceSeparator(char32_t c);   // Zs
bool isMathOrCurrencySymbol(char32_t c);
bool isWhiteSpace(char32_t c);  // the White_Space property
bool isUppercase(char32_t c);   // the Uppercase property
bool isLowercase(char32_t c);   // the Lowercase property
// True when every code point is a user-perceived character of its own and
// already in canonical composed form (no marks, joiners, controls, regional
// indicators, Hangul jamo, and nothing NFC would change), so the characters
// of the text are its code points. A fast path; false is always safe.
bool eachIsAComposedCharacter(const std::vector<char32_t>& codePoints);

// Line feed, vertical tab, form feed, carriage return, next line, line and
// paragraph separators.
bool isNewline(char32_t c);

// `text` without leading and trailing White_Space code points.
std::string_view trimmedWhiteSpace(std::string_view text);

}  // namespace tessaro::UnicodeText
