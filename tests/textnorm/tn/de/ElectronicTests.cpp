/*
 * Table test of the German electronic tagger, which spells addresses in lower case letter by
 * letter and names marks in German. Text is read only when it has an @ between nonempty parts, a
 * www prefix or a scheme; a bare domain is refused.
 */
#include "textnorm/src/tn/de/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace de = textnorm::tn::de;

TEST(GermanElectronicTagger, SpellsEmailAndWebAddresses) {
  const std::vector<TaggerCase> cases{
      {"max.mustermann@web.de", "m a x punkt m u s t e r m a n n at w e b punkt d e"},
      {"www.Shop.de", "w w w punkt s h o p punkt d e"},
      {"https://", "h t t p s doppelpunkt schraegstrich schraegstrich"},
      {"HTTP://a.de/x?id=7", "h t t p doppelpunkt schraegstrich schraegstrich a punkt d e schraegstrich x i d sieben"},
      {"www..de", "w w w punkt  punkt d e"},
      {"a_b~c:d@x-y.de", "a unterstrich b tilde c doppelpunkt d at x bindestrich y punkt d e"},
      {"a@b@c", "a at b c"},
      {"shop.de", std::nullopt},
      {"@web.de", std::nullopt},
      {"max@", std::nullopt},
      {"www", std::nullopt},
      {"", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(de::electronic::parse(c.input), c.spoken) << c.input;
}
