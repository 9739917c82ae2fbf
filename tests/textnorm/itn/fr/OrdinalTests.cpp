/*
 * Checks French ordinal reading. parse writes the number with a superscript suffix that follows
 * the word's gender and plural, or writes it in Roman numerals before "siècle".
 * reconstruct_cardinal turns an ordinal stem back into cardinal words.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordinal = textnorm::itn::fr::ordinal;

// "premier", "première", "second" and "seconde" keep their own suffixes, and a plural adds ˢ; the
// other words here take ᵉ. Nothing before "ième", or a non-number before it, gives nothing.
TEST(ItnFrOrdinal, WritesOrdinalsWithTheirSuperscripts) {
  const std::vector<ItnCase> cases{
      {"premier", "1ᵉʳ"},
      {"premiers", "1ᵉʳˢ"},
      {"première", "1ʳᵉ"},
      {"premières", "1ʳᵉˢ"},
      {"second", "2ᵈ"},
      {"seconds", "2ᵈˢ"},
      {"seconde", "2ᵈᵉ"},
      {"secondes", "2ᵈᵉˢ"},
      {"deuxième", "2ᵉ"},
      {"quatrième", "4ᵉ"},
      {"neuvièmes", "9ᵉˢ"},
      {"vingt et unième", "21ᵉ"},
      {"vingt-et-unième", "21ᵉ"},
      {"cinquantième", "50ᵉ"},
      {"cinquante-deuxième", "52ᵉ"},
      {"quatre-vingt-dix-neuvième", "99ᵉ"},
      {"millième", "1000ᵉ"},
      {"Centième", "100ᵉ"},
      {"unième", "1ᵉ"},
      {"vingt premier", "20ᵉʳ"},
      {"vingt première", "20ʳᵉ"},
      {"ième", std::nullopt},
      {"bonjour", std::nullopt},
      {"bonjourième", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
}

// Only 1 to 3999 become Roman numerals, 3999 being MMMCMXCIX. "premier siècle" and values past
// 3999 give nothing.
TEST(ItnFrOrdinal, WritesCenturiesInRomanNumerals) {
  const std::vector<ItnCase> cases{
      {"dix-neuvième siècle", "XIXᵉ siècle"},
      {"vingt et unième siècle", "XXIᵉ siècle"},
      {"quatorzième siècle", "XIVᵉ siècle"},
      {"trois mille neuf cent quatre-vingt-dix-neuvième siècle", "MMMCMXCIXᵉ siècle"},
      {"premier siècle", std::nullopt},
      {"ième siècle", std::nullopt},
      {"bonjour siècle", std::nullopt},
      // No Roman numeral past 3999: a trillionth century would be a
      // trillion letters long.
      {"quatre millième siècle", std::nullopt},
      {"trillionième siècle", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(ordinal::parse(c.spoken), c.written) << c.spoken;
}

// Values past 64 bits are written whole, not cut to their low 64 bits.
TEST(ItnFrOrdinal, WritesLargeValuesWhole) {
  // 10^19 is above the signed 64-bit maximum 9223372036854775807, yet all twenty digits are
  // written.
  EXPECT_EQ(ordinal::parse("dix trillionième"), "10000000000000000000ᵉ");
}

// Hyphens become blanks, and a stem cut before "ième" gets its ending back (cinquant → cinquante,
// neuv → neuf, mill → mille). Other words pass through unchanged, and only the empty stem gives
// nothing.
TEST(ItnFrOrdinal, ReconstructsCardinalWordsFromStems) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"vingt-et-un", "vingt et un"},
      {"dix-neuv", "dix neuf"},
      {"quatre-vingt", "quatre vingt"},
      {"cinquant", "cinquante"},
      {"deux-mill", "deux mille"},
      {"vingt et un", "vingt et un"},
      {"trent deux", "trente deux"},
      {"quatr", "quatre"},
      {"bonjour", "bonjour"},
      {"-", "-"},
      {"", std::nullopt},
  };
  for (const auto& [stem, words] : cases) EXPECT_EQ(ordinal::reconstruct_cardinal(stem), words) << stem;
}
