/*
 * Tests MandarinBopomofoMap. Its encode builds one token from a pinyin syllable, a tone and an
 * erhua flag, or returns nullopt when the syllable has no entry. The tests also cover its lookup
 * rewrites, its fix for i after sibilants, and the sizes of its fixed tables.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBopomofoMap.h"

namespace tessaro {
namespace {

namespace B = MandarinBopomofoMap;

TEST(MandarinBopomofoMapTest, EncodesSyllables) {
  const struct {
    const char* syllable;
    int tone;
    bool erhua;
    std::optional<std::string> token;
  } cases[] = {
      {"zhong", 1, false, "ㄓ中1"},   {"shi", 4, false, "ㄕ十4"},      {"zi", 3, false, "ㄗㄭ3"},
      {"ri", 4, false, "ㄖ十4"},      {"ji", 1, false, "ㄐㄧ1"},       {"yi", 1, false, "ㄧ1"},
      {"wo", 3, false, "我3"},        {"yuan", 2, false, "元2"},       {"yu", 2, false, "ㄩ2"},
      {"jun", 4, false, "ㄐ云4"},     {"ju", 1, false, "ㄐㄩ1"},       {"xue", 2, false, "ㄒ月2"},
      {"quan", 2, false, "ㄑ元2"},    {"lve", 4, false, "ㄌ月4"},      {"lv", 4, false, "ㄌㄩ4"},
      {"gui", 4, false, "ㄍ为4"},     {"lun", 2, false, "ㄌ文2"},      {"liu", 2, false, "ㄌ又2"},
      {"hua", 1, true, "ㄏ穵ㄦ1"},    {"er", 2, false, "ㄦ2"},         {"ma", 0, false, "ㄇㄚ"},
      {"ma", 6, false, "ㄇㄚ"},       {"ma", -1, false, "ㄇㄚ"},       {"m", 2, false, "ㄇ2"},
      {"ng", 2, false, std::nullopt}, {"hm", 2, false, std::nullopt},  {"", 1, false, std::nullopt},
      {"ui", 2, false, std::nullopt}, {"xyz", 1, false, std::nullopt},
  };
  // Tones 0, 6 and -1 all drop the tone digit instead of failing. ng, hm, ui, xyz and the empty
  // syllable give nullopt, while a bare m still encodes.
  for (const auto& c : cases) {
    EXPECT_EQ(B::encode(c.syllable, c.tone, c.erhua), c.token) << c.syllable << c.tone;
  }
}

TEST(MandarinBopomofoMapTest, LookupRewritesAndSibilantFix) {
  // y- and w- spellings are rewritten to the bare finals used as keys, with v standing for ü in
  // yuan.
  EXPECT_EQ(B::normalizePinyinForLookup("yong"), "iong");
  EXPECT_EQ(B::normalizePinyinForLookup("weng"), "ueng");
  EXPECT_EQ(B::normalizePinyinForLookup("yuan"), "van");
  // yang1 and the empty string come back unchanged.
  EXPECT_EQ(B::normalizePinyinForLookup("yang1"), "yang1");
  EXPECT_EQ(B::normalizePinyinForLookup(""), "");
  // sibilantIFix edits the final in place: i becomes ii after c and iii after sh. A non-sibilant
  // initial, or a final other than i, leaves it untouched.
  std::string final = "i";
  B::sibilantIFix("c", final);
  EXPECT_EQ(final, "ii");
  final = "i";
  B::sibilantIFix("sh", final);
  EXPECT_EQ(final, "iii");
  final = "i";
  B::sibilantIFix("d", final);
  EXPECT_EQ(final, "i");
  final = "in";
  B::sibilantIFix("z", final);
  EXPECT_EQ(final, "in");
}

TEST(MandarinBopomofoMapTest, TablesAndPunctuationSet) {
  // Exact counts pin the tables, so any added or dropped entry fails here.
  EXPECT_EQ(B::initialMap().size(), 21u);
  EXPECT_EQ(B::initialOrder().size(), 21u);
  EXPECT_EQ(B::finalMap().size(), 38u);
  // The set holds the space, the em dash, the ellipsis and the ASCII double quote, but not tab,
  // the ASCII hyphen or the ideographic full stop.
  const auto& punctuation = B::allowedPunctuation();
  EXPECT_EQ(punctuation.size(), 15u);
  EXPECT_TRUE(punctuation.contains(" "));
  EXPECT_TRUE(punctuation.contains("—"));
  EXPECT_TRUE(punctuation.contains("…"));
  EXPECT_TRUE(punctuation.contains("\""));
  EXPECT_FALSE(punctuation.contains("\t"));
  EXPECT_FALSE(punctuation.contains("-"));
  EXPECT_FALSE(punctuation.contains("。"));
}

}  // namespace
}  // namespace tessaro
