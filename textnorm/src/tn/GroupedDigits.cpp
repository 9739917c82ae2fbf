#include "textnorm/src/tn/GroupedDigits.h"

#include "textnorm/src/tn/NumberText.h"

#include <string>

namespace textnorm::tn {

bool is_digit_run(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

// The digits of `text` cut by `mark` into a first group of one to three
// digits and later groups of three; nothing when it is not so cut.
std::optional<std::string> groupedDigits(std::string_view text, std::string_view mark) {
  std::string digits;
  std::size_t groups = 0;
  for (std::size_t from = 0;; ++groups) {
    const std::size_t at = text.find(mark, from);
    const std::string_view group = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    if (!is_digit_run(group) || (groups == 0 ? group.size() > 3 : group.size() != 3)) return std::nullopt;
    digits += group;
    if (at == std::string_view::npos) break;
    from = at + mark.size();
  }
  if (groups == 0) return std::nullopt;
  return digits;
}

}  // namespace

std::optional<std::int64_t> read_grouped_integer(std::string_view text, std::span<const std::string_view> marks) {
  if (is_digit_run(text)) return read_plain_digits(text);
  for (std::string_view mark : marks) {
    if (text.find(mark) == std::string_view::npos) continue;
    if (const std::optional<std::string> digits = groupedDigits(text, mark)) return read_plain_digits(*digits);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn
