/*
 * Supplies the Japanese words for the shared spoken read-back routine. route_words fills one
 * static RouteWords with this language's number, digit, ordinal and clock readers, plus two extra
 * callbacks. read_back_forms passes route_words itself as the template argument to RouteReadBack.
 * The year, month and joining-word fields are left empty or null.
 */
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"

namespace textnorm::tn::ja {

namespace {

// A day of the month, an hour and minutes have words of their own
// ("itsuka", "ku ji", "san juppun").
void more_readings(std::int64_t value, std::vector<std::string>& out) {
  // Each range adds another way the same value may be spoken, such as 5 as the day "itsuka" and
  // the month "go gatsu".
  if (value >= 1 && value <= 31) out.push_back(date::day_to_romaji(static_cast<std::uint32_t>(value)));
  if (value >= 1 && value <= 12) out.push_back(date::month_to_romaji(static_cast<std::uint32_t>(value)));
  if (value <= 24) out.push_back(time::format_time(static_cast<std::uint32_t>(value), 0));
  if (value >= 1 && value <= 59) {
    // format_time(0, m) gives "zero ji <minutes>". Cutting off the length of "zero ji" and one
    // space leaves the minute reading alone, so 30 gives "san juppun".
    const std::string midnight = time::format_time(0, 0);
    out.push_back(time::format_time(0, static_cast<std::uint32_t>(value)).substr(midnight.size() + 1));
  }
}

std::vector<std::string> units(std::string_view text) {
  // Spoken words are folded before counted months are joined with "gatsu".
  return joinCountedMonths(itn::foldedWords(text), "gatsu", number_to_words);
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

}  // namespace textnorm::tn::ja
