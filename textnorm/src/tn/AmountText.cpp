/*
 * Reads written amounts for the money and measure taggers. read_amount takes the leading digit run
 * and lets readGroups consume any thousand groups after it. It then accepts at most one decimal
 * mark followed by digits, and turns the integer digits into a value through read_plain_digits.
 * The AmountStyle passed in decides which group and decimal marks count; european_group_marks and
 * comma_group_marks are the stock group sets. The other helpers are small checks a tagger makes
 * around that call: cents, allowed characters, and prefix or suffix cuts.
 */
#include "textnorm/src/tn/AmountText.h"

#include "textnorm/src/tn/NumberText.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace textnorm::tn {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - from;
}

bool isDecimalMark(std::string_view text, std::size_t at, const AmountStyle& style) {
  return at < text.size() && style.decimal_marks.find(text[at]) != std::string_view::npos;
}

// The groups after the leading digits, when they are well formed and end the
// integer part: their digits and where the integer part ends.
std::optional<std::pair<std::string, std::size_t>> readGroups(std::string_view text, std::size_t at,
                                                               const AmountStyle& style) {
  // Only the first group mark that matches at `at` is tried; if its grouping fails, the result is
  // nothing rather than a try with the next mark.
  for (std::string_view mark : style.group_marks) {
    if (text.substr(at, mark.size()) != mark) continue;
    std::string digits;
    std::vector<std::size_t> lengths;
    std::size_t pos = at;
    while (text.substr(pos, mark.size()) == mark) {
      const std::size_t run = digitRun(text, pos + mark.size());
      // A group mark with no digits after it makes the grouping unreadable.
      if (run == 0) return std::nullopt;
      digits += text.substr(pos + mark.size(), run);
      lengths.push_back(run);
      pos += mark.size() + run;
    }
    // A group mark used as the decimal mark as well ends nothing: it can
    // only stand between groups.
    if (pos != text.size() && !(isDecimalMark(text, pos, style) && mark.find(text[pos]) == std::string_view::npos)) {
      return std::nullopt;
    }
    // "1.000.000" leaves group lengths 3 and 3, so whole becomes "1000000"; the length of the
    // leading run is never checked.
    const bool western = std::all_of(lengths.begin(), lengths.end(), [](std::size_t n) { return n == 3; });
    // "1,00,000" gives lengths 2 and 3 after the lead "1", which only the Indian style accepts.
    const bool indian = style.indian_groups && lengths.back() == 3 &&
                        std::all_of(lengths.begin(), lengths.end() - 1, [](std::size_t n) { return n == 2; });
    if (!western && !indian) return std::nullopt;
    return std::pair{std::move(digits), pos};
  }
  return std::nullopt;
}

constexpr std::array<std::string_view, 4> kEuropeanGroups{".", " ", "\xC2\xA0", "\xE2\x80\xAF"};
constexpr std::array<std::string_view, 1> kCommaGroups{","};

}  // namespace

std::optional<WrittenAmount> read_amount(std::string_view text, const AmountStyle& style) {
  const std::size_t lead = digitRun(text, 0);
  std::string whole(text.substr(0, lead));
  std::size_t pos = lead;
  if (lead > 0) {
    // With '.' groups and ',' as decimal mark, "1.000,5" ends its groups at the comma, so whole is
    // "1000" and pos points at ','.
    if (std::optional<std::pair<std::string, std::size_t>> groups = readGroups(text, pos, style)) {
      whole += groups->first;
      pos = groups->second;
    }
  }
  WrittenAmount amount;
  if (pos < text.size()) {
    if (!isDecimalMark(text, pos, style)) return std::nullopt;
    amount.has_mark = true;
    amount.fraction = text.substr(pos + 1);
    amount.mark = text[pos];
    // A final mark is the sentence's comma or full stop, not the amount's.
    if (amount.fraction.empty() || digitRun(amount.fraction, 0) != amount.fraction.size()) return std::nullopt;
  }
  // With no leading digits the amount is the fraction alone: ".5" gives whole 0, mark '.',
  // fraction "5".
  if (whole.empty()) return amount;
  const std::optional<std::int64_t> value = read_plain_digits(whole);
  if (!value) return std::nullopt;
  amount.whole = *value;
  return amount;
}

std::int64_t minor_units(std::string_view fraction) {
  if (fraction.empty()) return 0;
  // One digit is tens of the minor unit and two are read as they stand: "5" is 50, "05" is 5,
  // "567" is 56.
  if (fraction.size() == 1) return 10 * (fraction[0] - '0');
  return 10 * (fraction[0] - '0') + (fraction[1] - '0');
}

bool is_amount_text(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (isDigit(c) || c == ' ' || c == ',' || c == '.') {
      ++i;
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      i += 2;
    } else if (text.substr(i, 3) == "\xE2\x80\xAF") {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

std::optional<std::string_view> before_suffix(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return std::nullopt;
  return text.substr(0, text.size() - suffix.size());
}

std::span<const std::string_view> european_group_marks() { return kEuropeanGroups; }
std::span<const std::string_view> comma_group_marks() { return kCommaGroups; }

}  // namespace textnorm::tn
