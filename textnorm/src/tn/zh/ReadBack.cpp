/*
 * Gives the shared spoken read-back its Chinese words. route_words fills one RouteWords table,
 * once, with this language's count, digit, ordinal, clock and unit readers. read_back_forms
 * returns the forms RouteReadBack builds from that table.
 */
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/tn/zh/NumberWords.h"
#include "textnorm/src/tn/zh/Taggers.h"

namespace textnorm::tn::zh {

namespace {

// "bai fen zhi" says the percent sign (of a hundred), not a hundred.
std::vector<std::string> units(std::string_view text) {
  std::vector<std::string> words = itn::foldedWords(text);
  // The bound is checked again on each turn because the erase shrinks the vector. For example,
  // "bai fen zhi wu" becomes "baifenzhi wu".
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (words[i] == "bai" && words[i + 1] == "fen" && words[i + 2] == "zhi") {
      words[i] = "baifenzhi";
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  words.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
  }
  return joinCountedMonths(std::move(words), "yue", number_to_words);
}

// A month is said as its number and "yue".
void more_readings(std::int64_t value, std::vector<std::string>& out) {
  // Only 1 to 12 can be months: 3 adds "san yue".
  if (value >= 1 && value <= 12) out.push_back(number_to_words(value) + " yue");
}

}  // namespace

const RouteWords& route_words() {
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = nullptr,
      .hundred = "",
      .ordinal = ordinal::parse,
      .ordinalEnding = "",
      .clock = time::format_time,
      .moreReadings = more_readings,
      .months = {},
      .units = units,
      .joiningWords = {},
  };
  return kWords;
}

const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::zh
