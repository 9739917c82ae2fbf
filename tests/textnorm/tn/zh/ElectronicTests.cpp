/*
 * Checks that the Chinese electronic tagger spells email and web addresses letter by letter, with
 * spoken words for the marks, and leaves a bare domain unread.
 */
#include "textnorm/src/tn/zh/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace zh = textnorm::tn::zh;

TEST(ChineseElectronicTagger, SpellsEmailAndWebAddresses) {
  const std::vector<TaggerCase> cases{
      {"li.wei@example.com", "l i dian w e i at e x a m p l e dian c o m"},
      {"http://example.com", "h t t p mao hao xie gang xie gang e x a m p l e dian c o m"},
      {"Jean_2@x.cn", "j e a n xia hua xian er at x dian c n"},
      {"https://a.cn/~b:8", "h t t p s mao hao xie gang xie gang a dian c n xie gang bo lang hao b mao hao ba"},
      {"example.com", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(zh::electronic::parse(c.input), c.spoken) << c.input;
}

TEST(ChineseElectronicTagger, SpellsLabelsAndDomains) {
  // The helpers work without the address frame: upper-case letters spell as lower case, and digits
  // become number words.
  EXPECT_EQ(zh::electronic::spell_electronic("Jean_2"), "j e a n xia hua xian er");
  EXPECT_EQ(zh::electronic::spell_domain("a.b"), "a dian b");
}
