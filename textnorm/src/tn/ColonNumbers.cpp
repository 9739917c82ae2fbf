#include "textnorm/src/tn/ColonNumbers.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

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
  if (!read_plain_digits(left) || !read_plain_digits(right)) return std::nullopt;
  return ColonSides{left, right};
}

}  // namespace

std::optional<ClockTime> read_clock_colon(std::string_view text) {
  const std::optional<ColonSides> sides = split_colon(text);
  if (!sides || sides->left.size() > 2 || sides->right.size() != 2) return std::nullopt;
  return read_hour_minute(sides->left, sides->right);
}

std::optional<std::string> read_score(std::string_view text, std::string_view word,
                                      std::string (*count_words)(std::int64_t)) {
  const std::optional<ColonSides> sides = split_colon(text);
  if (!sides || read_clock_colon(text)) return std::nullopt;
  if (sides->left.size() > 1 && sides->left.front() == '0') return std::nullopt;
  if (sides->right.size() > 1 && sides->right.front() == '0') return std::nullopt;
  return count_words(*read_plain_digits(sides->left)) + " " + std::string(word) + " " +
         count_words(*read_plain_digits(sides->right));
}

}  // namespace textnorm::tn
