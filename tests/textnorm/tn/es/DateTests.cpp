/*
 * Checks the Spanish date tagger on decades, day-month forms, English month names and numeric
 * day-first dates, plus its year and Spanish-date helpers.
 */
#include "textnorm/src/tn/es/NumberWords.h"
#include "textnorm/src/tn/es/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace es = textnorm::tn::es;

TEST(SpanishDateTagger, ReadsDecadesDayMonthEnglishMonthAndNumericDates) {
  // Years are spelled through number_to_words, so the expected dates follow the cardinal speller
  // rather than fixing its wording here.
  const std::string y2024 = es::number_to_words(2024);
  const std::string y2020 = es::number_to_words(2020);
  // Numeric dates read day first, so "1/2/2020" is the first of February; two-digit years are
  // taken with slashes but refused after points, and anything after the year refuses the date.
  const std::vector<TaggerCase> cases{
      {"1980s", "los anos " + es::number_to_words(1980)},
      {"5 de marzo de 2024", "cinco de marzo de " + y2024},
      {"5 de marzo", "cinco de marzo"},
      {"1 De Enero", "uno de enero"},
      {"5 marzo 2024", std::nullopt},
      {"5 de marzo del 2024", std::nullopt},
      {"5 de marzo de 24", std::nullopt},
      {"5 de marzo de 2024 hoy", std::nullopt},
      {"march 5, 2024", "cinco de marzo de " + y2024},
      {"march 5", "cinco de marzo"},
      {"1/2/2020", "uno de febrero de " + y2020},
      {"1-2-2020", "uno de febrero de " + y2020},
      {"1.2.2020", "uno de febrero de " + y2020},
      {"24.12.26", std::nullopt},
      {"1.2.3", std::nullopt},
      {"31/12/99", "treinta y uno de diciembre de noventa y nueve"},
      {"1-2", std::nullopt},
      {"1/2/1000000000", std::nullopt},
      {"123/2/2020", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(es::date::parse(c.input), c.spoken) << c.input;
  // Year zero still yields a word rather than an empty string.
  EXPECT_EQ(es::date::verbalize_year(0), "cero");
  EXPECT_EQ(es::date::parse_spanish_date("31 de diciembre"), "treinta y uno de diciembre");
}
