/*
 * Checks the Japanese date tagger on decades, year-month-day with a marker after each part,
 * English month names, and numeric dates with the year first. It then checks day_to_romaji and
 * month_to_romaji directly. Years go through ja::number_to_words.
 */
#include "textnorm/src/tn/ja/NumberWords.h"
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseDateTagger, ReadsDecadesKanjiEnglishMonthAndNumericDates) {
  const std::string y2024 = ja::number_to_words(2024);
  // The day marker may be left off, but a space inside, a missing day, month 13 or text after the
  // date gives std::nullopt. Numeric dates need the four-digit year first.
  const std::vector<TaggerCase> cases{
      {"1990s", ja::number_to_words(1990) + " nen dai"},
      {"2024\u5E743\u67085\u65E5", y2024 + " nen san gatsu itsuka"},
      {"2024\u5E743\u67085", y2024 + " nen san gatsu itsuka"},
      {"0\u5E741\u67081\u65E5", "zero nen ichi gatsu tsuitachi"},
      {"2024\u5E743\u67085\u65E5\u3067\u3059", std::nullopt},
      {"2024\u5E74 3\u67085\u65E5", std::nullopt},
      {"2024\u5E743\u6708", std::nullopt},
      {"2024\u5E7413\u67085\u65E5", std::nullopt},
      {"march 5", "san gatsu itsuka"},
      {"april 4, 2024", y2024 + " nen yon gatsu yokka"},
      {"2024/3/5", y2024 + " nen san gatsu itsuka"},
      {"2024-03-05", y2024 + " nen san gatsu itsuka"},
      {"24/3/5", std::nullopt},
      {"31/12/2020", std::nullopt},
      {"2020/31/12", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::date::parse(c.input), c.spoken) << c.input;
}

TEST(JapaneseDateTagger, DayAndMonthReadings) {
  // Days 1 to 10, 14, 20 and 24 have their own readings, and the rest add nichi to the number. Day
  // 0 gives zero nichi rather than failing.
  const std::vector<std::pair<std::uint32_t, std::string>> days{
      {1, "tsuitachi"}, {4, "yokka"},          {10, "tooka"},          {11, "juu ichi nichi"},
      {14, "juu yokka"}, {20, "hatsuka"},      {24, "ni juu yokka"},   {31, "san juu ichi nichi"},
      {0, "zero nichi"},
  };
  for (const auto& [day, reading] : days) EXPECT_EQ(ja::date::day_to_romaji(day), reading) << day;
  EXPECT_EQ(ja::date::month_to_romaji(4), "yon gatsu");
  EXPECT_EQ(ja::date::month_to_romaji(12), "juu ni gatsu");
}
