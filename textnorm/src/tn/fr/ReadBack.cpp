/*
 * Supplies the French words that RouteReadBack uses to read routes back aloud: counts, digits,
 * years, ordinals with their "e" ending, clock times, months, units from the French spoken forms,
 * "et", and the minor-unit names.
 */
#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/tn/fr/NumberWords.h"
#include "textnorm/src/tn/fr/Taggers.h"

namespace textnorm::tn::fr {

// Built on first use and returned by reference; the same table serves every caller.
const RouteWords& route_words() {
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = date::verbalize_year,
      .hundred = "",
      .ordinal = ordinal::parse,
      .ordinalEnding = "e",
      .clock = time::format_time,
      .moreReadings = nullptr,
      .months = date::kMonths,
      .units = itn::fr::spoken_forms().units,
      .joiningWords = {"et"},
      .minorUnits = {"centimes", "centime", "cents", "cent"},
  };
  return kWords;
}

// Instantiates RouteReadBack over route_words and returns the forms it builds.
const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::fr
