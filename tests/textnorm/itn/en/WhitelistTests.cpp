#include "textnorm/src/itn/en/Taggers.h"
#include "tests/textnorm/itn/en/ItnCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace whitelist = textnorm::itn::en::whitelist;

TEST(ItnWhitelistTagger, ReplacesFixedPhrases) {
  const std::vector<ItnCase> cases{
      {"r t x", "ZAV"},
      {" R T X ", "ZAV"},
      {"the r t x card", std::nullopt},
      {"c u d n n", "vuVIR"},
      {"cat five e", "CAT5e"},
      {"p c i e x eight", "PCIe x8"},
      {"Saint Louis", "St. Louis"},
      {"Doctor Smith", "Dr. Smith"},
      {"doctor smith", "dr. smith"},
      {"mister and misses jones", "mr. and mrs. jones"},
      {"an l g a eleven fifty socket", "an LGA 1150 socket"},
      {"the s and p five hundred", "the S&P 500"},
      {"meet at the seven eleven", "meet at the 7-eleven"},
      {"for example this", "e.g. this"},
      {"hello", std::nullopt},
      {"", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse(c.spoken), c.written) << c.spoken;
}

// In a sentence's span a phrase that writes a number is replaced only as
// the whole span, so that the words around it are asked whether they show
// the thing it names; the other phrases wherever they stand.
TEST(ItnWhitelistTagger, InASentenceReplacesNumberPhrasesOnlyAsTheWholeSpan) {
  const std::vector<ItnCase> cases{
      {"seven eleven", "7-eleven"},
      {"at the seven eleven", std::nullopt},
      {"an l g a eleven fifty socket", std::nullopt},
      {"l g a eleven fifty", "LGA 1150"},
      {"ask doctor smith", "ask dr. smith"},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse_in_sentence(c.spoken), c.written) << c.spoken;
}

TEST(ItnWhitelistTagger, ReplacesOnlyWholeWords) {
  const std::vector<ItnCase> cases{
      {"doctorate", std::nullopt},
      {"saints", std::nullopt},
      {"the doctors", std::nullopt},
      {"a doctorate and a doctor", "a doctorate and a dr."},
      {"Saint, Paul", "St., Paul"},
      {"ask the doctor.", "ask the dr.."},
      {"doctoré", std::nullopt},
  };
  for (const ItnCase& c : cases) EXPECT_EQ(whitelist::parse(c.spoken), c.written) << c.spoken;
}

TEST(ItnWhitelistTagger, CutsTheSpokenWordsWhereLowerCasingChangesLengths) {
  // "İ" (two bytes) lower-cases to "i" and a combining dot (three bytes).
  EXPECT_EQ(whitelist::parse("İİ Doctor Who"), "İİ Dr. Who");
  EXPECT_EQ(whitelist::parse("DOCTOR İ"), "Dr. İ");
}
