#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "tests/TessaroAudio/TTS/LuxTts/G2p/LuxTtsFixture.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class LuxTtsPhonemizerTest : public ::testing::Test {
protected:
  test::LuxTtsFixture fixture_;
  const LuxTtsG2p g2p_ = fixture_.g2p();
};

const std::string hello = "h\u0259l\u02C8o\u028A";
const std::string world = "w\u02C8\u025C\u02D0ld";
const std::string dog = "d\u02C8\u0254\u0261";
const std::string bus = "b\u02C8\u028Cs";

TEST_F(LuxTtsPhonemizerTest, ClausesAreJoinedWithTheirMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, world.", hello + ", " + world + "."},
      {"Hello. World!", hello + "." + world + "!"},
      {"How are you?", "h\u02C8a\u028A \u0251\u02D0\u0279 ju\u02D0?"},
      {"Hello\u2026 world", hello + world},
      {"Hello... world", hello + world},
      {"Hello\u2014world", hello + "; " + world},
      {"Hello \u2013 world", hello + "; " + world},
      {"Hello: world; dog", hello + ": " + world + "; " + dog},
      // Marks between two words with no blanks: a spoken dot, one clause, or no mark.
      {"dog.bus", dog + " d\u02C8\u0251\u02D0t " + bus},
      {"dog. bus", dog + "." + bus},
      {"dog!bus", dog + " \u02C8\u025Bkskl\u0259m\u02CCe\u026A\u0283\u0259n " + bus},
      {"what?no", "w\u02C8\u028Ctn\u02C8o\u028A"},
      {"well-known", "w\u02C8\u025Bln\u02C8o\u028An"},
      {"well - known", "w\u02C8\u025Bl n\u02C8o\u028An"},
      {"  \t ", ""},
      {"", ""},
      {"...", ""},
      {"\u2026!", "!"},
      // A letter without a name leaves its stress mark alone.
      {"hello \u00E9 world", hello + " \u02C8 " + world},
  };
  for (const auto& [text, phonemes] : cases) EXPECT_EQ(g2p_.phonemize(text), phonemes) << text;
}

TEST_F(LuxTtsPhonemizerTest, NormalizedTextKeepsCommasBetweenWordsAndDropsLeftoverDigits) {
  EXPECT_EQ(g2p_.phonemizeNormalized("yes,no"), "j\u02C8\u025Bs n\u02C8o\u028A");
  EXPECT_EQ(g2p_.phonemizeNormalized("yes, no"), "j\u02C8\u025Bs, n\u02C8o\u028A");
  EXPECT_EQ(g2p_.phonemizeNormalized("dog 42 bus"), dog + " " + bus);
  EXPECT_EQ(g2p_.phonemize("2 dogs"), "t\u02C8u\u02D0 " + dog + "z");
}

TEST_F(LuxTtsPhonemizerTest, QuotationMarksBreakInsideAClauseOnly) {
  // At the start of a clause a quotation mark does nothing. A comma with a
  // mark straight after it is ignored like one between two words.
  EXPECT_EQ(g2p_.phonemize("\"Hello,\" she said."), hello + " \u0283\u02C8i\u02D0 s\u02C8\u025Bd.");
  EXPECT_EQ(g2p_.phonemize("\"Hello, \" she said."), hello + ", \u0283\u02C8i\u02D0 s\u02C8\u025Bd.");
  EXPECT_EQ(g2p_.phonemize("\u201CThank you\u201D"), "\u03B8\u02C8\u00E6\u014Bkju\u02D0");
  // Inside one, the word before it pauses and phrases do not reach across it.
  EXPECT_EQ(g2p_.phonemize("the dog (and) you"), "\u00F0\u0259 " + dog + "\u0294 \u02C8\u00E6nd ju\u02D0");
  EXPECT_EQ(g2p_.phonemize("the dog and you"), "\u00F0\u0259 " + dog + "\u0294 \u0259nd ju\u02D0");
  EXPECT_EQ(g2p_.phonemize("dog thank 'you"), dog + " \u03B8\u02C8\u00E6\u014Bk ju\u02D0");
  EXPECT_EQ(g2p_.phonemize("dog thank you"), dog + " \u03B8\u02C8\u00E6\u014Bk j\u02C8u\u02D0");
}

TEST_F(LuxTtsPhonemizerTest, NumbersAndAbbreviationsAreSpokenThroughTheNormalizer) {
  EXPECT_EQ(g2p_.phonemize("Hello, 2 dogs!"), hello + ", t\u02C8u\u02D0 " + dog + "z!");
  EXPECT_EQ(g2p_.phonemize("\uFF01Hello\u3002"), "!" + hello + ".");
}

}  // namespace
}  // namespace tessaro
