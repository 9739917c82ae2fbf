/*
 * Checks the German whitelist tagger against a table: a known phrase in any letter case, with
 * outer spaces, is replaced by its abbreviation and the words around it stay as typed, while a
 * phrase inside a longer word, or empty text, gives nothing.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace whitelist = textnorm::itn::de::whitelist;

TEST(ItnDeWhitelist, ReplacesTheFirstPhraseAndKeepsTheRestAsTyped) {
  const std::vector<ItnCase> cases{
      {"zum beispiel", "z.B."},
      {"Zum Beispiel Hunde", "z.B. Hunde"},
      {"das ist zum Beispiel gut", "das ist z.B. gut"},
      {"Äpfel und so weiter", "Äpfel usw."},
      {"doktor", "Dr."},
      {"misses", "Mrs."},
      {"miss", "Ms."},
      {" Das Heißt ", "d.h."},
      {"Frau DOKTOR Müller", "Frau Dr. Müller"},
      {"zum beispielsweise", std::nullopt},
      {"nummernschild", std::nullopt},
      {"", std::nullopt},
  };
  // The spoken text is printed with a failure so the failing row is named.
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse(c.spoken), c.written) << c.spoken;
}
