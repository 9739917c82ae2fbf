#include "textnorm/src/tn/SpokenReadBack.h"
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"

namespace textnorm::tn::es {

namespace {

// The ordinal tagger reads the ending on the line ("3.o", "3.a"); the
// written word may raise it ("3.º", "3.ª").
std::optional<std::string> ordinal_on_the_line(std::string_view written) {
  return ordinal::parse(edit::replaceAll(edit::replaceAll(written, "\u00BA", "o"), "\u00AA", "a"));
}

}  // namespace

const RouteWords& route_words() {
  static const RouteWords kWords{
      .count = number_to_words,
      .digits = spell_digits,
      .year = date::verbalize_year,
      .hundred = "",
      .ordinal = ordinal_on_the_line,
      .ordinalEnding = ".o",
      .clock = time::format_time,
      .moreReadings = nullptr,
      .months = date::kMonths,
      .units = itn::es::spoken_forms().units,
      .joiningWords = {"y"},
      .minorUnits = {"centimos", "centimo", "centavos", "centavo"},
  };
  return kWords;
}

const RouteForms& read_back_forms() { return RouteReadBack<route_words>::forms(); }

}  // namespace textnorm::tn::es
