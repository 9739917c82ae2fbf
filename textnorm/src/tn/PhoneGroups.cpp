/*
 * Decides whether a span is a telephone number and spells it group by group. read_phone_number
 * checks the characters, strips a leading plus and cuts the rest into digit groups. Without a
 * plus, it asks shows_telephone whether the shape is a telephone's rather than a count's or a span
 * of years.
 */
#include "textnorm/src/tn/PhoneGroups.h"

#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>

namespace textnorm::tn {

namespace {

bool is_separator(char c) { return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool in_grouping(const std::vector<std::string>& groups, const PhoneGrouping& grouping) {
  // Each character of group_sizes is one group's size written as a digit, so "333" takes three
  // groups of three digits.
  if (groups.size() != grouping.group_sizes.size()) return false;
  if (grouping.first_digits.find(groups.front().front()) == std::string_view::npos) return false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].size() != static_cast<std::size_t>(grouping.group_sizes[i] - '0')) return false;
  }
  return true;
}

// Whether the digits without a country code, written `t` and cut into
// `groups`, show themselves a telephone number rather than a span of years
// or a grouped count.
bool shows_telephone(std::string_view t, const std::vector<std::string>& groups, const PhoneShapes& shapes) {
  // A bracketed area code settles the matter at once: "(030) 1234567" is taken because the
  // brackets hold only digits, and "()" is refused.
  if (t.front() == '(') {
    const std::size_t close = t.find(')');
    return close != std::string_view::npos && close > 1 &&
           std::all_of(t.begin() + 1, t.begin() + static_cast<std::ptrdiff_t>(close), is_digit);
  }
  if (shapes.trunk_zero && groups.front().front() == '0') return true;
  // Full stops between groups of three are a count's thousands marks, and
  // so are spaces ("912 345 678 euros"); hyphens are not ("612-345-678").
  if (t.find('.') != std::string_view::npos) return false;
  // "12 345 678" counts as thousands and is refused here when written with spaces, but with
  // hyphens it goes on to the groupings.
  const bool thousands = groups.front().size() <= 3 &&
                         std::all_of(groups.begin() + 1, groups.end(), [](const std::string& g) { return g.size() == 3; });
  if (thousands && t.find('-') == std::string_view::npos) return false;
  if (std::ranges::any_of(shapes.groupings,
                          [&groups](const PhoneGrouping& grouping) { return in_grouping(groups, grouping); })) {
    return true;
  }
  // Three groups or more ("222-22-22") that neither group a count in
  // thousands ("12 345 678") nor write a date ("2024-05-03").
  const bool date = groups.size() == 3 && groups[0].size() == 4 && groups[1].size() == 2 && groups[2].size() == 2;
  if (date) return false;
  // Hyphenated thousands such as "612-345-678" reach this line only when no grouping matched, and
  // they are refused.
  return groups.size() >= 3 && !thousands;
}

}  // namespace

std::vector<std::string> split_phone_groups(std::string_view text) {
  std::vector<std::string> groups;
  std::string current;
  for (char c : text) {
    if (is_digit(c)) {
      current += c;
    } else if (is_separator(c) && !current.empty()) {
      // A moved-from string is left valid but with unspecified contents, so current is cleared
      // before the next group is collected.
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
                                             const DigitWords& words, const PhoneShapes& shapes) {
  std::string_view t = unicode::trim(text);
  if (t.empty() || std::ranges::count_if(t, is_digit) < 7) return std::nullopt;
  if (!std::ranges::all_of(t, [](char c) { return is_digit(c) || is_separator(c) || c == '+'; })) {
    return std::nullopt;
  }
  // A plus anywhere but first means the text is no telephone number.
  if (t.find('+', 1) != std::string_view::npos) return std::nullopt;
  if (!(is_digit(t.front()) || t.front() == '+' || t.front() == '(') || !is_digit(t.back())) return std::nullopt;
  const bool plus = t.front() == '+';
  if (plus) t = unicode::trim(t.substr(1));
  const std::vector<std::string> groups = split_phone_groups(t);
  // A leading plus stands for a country code and is enough without shows_telephone, but at least
  // two groups are needed either way.
  if (groups.size() < 2 || (!plus && !shows_telephone(t, groups, shapes))) return std::nullopt;
  std::string out;
  for (const std::string& group : groups) {
    if (!out.empty()) out += ", ";
    // "+49 30 1234567" gives the plus word and the words for 4 and 9, then a comma, then the words
    // for 3 and 0, and so on.
    if (plus && out.empty()) out.append(plus_word).append(" ");
    out += spell_digit_group(group, words);
  }
  return out;
}

}  // namespace textnorm::tn
