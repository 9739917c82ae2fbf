// Numbers and the marks around them inside everyday sentences, read alike by
// the grammar route and the code route of English: no value changes, and no
// mark is lost or split.

#include "tests/textnorm/lib/BothEnglishRoutes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using both_english_routes::expectReading;

// A decimal with many places keeps its point, however long; a span of years
// in brackets is a span; only the shapes of a number to call are read digit
// by digit.
TEST(NumbersInSentences, LongDecimalsAndSpansOfYearsAreNoTelephoneNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pi is 3.14159265358979 or so.",
       "Pi is three point one four one five nine two six five three five eight nine seven nine or so."},
      {"As little as 0.000000005 of it.", "As little as zero point zero zero zero zero zero zero zero zero five of it."},
      {"-- Ada Byron (1815-1852)", "-- Ada Byron (eighteen fifteen to eighteen fifty two)"},
      {"-- Ada Byron (1815 - 1852)", "-- Ada Byron (eighteen fifteen to eighteen fifty two)"},
      {"Dial (555) 123-4567 now.", "Dial five five five, one two three, four five six seven now."},
      {"Call 555-123-4567 now.", "Call five five five, one two three, four five six seven now."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

// A whole part grouped by commas is one number before its point; a number
// after a decimal stays apart from its digits.
TEST(NumbersInSentences, ADecimalWithGroupedThousandsIsOneNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"Exactly 1,237.98 times more.", "Exactly one thousand two hundred thirty seven point nine eight times more."},
      {"It was 12.5 times more.", "It was twelve point five times more."},
      // Digits after a point are said one by one: a number right after them
      // is kept apart by a pause, or it would be heard as more of them.
      {"Release 2.1 4 CD set.", "Release two point one, four CD set."},
      {"Pack 2.1 44 of them.", "Pack two point one, forty four of them."},
      {"From 2.5 to 3 here.", "From two point five to three here."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

// A comma groups thousands only in a run of groups of three after the
// first; elsewhere it parts numbers of a list, each read on its own.
TEST(NumbersInSentences, CommasThatGroupNoThousandsPartNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"Caesar 3,1 said so.", "Caesar three, one said so."},
      {"Steps 1,2,3 and on.", "Steps one, two, three and on."},
      {"Sold 2000,000,00 units.", "Sold two thousand, zero zero zero, zero zero units."},
      {"A tuple (13,2,42,8) here.", "A tuple (thirteen, two, forty two, eight) here."},
      {"We had 1,234,567 votes.", "We had one million two hundred thirty four thousand five hundred and sixty "
                                  "seven votes."},
      {"We had 12,345 votes.", "We had twelve thousand three hundred and forty five votes."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

// Marks and abbreviations next to numbers: a run of dashes is one mark, "No."
// before a count is "number" and the word elsewhere, an ordinal's suffix in
// capitals is the suffix, "Dr." right after a number is no street.
TEST(NumbersInSentences, MarksAndAbbreviationsNextToNumbersReadAsAReaderSaysThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"-- Ann Lee, 1962-1970", "-- Ann Lee, nineteen sixty two to nineteen seventy"},
      {"Wait -- 1771!", "Wait -- seventeen seventy one!"},
      {"Vol. 12, No. 4.", "Vol. twelve, number four."},
      {"No. 5 is here.", "number five is here."},
      {"He said No.", "He said No."},
      {"MIRACLE ON 42ND STREET", "MIRACLE ON forty second STREET"},
      {"FRIDAY THE 13TH", "FRIDAY THE thirteenth"},
      {"on the 42nd floor", "on the forty second floor"},
      {"1962 Dr. No was a film.", "nineteen sixty two doctor No was a film."},
  };
  for (const auto& [written, spoken] : cases) expectReading(written, spoken);
}

}  // namespace
