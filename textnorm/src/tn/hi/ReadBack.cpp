/*
 * Gives the shared read-back code the Hindi route's words for counts, digits, ordinals, clock
 * times, month names and units. The year, hundred and ordinal-ending entries are left empty.
 * read_back_forms gets the forms from RouteReadBack built on route_words.
 */
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/tn/hi/NumberWords.h"
#include "textnorm/src/tn/hi/Taggers.h"

namespace textnorm::tn::hi {

const RouteWords& route_words() {
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = nullptr,
      .hundred = "",
      .ordinal = ordinal::parse,
      .ordinalEnding = "",
      .clock = time::format_time,
      .moreReadings = nullptr,
      .months = date::kMonths,
      .units = itn::foldedWords,
      .joiningWords = {},
  };
  return kWords;
}

const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::hi
