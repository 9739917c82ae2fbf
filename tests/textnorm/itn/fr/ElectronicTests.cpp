/*
 * Checks the French spoken-email reader. parse needs a name on one side of "arobase" or "at" and a
 * domain on the other. It lowercases the name, turns number words into digits and accepts three
 * spoken forms of the underscore. convert_email_part rewrites one side alone.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace electronic = textnorm::itn::fr::electronic;

TEST(ItnFrElectronic, WritesAddresses) {
  const std::vector<ItnCase> cases{
      {"jean point dupont arobase exemple point fr", "jean.dupont@exemple.fr"},
      {"Marie at orange point fr", "marie@orange.fr"},
      {"jean sous-tiret un arobase site point com", "jean_1@site.com"},
      {"jean underscore deux arobase site point com", "jean_2@site.com"},
      {"jean tiret du bas zéro arobase site point com", "jean_0@site.com"},
      {"a tiret b arobase c", "a-b@c"},
      {"arobase exemple", std::nullopt},
      {"jean arobase", std::nullopt},
      {"jean point dupont", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(electronic::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnFrElectronic, ConvertsAddressParts) {
  EXPECT_EQ(electronic::convert_email_part("jean point dupont"), "jean.dupont");
  EXPECT_EQ(electronic::convert_email_part("trois tiret deux"), "3-2");
  // Only the whole phrase "tiret du bas" is an underscore, so "tiret" before a lone "du" gives a
  // hyphen and keeps the word; an empty part gives an empty string, not nothing.
  EXPECT_EQ(electronic::convert_email_part("tiret du"), "-du");
  EXPECT_EQ(electronic::convert_email_part(""), "");
}
