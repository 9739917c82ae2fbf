/*
 * Expands fixed English abbreviations and runs of capital initials. parse trims the text and looks
 * it up verbatim in a case-sensitive table. When that fails but the text holds a dot, it joins
 * single capital letters, so "U.S.A." becomes "USA". abbreviation_is_ordinary_word and
 * abbreviates_street look at neighbouring text so that a caller can overrule the table for "in.",
 * "No." and "St.".
 */
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace textnorm::tn::en::whitelist {

namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const Table& WHITELIST() {
  static const Table table{
      {"Dr.", "doctor"},        {"Dr", "doctor"},         {"Mrs.", "misses"},     {"Mrs", "misses"},
      {"Mr.", "mister"},        {"Mr", "mister"},         {"Ms.", "miss"},        {"Ms", "miss"},
      {"St.", "saint"},         {"St", "saint"},          {"Prof.", "professor"}, {"Jr.", "junior"},
      {"Sr.", "senior"},        {"Gen.", "general"},      {"Gov.", "governor"},   {"Sgt.", "sergeant"},
      {"Capt.", "captain"},     {"Lt.", "lieutenant"},    {"Rev.", "reverend"},   {"e.g.", "for example"},
      {"i.e.", "that is"},      {"etc.", "et cetera"},    {"vs.", "versus"},      {"vs", "versus"},
      {"ft.", "feet"},          {"in.", "inches"},        {"oz.", "ounces"},      {"lb.", "pounds"},
      {"lbs.", "pounds"},       {"Ave.", "avenue"},       {"Blvd.", "boulevard"}, {"Dept.", "department"},
      {"Inc.", "incorporated"}, {"Corp.", "corporation"}, {"Ltd.", "limited"},    {"Co.", "company"},
      {"No.", "number"},        {"approx.", "approximately"}, {"tv", "TV"},     {"ssn", "SSN"},
      {"401(k)", "four oh one k"},
  };
  return table;
}

}  // namespace

// Splits on dots and spaces and skips empty pieces; each piece must be one ASCII capital letter
// and at least two are needed, so "U. S." gives "US" and "A." gives nothing. The loop runs to i ==
// size so that the last piece is flushed.
std::optional<std::string> merge_initials(std::string_view text) {
  std::string out;
  std::size_t pieces = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '.' && text[i] != ' ') continue;
    const std::string_view piece = text.substr(start, i - start);
    start = i + 1;
    if (piece.empty()) continue;
    if (piece.size() != 1 || piece.front() < 'A' || piece.front() > 'Z') return std::nullopt;
    out += piece;
    ++pieces;
  }
  if (pieces < 2) return std::nullopt;
  return out;
}

// Decides from the last character before the span and the first character after it; any span other
// than these three is never ordinary.
bool abbreviation_is_ordinary_word(std::string_view span, std::string_view preceding, std::string_view following) {
  const std::string_view t = unicode::trim(span);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // "5 in." is inches; "Come in." the word and the sentence's full stop.
  if (t == "in.") return preceding.empty() || !isDigit(preceding.back());
  // "No. 5" is "number five"; "He said No." the word.
  if (t == "No." || t == "no.") return following.empty() || (!isDigit(following.front()) && following.front() != '#');
  return false;
}

bool abbreviates_street(std::string_view span, std::span<const std::string_view> preceding,
                        std::span<const std::string_view> following) {
  const std::string_view t = unicode::trim(span);
  // Only "St." or "St" with a word before it can be a street.
  if ((t != "St." && t != "St") || preceding.empty()) return false;
  // A name is one ASCII capital followed by at least one lower-case ASCII letter and nothing else,
  // so "Main," and "MAIN" don't count.
  const auto isName = [](std::string_view word) {
    return word.size() > 1 && word.front() >= 'A' && word.front() <= 'Z' &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  // It needs a name before and none after: "Main St." is a street, while in "Visit St. Louis" both
  // sides are names, so the result is false.
  return isName(preceding.back()) && (following.empty() || !isName(following.front()));
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const Table& table = WHITELIST();
  // Match is exact, so "dr." is not found while "Dr." is.
  if (const auto it = table.find(t); it != table.end()) return std::string(it->second);
  // A table miss without a dot gives no result; with a dot the text is read as initials or not at
  // all.
  if (t.find('.') != std::string_view::npos) return merge_initials(t);
  return std::nullopt;
}

}  // namespace textnorm::tn::en::whitelist
