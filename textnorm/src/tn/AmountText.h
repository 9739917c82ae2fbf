#pragma once

// How every language's money and measure taggers read a written amount: an
// integer that may be grouped in thousands, then at most one decimal mark
// and its digits. An amount is spoken at its written value or not at all, so
// a mark that is neither a group nor the decimal mark, or any other
// character, makes the amount unreadable.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace textnorm::tn {

struct AmountStyle {
  // Marks that separate groups of three digits ("1.000.000", "1 000").
  std::span<const std::string_view> group_marks;
  // ASCII decimal marks.
  std::string_view decimal_marks;
  // Also the Indian grouping, pairs before the last three ("1,00,000").
  bool indian_groups = false;
};

struct WrittenAmount {
  std::int64_t whole = 0;
  bool has_mark = false;
  // The ASCII digits after the decimal mark (at least one when there is a
  // mark).
  std::string_view fraction;
  // The decimal mark as written, 0 without one: languages that say "1,5"
  // and "1.5" with different words read it.
  char mark = 0;
};

// The amount `text` writes, already trimmed; nothing for anything but
// digits, groups and one decimal mark followed by digits, for no digit at
// all, or for a whole part past the signed 64-bit range.
std::optional<WrittenAmount> read_amount(std::string_view text, const AmountStyle& style);

// The minor units of a money amount's fraction: none gives 0, one digit d
// tens (",5" is 50 cents), more digits the first two (never rounded up).
std::int64_t minor_units(std::string_view fraction);

// True when `text` holds only ASCII digits, spaces (no-break ones too),
// commas and full stops and is not empty: the characters a money tagger lets stand around a
// number before reading it.
bool is_amount_text(std::string_view text);

// The rest of `text` after `prefix`, or nothing when it does not begin so.
std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix);

// The text before `suffix`, or nothing when it does not end so.
std::optional<std::string_view> before_suffix(std::string_view text, std::string_view suffix);

// The groups used by German, Spanish and French (full stop and blanks) and by
// Hindi, Japanese and Chinese (comma).
std::span<const std::string_view> european_group_marks();
std::span<const std::string_view> comma_group_marks();

}  // namespace textnorm::tn
