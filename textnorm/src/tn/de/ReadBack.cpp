/*
 * Gathers the German words a read-back route needs: the number, digit, year, ordinal and clock
 * readers, the month names, unit forms from the spoken-to-written side, "und" and "cent".
 * read_back_forms instantiates RouteReadBack on route_words to get the shared forms.
 */
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/tn/de/NumberWords.h"
#include "textnorm/src/tn/de/Taggers.h"

namespace textnorm::tn::de {

const RouteWords& route_words() {
  // A function-local static, built on the first call and then returned by reference for every
  // caller.
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = date::verbalize_year,
      .hundred = "hundert",
      .ordinal = ordinal::parse,
      .ordinalEnding = ".",
      .clock = time::format_time,
      .moreReadings = nullptr,
      .months = date::kMonths,
      .units = itn::de::spoken_forms().units,
      .joiningWords = {"und"},
      .minorUnits = {"cent"},
  };
  return kWords;
}

const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::de
