#include "textnorm/src/tn/NumberText.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <array>

namespace textnorm::tn::hi::ordinal {

namespace {

constexpr std::array<std::string_view, 10> kOrdinals{"pehla",     "doosra",     "teesra",   "chautha", "paanchvaan",
                                                     "chhathvaan", "saatvaan", "aathvaan", "nauvaan", "dasvaan"};

// The digits before a Hindi ("vaan", "veen") or English ("th", "st", "nd",
// "rd") ordinal ending; the ending is not checked against the number.
std::string_view without_ending(std::string_view t) {
  if (t.size() > 3 && (ends_with(t, "vaan") || ends_with(t, "veen"))) return t.substr(0, t.size() - 4);
  for (std::string_view ending : {"th", "st", "nd", "rd"}) {
    if (ends_with(t, ending)) return t.substr(0, t.size() - 2);
  }
  return {};
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  const std::optional<std::int64_t> value = read_plain_digits(without_ending(unicode::trim(text)));
  if (!value || *value < 1) return std::nullopt;
  if (*value <= 10) return std::string(kOrdinals[static_cast<std::size_t>(*value - 1)]);
  return number_to_words(*value) + "vaan";
}

}  // namespace textnorm::tn::hi::ordinal
