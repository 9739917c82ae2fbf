/*
 * Checks that the Japanese telephone tagger speaks each digit group the writer wrote as its own
 * comma-separated run, with a plus read as purasu, and rejects the multi-byte form.
 */
#include "textnorm/src/tn/ja/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace ja = textnorm::tn::ja;

TEST(JapaneseTelephoneTagger, SpeaksTheWritersDigitGroups) {
  const std::vector<TaggerCase> cases{
      {"+81 3-1234-5678", "purasu hachi ichi, san, ichi ni san yon, go roku nana hachi"},
      {"\xEF\xBC\x90\xEF\xBC\x93-1234-5678", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(ja::telephone::parse(c.input), c.spoken) << c.input;
}
