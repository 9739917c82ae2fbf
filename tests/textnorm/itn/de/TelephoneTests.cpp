/*
 * Tests the German telephone tagger, which groups spoken single digits. Seven or eight digits
 * become an area code, a hyphen and the number; ten or twelve put the area code in brackets. Six
 * digits, the word "zwo", or a number word such as "zehn" give nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace telephone = textnorm::itn::de::telephone;

TEST(ItnDeTelephone, GroupsSpokenDigits) {
  const std::vector<ItnCase> cases{
      {"null drei null eins zwei drei vier", "030-1234"},
      {"null drei null eins zwei drei vier fünf", "0301-2345"},
      {"null drei null eins zwei drei vier fünf sechs sieben", "(0301) 234-567"},
      {"null eins sieben zwei drei vier fünf sechs sieben acht neun null", "(0172) 3456-7890"},
      {"null drei null eins zwei drei", std::nullopt},
      {"null drei null zwo zwei drei vier", std::nullopt},
      {"null drei null zehn zwei drei vier", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(telephone::parse(c.spoken), c.written) << c.spoken;
}
