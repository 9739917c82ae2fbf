#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"

namespace textnorm::tn::es {

const RouteWords& route_words() {
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = date::verbalize_year,
      .hundred = "",
      .ordinal = ordinal::parse,
      .ordinalEnding = ".º",
      .clock = time::format_time,
      .moreReadings = nullptr,
      .months = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"},
      .units = itn::es::spoken_forms().units,
      .joiningWords = {"y"},
  };
  return kWords;
}

const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::es
