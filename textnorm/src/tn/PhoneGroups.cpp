#include "textnorm/src/tn/PhoneGroups.h"

#include "textnorm/src/tn/MarkedNumber.h"

#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::tn {

namespace {

bool is_separator(char c) { return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) {
  std::vector<std::string> groups;
  std::string current;
  for (char c : text) {
    if (is_digit(c)) {
      current += c;
    } else if (is_separator(c) && !current.empty()) {
      groups.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) groups.push_back(std::move(current));
  return groups;
}

std::string spell_digit_group(std::string_view group, const DigitWords& words) {
  return spell_ascii_digits(group, words);
}

std::optional<std::string> read_phone_number(std::string_view text, std::string_view plus_word,
                                             const DigitWords& words) {
  std::string_view t = unicode::trim(text);
  if (t.empty() || std::ranges::count_if(t, is_digit) < 7) return std::nullopt;
  if (!std::ranges::all_of(t, [](char c) { return is_digit(c) || is_separator(c) || c == '+'; })) {
    return std::nullopt;
  }
  if (std::ranges::none_of(t, is_separator)) return std::nullopt;
  const bool plus = t.front() == '+';
  if (plus) t = unicode::trim(t.substr(1));
  std::string out;
  for (const std::string& group : split_phone_groups(t)) {
    if (!out.empty()) out += ", ";
    if (plus && out.empty()) out.append(plus_word).append(" ");
    out += spell_digit_group(group, words);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> read_phone_number_on_evidence(std::string_view text, std::string_view plus_word,
                                                         const DigitWords& words) {
  const std::string_view t = unicode::trim(text);
  // A mark after the last digit is the sentence's.
  if (t.empty() || !is_digit(t.back()) || read_grouped_integer(t)) return std::nullopt;
  const bool points_only = std::ranges::all_of(t, [](char c) { return is_digit(c) || c == '.'; });
  if (points_only && !t.starts_with('0')) return std::nullopt;
  // A bracket marks an area code only when it closes again: "(1924-1993"
  // is a span of years after the sentence's bracket.
  const bool area_code = t.starts_with('(') && t.find(')') != std::string_view::npos;
  const bool marked = t.starts_with('+') || area_code || t.starts_with('0');
  if (!marked && split_phone_groups(t).size() < 3) return std::nullopt;
  return read_phone_number(t, plus_word, words);
}

}  // namespace textnorm::tn
