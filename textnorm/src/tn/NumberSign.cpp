#include "textnorm/src/tn/NumberSign.h"

#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

std::optional<std::string> read_number_sign(std::string_view text, std::span<const std::string_view> signs,
                                            std::string_view number_word, std::string (*integer_words)(std::int64_t)) {
  const std::string_view t = unicode::trim(text);
  // Every sign is an "N"; most spans asked are other words.
  if (t.empty() || (t.front() != 'N' && t.front() != 'n')) return std::nullopt;
  for (std::string_view sign : signs) {
    if (!t.starts_with(sign)) continue;
    const std::string_view count = t.substr(sign.size());
    // "No5" is a code, not the sign and a count.
    if (count.empty() || unicode::trim(count).size() == count.size()) continue;
    const std::optional<std::int64_t> value = read_plain_digits(unicode::trim(count));
    if (value) return std::string(number_word) + " " + integer_words(*value);
  }
  return std::nullopt;
}

}  // namespace textnorm::tn
