/*
 * Says two short digit runs joined by a colon as "<first> <between> <second>", after clock times
 * have been ruled out.
 */
#include "textnorm/src/tn/ScoreForms.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/TimeForms.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

std::optional<std::string> read_colon_score(std::string_view text, std::string_view between,
                                            std::string (*integer_words)(std::int64_t)) {
  const std::string_view t = unicode::trim(text);
  const std::size_t colon = t.find(':');
  // A text that read_clock_time accepts keeps its clock reading, so "8:30" is refused here.
  if (colon == std::string_view::npos || read_clock_time(t)) return std::nullopt;
  const std::string_view first = unicode::trim(t.substr(0, colon));
  const std::string_view second = unicode::trim(t.substr(colon + 1));
  // The sides are measured after trimming, so "1 : 25000" passes, while seven digits on either
  // side do not.
  if (first.size() > 6 || second.size() > 6) return std::nullopt;
  const std::optional<std::int64_t> a = read_plain_digits(first);
  const std::optional<std::int64_t> b = read_plain_digits(second);
  if (!a || !b) return std::nullopt;
  return integer_words(*a) + " " + std::string(between) + " " + integer_words(*b);
}

}  // namespace textnorm::tn
