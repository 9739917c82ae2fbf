// The Unicode rules under the vocabulary code: characters of UTF-8 text, case
// mappings, folding, trimming and the composed-character fast path.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <random>

using namespace tessaro;

namespace {

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> result;
  // Each character view is copied into its own string.
  for (auto character : UnicodeText::characters(text)) result.emplace_back(character);
  return result;
}

TEST(UnicodeTextTests, CharactersAreExtendedGraphemeClusters) {
  EXPECT_EQ(split(""), std::vector<std::string>{});
  EXPECT_EQ(split("ab"), (std::vector<std::string>{"a", "b"}));
  // "\r\n" is one character, but "\n\r" is two.
  EXPECT_EQ(split("a\r\nb\n\r"), (std::vector<std::string>{"a", "\r\n", "b", "\n", "\r"}));
  EXPECT_EQ(split("e\u0301x"), (std::vector<std::string>{"e\u0301", "x"}));
  // Regional indicators pair up into flags, and the ZWJ sequence below stays one character.
  EXPECT_EQ(split("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"),
            (std::vector<std::string>{"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}));
  EXPECT_EQ(split("\U0001F469\u200D\U0001F4BB!"), (std::vector<std::string>{"\U0001F469\u200D\U0001F4BB", "!"}));
  EXPECT_EQ(UnicodeText::characterBoundaries("a\u00E9"), (std::vector<std::size_t>{0, 1, 3}));
  // Ill-formed bytes are characters too and nothing is lost.
  std::string joined;
  // Rejoining the characters must give back the ill-formed input byte for byte.
  for (const auto& character : split("a\xC3(b\xFF")) joined += character;
  EXPECT_EQ(joined, "a\xC3(b\xFF");
}

TEST(UnicodeTextTests, CaseMappingsAreTheFullLocaleFreeOnes) {
  const struct {
    std::string text;
    std::string lower;
    std::string upper;
  } cases[] = {
      {"ABC xyz", "abc xyz", "ABC XYZ"},
      {"\u0130I", "i\u0307i", "\u0130I"},
      {"Straße", "straße", "STRASSE"},
      {"\u03A3\u039F\u03A6\u039F\u03A3", "\u03C3\u03BF\u03C6\u03BF\u03C2", "\u03A3\u039F\u03A6\u039F\u03A3"},
      {"\uFF21", "\uFF41", "\uFF21"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnicodeText::lowercased(c.text), c.lower) << c.text;
    EXPECT_EQ(UnicodeText::uppercased(c.text), c.upper) << c.text;
  }
}

TEST(UnicodeTextTests, FoldingNormalFormsAndEquivalence) {
  EXPECT_EQ(UnicodeText::diacriticFolded("Café Zoë e\u0301"), "Cafe Zoe e");
  // Folding strips marks but keeps CJK text, and composes Hangul jamo into a syllable.
  EXPECT_EQ(UnicodeText::diacriticFolded("東京 \u1100\u1161"), "東京 \uAC00");
  EXPECT_EQ(UnicodeText::nfkc("\uFB01 \u2168"), "fi IX");
  EXPECT_EQ(UnicodeText::nfc("e\u0301"), "\u00E9");
  EXPECT_TRUE(UnicodeText::canonicallyEqual("\u212B", "\u00C5"));
  // Compatibility forms such as the "fi" ligature are equal under NFKC but not canonically.
  EXPECT_FALSE(UnicodeText::canonicallyEqual("\uFB01", "fi"));
}

TEST(UnicodeTextTests, TrimmingAndValidity) {
  // No-break space, line separator and ideographic space count as white space, but zero-width
  // space does not.
  EXPECT_EQ(UnicodeText::trimmedWhiteSpace(" \t\u00A0\u2028a b\u3000\n"), "a b");
  EXPECT_EQ(UnicodeText::trimmedWhiteSpace(" \u200B "), "\u200B");
  EXPECT_EQ(UnicodeText::trimmedWhiteSpace("   "), "");
  EXPECT_TRUE(UnicodeText::isValidUtf8("a\u00E9\U0001F600"));
  EXPECT_FALSE(UnicodeText::isValidUtf8("a\xC3"));
  EXPECT_FALSE(UnicodeText::isValidUtf8("\xED\xA0\x80"));
  // A truncated sequence, an encoded surrogate and an overlong form are all invalid.
  EXPECT_FALSE(UnicodeText::isValidUtf8("\xC0\xAF"));
}

TEST(UnicodeTextTests, ComposedCharacterFastPathOnlyWhereItHolds) {
  EXPECT_TRUE(UnicodeText::eachIsAComposedCharacter(UnicodeText::codePoints("caf\u00E9 \u00FC \u6771")));
  for (const std::string text : {"e\u0301", "\u212B", "\r", "\U0001F1E9", "\u1100", "a\u200Db", "\u0915\u093F"})
    EXPECT_FALSE(UnicodeText::eachIsAComposedCharacter(UnicodeText::codePoints(text))) << text;

  // Wherever it says yes, the characters are indeed the code points.
  const std::vector<std::string> pieces{"a", "\u00E9", "e", "\u0301", "\u212B", "\u1100", "\u1161", "\u00DF",
                                        "\U0001F1E9", "\u200D", "\r", "\n", "\u0915", "\u093F", "\u6771", " "};
  // The fixed seed makes the 2000 random strings the same on every run.
  std::mt19937 random(31);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Each string joins zero to five pieces, so combining marks, ZWJ and jamo meet their
    // neighbours.
    for (int i = static_cast<int>(random() % 6); i > 0; --i) text += pieces[random() % pieces.size()];
    const auto codePoints = UnicodeText::codePoints(text);
    // Only strings the fast path accepts are checked; rejections are allowed even when they are
    // not needed.
    if (!UnicodeText::eachIsAComposedCharacter(codePoints)) continue;
    const auto characters = split(text);
    ASSERT_EQ(characters.size(), codePoints.size()) << text;
    // Each accepted character must be one code point that is already in NFC.
    for (const auto& character : characters) ASSERT_EQ(UnicodeText::nfc(character), character) << text;
  }
}

}  // namespace
