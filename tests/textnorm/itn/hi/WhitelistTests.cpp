/*
 * Checks the Hindi whitelist pass. Titles become their abbreviations, and आधा and पाव become 1/2
 * and 1/4. A word with punctuation attached, and the empty text, pass unchanged.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace whitelist = textnorm::itn::hi::whitelist;

TEST(ItnHiWhitelist, WritesAbbreviations) {
  const std::vector<PassCase> cases{
      {"डॉक्टर साहब", "डॉ. साहब"}, {"श्रीमती", "स्मि."},    {"श्रीमान शर्मा", "श्री. शर्मा"},
      {"मास्टर जी", "मा. जी"},     {"कुमारी", "कु."},      {"आधा किलो", "१/२ किलो"},
      {"पाव भर", "१/४ भर"},       {"डॉक्टर,", "डॉक्टर,"}, {"", ""},
  };
  for (const PassCase& c : cases) EXPECT_EQ(whitelist::process(c.in), c.out) << c.in;
}
