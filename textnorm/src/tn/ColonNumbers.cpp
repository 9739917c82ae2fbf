/*
 * Reads colon-separated digit strings as clock times, times with a half of the day, or scores.
 * split_colon trims the text and demands exactly one colon with digits on both sides.
 * read_clock_colon adds the length rules and leaves the value ranges to read_hour_minute.
 * read_score calls read_clock_colon first, so text that reads as a clock time is never read as a
 * score.
 */
#include "textnorm/src/tn/ColonNumbers.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <utility>

namespace textnorm::tn {

namespace {

struct ColonSides {
  std::string_view left;
  std::string_view right;
};

std::optional<ColonSides> split_colon(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos || t.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view left = t.substr(0, colon);
  const std::string_view right = t.substr(colon + 1);
  // Both sides must pass read_plain_digits; a text with an empty side, such as "8:", is not read.
  if (!read_plain_digits(left) || !read_plain_digits(right)) return std::nullopt;
  return ColonSides{left, right};
}

}  // namespace

std::optional<ClockTime> read_clock_colon(std::string_view text) {
  const std::optional<ColonSides> sides = split_colon(text);
  if (!sides || sides->left.size() > 2 || sides->right.size() != 2) return std::nullopt;
  return read_hour_minute(sides->left, sides->right);
}

std::optional<DayHalf> read_day_half(std::string_view text) {
  const std::string_view t = unicode::trim(text);
  for (const auto& [mark, morning] : {std::pair{"am", true}, std::pair{"AM", true}, std::pair{"a.m.", true},
                                      std::pair{"pm", false}, std::pair{"PM", false}, std::pair{"p.m.", false}}) {
    const std::string_view written(mark);
    // The strict size test keeps a bare "pm" from giving an empty time; only these exact spellings
    // match, so "Pm" does not.
    if (t.size() > written.size() && t.ends_with(written)) {
      return DayHalf{unicode::trim(t.substr(0, t.size() - written.size())), morning};
    }
  }
  return std::nullopt;
}

std::optional<std::string> read_score(std::string_view text, std::string_view word,
                                      std::string (*count_words)(std::int64_t)) {
  const std::string_view t = unicode::trim(text);
  if (t.find(':') == std::string_view::npos || read_clock_colon(t)) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  bool padded = false;
  for (;;) {
    // find gives npos after the last colon; clamping it to the size makes the final part run to
    // the end and ends the loop.
    const std::size_t colon = std::min(t.find(':', at), t.size());
    const std::string_view part = t.substr(at, colon - at);
    const std::optional<std::int64_t> count = read_plain_digits(part);
    if (!count) return std::nullopt;
    // A lone "0" counts as no padding, so "3:0" can still read as a score.
    padded = padded || (part.size() > 1 && part.front() == '0');
    if (!out.empty()) out.append(" ").append(word).append(" ");
    out += count_words(*count);
    if (colon == t.size()) break;
    at = colon + 1;
  }
  // A count written with a leading zero is a clock's or a code's ("8:05:30").
  if (padded) return std::nullopt;
  return out;
}

}  // namespace textnorm::tn
