/*
 * Checks the Hindi date pass. A day before or after a month, and a year, become Devanagari digits,
 * with a comma before the year when a day is present. सन or वर्ष is kept before a year, the era
 * words shorten to ई. or ई.पू., and a से range becomes two years joined by a hyphen.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace date = textnorm::itn::hi::date;

TEST(ItnHiDate, RewritesDatesYearsAndRanges) {
  // की between month and day is dropped. A month or marker with no number, two units side by side,
  // or a day past 31 after a month leave all the words, year included.
  const std::vector<PassCase> cases{
      {"पाँच जनवरी दो हज़ार चौबीस", "५ जनवरी, २०२४"},
      {"जनवरी पाँच दो हज़ार चौबीस", "जनवरी ५, २०२४"},
      {"पाँच जनवरी", "५ जनवरी"},
      {"जनवरी दो हज़ार", "जनवरी २०००"},
      {"मार्च की दस", "मार्च १०"},
      {"मार्च की", "मार्च की"},
      {"सन उन्नीस सौ सैंतालीस", "सन १९४७"},
      {"वर्ष दो हज़ार", "वर्ष २०००"},
      {"सन", "सन"},
      {"पाँच सौ ईसा पूर्व", "५०० ई.पू."},
      {"दो हज़ार ईसवी", "२००० ई."},
      {"दो हज़ार ईस्वी", "२००० ई."},
      {"पाँच जनवरी दो हज़ार ईसवी", "५ जनवरी, २००० ई."},
      {"जनवरी पाँच दो हज़ार ईसा पूर्व", "जनवरी ५, २००० ई.पू."},
      {"उन्नीस सौ पचास से उन्नीस सौ साठ तक", "१९५०-१९६० तक"},
      {"उन्नीस सौ पचास से उन्नीस सौ साठ", "१९५०-१९६०"},
      {"पाँच सौ से चार सौ ईसा पूर्व तक", "५००-४०० ई.पू. तक"},
      {"पाँच से", "पाँच से"},
      {"दो तीन", "दो तीन"},
      {"फ़रवरी दस", "फ़रवरी १०"},
      {"फरवरी दस", "फरवरी १०"},
      {"जनवरी", "जनवरी"},
      {"जनवरी बत्तीस दो हज़ार", "जनवरी बत्तीस दो हज़ार"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(date::process(c.in), c.out) << c.in;
}

// A number before a month is its day: no day outside 1 to 31 is written.
TEST(ItnHiDate, WritesNoImpossibleDay) {
  // An impossible day before the month stays spoken, yet the year after it is written.
  EXPECT_EQ(date::process("चालीस जनवरी दो हज़ार"), "चालीस जनवरी २०००");
  EXPECT_EQ(date::process("इकतीस जनवरी"), "३१ जनवरी");
  EXPECT_EQ(date::process("बत्तीस जनवरी"), "बत्तीस जनवरी");
}

TEST(ItnHiDate, FindsNumberSpansAndEraSuffixes) {
  const std::vector<std::string_view> words = wordsOf("कल दो हज़ार पाँच ईसा पूर्व");
  // From index 1 the number 2005 ends before index 4. Where no number starts, the start index and
  // nothing come back.
  EXPECT_EQ(date::find_number_span(words, 1), (std::pair<std::size_t, std::optional<std::int64_t>>{4, 2005}));
  EXPECT_EQ(date::find_number_span(words, 0), (std::pair<std::size_t, std::optional<std::int64_t>>{0, std::nullopt}));
  EXPECT_EQ(date::find_number_span(wordsOf("दो तीन"), 0),
            (std::pair<std::size_t, std::optional<std::int64_t>>{0, std::nullopt}));
  // ईसा पूर्व at indices 4 and 5 gives ई.पू. and the index past it; from 5 no suffix is found and
  // 5 is returned.
  EXPECT_EQ(date::find_era_suffix(words, 4), (std::pair<std::size_t, std::optional<std::string>>{6, "ई.पू."}));
  EXPECT_EQ(date::find_era_suffix(words, 5), (std::pair<std::size_t, std::optional<std::string>>{5, std::nullopt}));
}
