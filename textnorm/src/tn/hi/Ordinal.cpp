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

// The Devanagari endings ("5वां", "5वीं", "5वें") in the gender and number
// they write, and the first ordinals written with their own endings ("1ला",
// "2री", "6ठा").
struct Ending {
  std::string_view written;
  std::string_view spoken;
};
constexpr std::array<Ending, 4> kEndings{{{"\u0935\u093E\u0902", "vaan"},     // वां
                                          {"\u0935\u093E\u0901", "vaan"},     // वाँ
                                          {"\u0935\u0940\u0902", "veen"},     // वीं
                                          {"\u0935\u0947\u0902", "ven"}}};    // वें
constexpr std::array<Ending, 10> kOwnEndings{{{"1\u0932\u093E", "pehla"},      // 1ला
                                              {"1\u0932\u0940", "pehli"},      // 1ली
                                              {"2\u0930\u093E", "doosra"},     // 2रा
                                              {"2\u0930\u0940", "doosri"},     // 2री
                                              {"3\u0930\u093E", "teesra"},     // 3रा
                                              {"3\u0930\u0940", "teesri"},     // 3री
                                              {"4\u0925\u093E", "chautha"},    // 4था
                                              {"4\u0925\u0940", "chauthi"},    // 4थी
                                              {"6\u0920\u093E", "chhatha"},    // 6ठा
                                              {"6\u0920\u0940", "chhathi"}}};  // 6ठी

// "5वीं" is "paanchveen": the count's words with the written ending, from 5
// on (the first four and the sixth take the endings of their own words).
std::optional<std::string> parse_devanagari(std::string_view t) {
  for (const Ending& own : kOwnEndings) {
    if (t == own.written) return std::string(own.spoken);
  }
  for (const Ending& ending : kEndings) {
    if (!ends_with(t, ending.written)) continue;
    const std::optional<std::int64_t> value = read_plain_digits(t.substr(0, t.size() - ending.written.size()));
    if (!value || *value < 5 || *value == 6) return std::nullopt;
    if (*value <= 10) {
      const std::string_view word = kOrdinals[static_cast<std::size_t>(*value - 1)];
      return std::string(word.substr(0, word.size() - 4)) + std::string(ending.spoken);
    }
    return number_to_words(*value) + std::string(ending.spoken);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) {
  if (std::optional<std::string> spoken = parse_devanagari(unicode::trim(text))) return spoken;
  const std::optional<std::int64_t> value = read_plain_digits(without_ending(unicode::trim(text)));
  if (!value || *value < 1) return std::nullopt;
  if (*value <= 10) return std::string(kOrdinals[static_cast<std::size_t>(*value - 1)]);
  return number_to_words(*value) + "vaan";
}

}  // namespace textnorm::tn::hi::ordinal
