/*
 * Reads a US street address as words. The text runs in this order: a house number, an optional
 * direction, street-name words up to a street type, and then, after a comma, free words in which
 * state codes and five-digit codes are expanded. The house number is spoken through the English
 * year reading, with "oh" swapped for "zero". Three tables, built on first use, give the street
 * types (keyed in lower case), directions and states (keyed in upper case, looked up as written).
 */
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace textnorm::tn::en::address {

using edit::asciiLower;

namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

// Each table is built on first use; a function-local static is initialised
// exactly once even when several threads arrive together.
const Table& SUFFIX() {
  static const Table table{{"st", "Street"},    {"ave", "Avenue"},  {"blvd", "Boulevard"}, {"rd", "Road"},
                           {"dr", "Drive"},     {"ln", "Lane"},     {"ct", "Court"},       {"sq", "Square"},
                           {"pl", "Place"},     {"ter", "Terrace"}, {"cir", "Circle"},     {"way", "Way"},
                           {"pkwy", "Parkway"}, {"hwy", "Highway"}, {"expy", "Expressway"}, {"trl", "Trail"}};
  return table;
}

const Table& DIRECTIONAL() {
  static const Table table{{"N", "North"},     {"S", "South"},     {"E", "East"},      {"W", "West"},
                           {"NE", "Northeast"}, {"NW", "Northwest"}, {"SE", "Southeast"}, {"SW", "Southwest"}};
  return table;
}

const Table& STATE() {
  static const Table table{
      {"AL", "Alabama"},        {"AK", "Alaska"},       {"AZ", "Arizona"},       {"AR", "Arkansas"},
      {"CA", "California"},     {"CO", "Colorado"},     {"CT", "Connecticut"},   {"DE", "Delaware"},
      {"FL", "Florida"},        {"GA", "Georgia"},      {"HI", "Hawaii"},        {"ID", "Idaho"},
      {"IL", "Illinois"},       {"IN", "Indiana"},      {"IA", "Iowa"},          {"KS", "Kansas"},
      {"KY", "Kentucky"},       {"LA", "Louisiana"},    {"ME", "Maine"},         {"MD", "Maryland"},
      {"MA", "Massachusetts"},  {"MI", "Michigan"},     {"MN", "Minnesota"},     {"MS", "Mississippi"},
      {"MO", "Missouri"},       {"MT", "Montana"},      {"NE", "Nebraska"},      {"NV", "Nevada"},
      {"NH", "New Hampshire"},  {"NJ", "New Jersey"},   {"NM", "New Mexico"},    {"NY", "New York"},
      {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},          {"OK", "Oklahoma"},
      {"OR", "Oregon"},         {"PA", "Pennsylvania"}, {"RI", "Rhode Island"},  {"SC", "South Carolina"},
      {"SD", "South Dakota"},   {"TN", "Tennessee"},    {"TX", "Texas"},         {"UT", "Utah"},
      {"VT", "Vermont"},        {"VA", "Virginia"},     {"WA", "Washington"},    {"WV", "West Virginia"},
      {"WI", "Wisconsin"},      {"WY", "Wyoming"}};
  return table;
}

std::optional<std::string_view> lookUp(const Table& table, std::string_view key) {
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// For example, 105 reads as the year "one oh five" and becomes "one zero five".
std::optional<std::string> read_house_number(std::string_view word) {
  if (!is_ascii_digits(word)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // value is kept in 64 bits and checked after each digit, so a number past 32 bits gives
    // nothing instead of wrapping.
    if (value > UINT32_MAX) return std::nullopt;
  }
  // House numbers say "zero" where years say "oh": "one zero five".
  const std::string year = date::verbalize_year(static_cast<std::uint32_t>(value));
  std::string out;
  for (std::string_view piece : unicode::splitWhiteSpace(year)) {
    if (!out.empty()) out += ' ';
    out += piece == "oh" ? std::string_view("zero") : piece;
  }
  return out;
}

std::optional<std::string> parse(std::string_view text) {
  const std::string_view s = unicode::trim(text);
  // The last character must be an ASCII letter or digit, so text ending in a point or other mark
  // is rejected.
  if (!s.empty() && !isAsciiAlnum(s.back())) return std::nullopt;
  std::string spaced;
  for (char c : s) {
    // Each comma is padded into a word of its own so the split below keeps it as a separate word.
    if (c == ',') {
      spaced += " , ";
    } else {
      spaced += c;
    }
  }
  const std::vector<std::string_view> words = unicode::splitWhiteSpace(spaced);
  if (words.size() < 2) return std::nullopt;
  const std::optional<std::string> house = read_house_number(words[0]);
  if (!house) return std::nullopt;
  std::vector<std::string> items{*house};
  std::size_t i = 1;
  // A direction may follow the number directly ("100 N Main St").
  if (const std::optional<std::string_view> direction = lookUp(DIRECTIONAL(), words[1])) {
    items.emplace_back(*direction);
    i = 2;
  }
  if (i >= words.size()) return std::nullopt;
  // A street's type follows the street's name: "221 Baker St", not "1962
  // Dr. No", whose "Dr" stands right after the number.
  const std::size_t name = i;
  bool streetType = false;
  // The loop stops just past the first street type. A word counts as one only after the first name
  // word, and other words are tried as ordinals or kept as written.
  for (; i < words.size() && !streetType; ++i) {
    const std::string_view word = words[i];
    // A comma before the street type rejects the text.
    if (word == ",") return std::nullopt;
    const std::optional<std::string_view> suffix =
        i > name ? lookUp(SUFFIX(), asciiLower(word)) : std::optional<std::string_view>();
    if (suffix) {
      items.emplace_back(*suffix);
      streetType = true;
    } else if (std::optional<std::string> ordinalWords = ordinal::parse(word)) {
      items.push_back(std::move(*ordinalWords));
    } else {
      items.emplace_back(word);
    }
  }
  if (!streetType) return std::nullopt;
  // After the street type only a comma or the end may follow, so "221 Baker St London" is
  // rejected.
  if (i < words.size() && words[i] != ",") return std::nullopt;
  for (; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (const std::optional<std::string_view> state = lookUp(STATE(), word)) {
      items.emplace_back(*state);
    } else if (word.size() == 5 && is_ascii_digits(word)) {
      items.push_back(spell_digits(word));
    } else {
      items.emplace_back(word);
    }
  }
  std::string out;
  for (const std::string& item : items) {
    // No space is put before a comma item, so the output reads like "Baker Street, Springfield,
    // Illinois".
    if (item != "," && !out.empty()) out += ' ';
    out += item;
  }
  return out;
}

}  // namespace textnorm::tn::en::address
