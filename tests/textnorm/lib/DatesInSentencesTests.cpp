// Dates and decades inside everyday sentences, read alike by the grammar
// route and the code route of English.

#include "tests/textnorm/lib/BothEnglishRoutes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using both_english_routes::expectReading;

// The comma before a date stays with the words before it, and a number
// before a comma and a month is a count of its own, not the month's day.
TEST(DatesInSentences, TheMarksAroundADateStayAndACountBeforeItStaysACount) {
  const std::pair<const char*, const char*> cases[] = {
      {"-- Ann Lee, The Daily Post, December 6, 1989", "-- Ann Lee, The Daily Post, december sixth, nineteen eighty nine"},
      {"Sent on Sun, 31 Jan 1999.", "Sent on Sun, the thirty first of january nineteen ninety nine."},
      {"See page 126, February 20, 1993.", "See page one hundred and twenty six, february twentieth, nineteen ninety three."},
      {"It was in Issue 2, November 2004.", "It was in Issue two, November two thousand four."},
      {"We met on May 5, and left.", "We met on may fifth, and left."},
      // Where the comma stands between the fields the date takes it.
      {"On January 5, 2020 we met.", "On january fifth, twenty twenty we met."},
      {"Born 5 January, 2020 in Leeds.", "Born the fifth of january, twenty twenty in Leeds."},
      {"Born 5 January 2020 in Leeds.", "Born the fifth of january twenty twenty in Leeds."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

// A year's own "'s" is no decade's; a decade keeps its plural.
TEST(DatesInSentences, AYearWithAnApostropheAndSIsTheYearsOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"It was 1995's best film.", "It was nineteen ninety five's best film."},
      {"Songs of the '80s.", "Songs of the eighties."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

}  // namespace
