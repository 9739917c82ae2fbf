/*
 * Checks the Chinese date tagger on English decades, on dates with year, month and day marks, on
 * ISO and slashed numeric dates and on English month names. Each date is read year, then month,
 * then day.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseDateTagger, ReadsDecadesMarkedEnglishMonthAndNumericDates) {
  // A marked year keeps its leading zeros (0024 reads ling ling er si), while a numeric date drops
  // them. 3/5/2024 is taken day first and gives wu yue san ri.
  const std::vector<TaggerCase> cases{
      {"1990s", "yi jiu jiu ling nian dai"},
      {"2024\u5E745\u67083\u65E5", "er ling er si nian wu yue san ri"},
      {"2024\u5E745\u67083\u53F7", "er ling er si nian wu yue san ri"},
      {"5\u6708", "wu yue"},
      {"2024\u5E74", "er ling er si nian"},
      {"0024\u5E74", "ling ling er si nian"},
      {"3\u65E5", std::nullopt},
      {"2024\u5E7413\u6708", std::nullopt},
      {"2024\u5E745\u670840\u65E5", std::nullopt},
      // What is written is read or the date is not: an unread day, year
      // text or words after the day make it no date.
      {"2024\u5E745\u670840", std::nullopt},
      {"AD2024\u5E745\u6708", std::nullopt},
      {"2024\u5E743\u67085\u65E5\u662F", std::nullopt},
      {"5\u67082024\u5E74", std::nullopt},
      {"2024-05-03", "er ling er si nian wu yue san ri"},
      {"3/5/2024", "er ling er si nian wu yue san ri"},
      {"0024-05-03", "er si nian wu yue san ri"},
      {"may 3, 2024", "er ling er si nian wu yue san ri"},
      {"may 3", "wu yue san ri"},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::date::parse(c.input), c.spoken) << c.input;
}
