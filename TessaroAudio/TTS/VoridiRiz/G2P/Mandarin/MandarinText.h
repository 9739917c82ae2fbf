#pragma once
// Small Unicode helpers the Mandarin front end shares. A "character" is one
// user-perceived character (an extended grapheme cluster) held as UTF-8 text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::MandarinText {

// The grapheme clusters of UTF-8 text, in order. Ill-formed bytes read as U+FFFD.
std::vector<std::string> characters(std::string_view text);

// Byte offsets of the grapheme clusters: the start of each, then the text's length.
std::vector<std::size_t> characterBounds(std::string_view text);

// The number of grapheme clusters.
std::size_t characterCount(std::string_view text);

// The first Unicode scalar of the text, or 0 for the empty text.
char32_t firstScalar(std::string_view text);

// The Unicode scalars of UTF-8 text. Ill-formed bytes read as U+FFFD.
std::vector<char32_t> scalars(std::string_view text);

// True when the text holds exactly one Unicode scalar.
bool isSingleScalar(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of a scalar.
void appendScalar(std::string& out, char32_t scalar);
std::string fromScalar(char32_t scalar);

// The canonical composed form (NFC) of the text.
std::string composed(std::string_view text);

// Full lower-casing in the root locale.
std::string lowercased(std::string_view text);

bool isWhiteSpace(char32_t scalar);
// Tab and the space separators (general category Zs).
bool isHorizontalWhiteSpace(char32_t scalar);

// The text without leading and trailing scalars for which `drop` holds.
template <typename Predicate>
std::string trimmed(std::string_view text, Predicate drop) {
  const std::vector<char32_t> all = scalars(text);
  std::size_t begin = 0, end = all.size();
  while (begin < end && drop(all[begin])) ++begin;
  while (end > begin && drop(all[end - 1])) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) appendScalar(out, all[i]);
  return out;
}

}  // namespace tessaro::MandarinText
