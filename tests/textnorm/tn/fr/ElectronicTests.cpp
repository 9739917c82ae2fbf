/*
 * Checks that the French electronic tagger spells email and web addresses letter by letter with
 * named marks, and checks its label and domain helpers.
 */
#include "textnorm/src/tn/fr/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace fr = textnorm::tn::fr;

TEST(FrenchElectronicTagger, SpellsEmailAndWebAddresses) {
  // Letters are spoken in lower case; an empty label between two points leaves a double blank, a
  // second "@" is dropped, and non-ASCII bytes add no word.
  const std::vector<TaggerCase> cases{
      {"jean.dupont@example.com", "j e a n point d u p o n t arobase e x a m p l e point c o m"},
      {"https://www.example.com/a-b",
       "h t t p s deux-points barre oblique barre oblique w w w point e x a m p l e point c o m "
       "barre oblique a tiret b"},
      {"WWW.EXAMPLE.COM", "w w w point e x a m p l e point c o m"},
      {"HTTP://EXAMPLE.COM", "h t t p deux-points barre oblique barre oblique e x a m p l e point c o m"},
      {"http://", "h t t p deux-points barre oblique barre oblique"},
      {"www..com", "w w w point  point c o m"},
      {"a@b@c", "a arobase b c"},
      {"caf\xC3\xA9@example.com", "c a f arobase e x a m p l e point c o m"},
      {"Jean_2@x.fr", "j e a n tiret bas deux arobase x point f r"},
      {"@example.com", std::nullopt},
      {"jean@", std::nullopt},
      {"example.com", std::nullopt},
  };
  // An address missing the part before or after "@", or a bare domain, is refused.
  for (const TaggerCase& c : cases) EXPECT_EQ(fr::electronic::parse(c.input), c.spoken) << c.input;
}

TEST(FrenchElectronicTagger, SpellsLabelsAndDomains) {
  // Letters, digits and the underscore are spoken, while the marks in ".@+%" yield nothing at all.
  EXPECT_EQ(fr::electronic::spell_electronic("Jean_2"), "j e a n tiret bas deux");
  EXPECT_EQ(fr::electronic::spell_electronic(".@+%"), "");
  // Each point becomes "point" even between empty labels, so "a..b" keeps two blanks in a row.
  EXPECT_EQ(fr::electronic::spell_domain("a..b"), "a point  point b");
  EXPECT_EQ(fr::electronic::spell_domain(""), "");
}
