/*
 * Byte-level string edits that each build a new std::string or return a view into the input. None
 * of them keeps state, so they can be called in any order. Case changes touch only ASCII letters,
 * so the bytes of multi-byte UTF-8 characters pass through unchanged.
 */
#include "textnorm/src/text/TextEdits.h"

#include <algorithm>

namespace textnorm::edit {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  // Each search resumes just past the previous match, so matches never overlap: replacing "aa" in
  // "aaa" touches only the first two bytes.
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A space is dropped only when the output already ends in one, so "a   b" becomes "a b";
    // leading and trailing runs shrink to one space but stay.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isListedInAnyCase(std::span<const std::string_view> lowerCaseWords, std::string_view word) {
  const auto sameInAnyCase = [word](std::string_view listed) {
    if (listed.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      // Only the probe word is lowered; listed words are compared as they are, so an entry holding
      // an upper-case letter never matches.
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != listed[i]) return false;
    }
    return true;
  };
  return std::any_of(lowerCaseWords.begin(), lowerCaseWords.end(), sameInAnyCase);
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::string_view> splitAt(std::string_view text, char mark) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(mark, start);
    // On the last pass at is npos and substr takes everything from start, which gives the final
    // piece; a trailing mark leaves an empty last piece.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::string join(std::span<const std::string_view> pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(pieces[i]);
  }
  return out;
}

std::string_view stripPrefixes(std::string_view text, std::string_view affix) {
  while (!affix.empty() && text.starts_with(affix)) text.remove_prefix(affix.size());
  return text;
}

std::string_view stripSuffixes(std::string_view text, std::string_view affix) {
  while (!affix.empty() && text.ends_with(affix)) text.remove_suffix(affix.size());
  return text;
}

}  // namespace textnorm::edit
