/*
 * Tests the pinyin normalizer: normalize turns a tone-marked syllable into plain letters and a
 * tone from 1 to 4, or 5 when there is no mark. It writes ü as v, keeps the letters' case and also
 * reads combining marks. parseDigitForm takes letters followed by one tone digit and lowercases
 * them.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinNormalizer.h"

namespace tessaro {
namespace {

namespace P = MandarinPinyinNormalizer;
using S = P::Syllable;

// Checks normalize on marked, unmarked, capital and combining-mark forms.
TEST(MandarinPinyinNormalizerTest, ToneMarksBecomeTones) {
  const struct {
    const char* in;
    S out;
  } cases[] = {
      {"zhōng", {"zhong", 1}},
      {"ma", {"ma", 5}},
      {"lǜ", {"lv", 4}},
      {"nü", {"nv", 5}},
      {"Zhōng", {"Zhong", 1}},
      {"ḿ", {"m", 2}},
      {"ň", {"n", 3}},
      {"hǎo", {"hao", 3}},
      {"ǎà", {"aa", 4}},  // the later mark decides
      // A vowel with a combining mark matches the precomposed letter.
      {"zho\u0304ng", {"zhong", 1}},
      {"lu\u0308\u0300", {"lv", 4}},
      {"Ā", {"Ā", 5}},  // capitals have no row
  };
  for (const auto& c : cases) EXPECT_EQ(P::normalize(c.in), c.out) << c.in;
}

// Checks parseDigitForm on good syllables, then on forms it must refuse.
TEST(MandarinPinyinNormalizerTest, DigitForms) {
  EXPECT_EQ(P::parseDigitForm("zhong1"), (S{"zhong", 1}));
  EXPECT_EQ(P::parseDigitForm("Zhong1"), (S{"zhong", 1}));
  EXPECT_EQ(P::parseDigitForm("LV4"), (S{"lv", 4}));
  EXPECT_EQ(P::parseDigitForm("lü4"), (S{"lv", 4}));
  EXPECT_EQ(P::parseDigitForm("LÜ4"), (S{"lv", 4}));
  EXPECT_EQ(P::parseDigitForm("ma5"), (S{"ma", 5}));
  // Refused: no digit, a digit outside 1–5, digits only, a space, a tone mark, an apostrophe, ê,
  // or a digit that is not last.
  for (const char* bad : {"", "ma", "ma0", "ma6", "5", "4", "ma 1", "zhōng1", "xi'an1", "ê1", "m2a"}) {
    EXPECT_EQ(P::parseDigitForm(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tessaro
