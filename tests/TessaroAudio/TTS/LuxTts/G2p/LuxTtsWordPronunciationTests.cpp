/*
 * Runs the G2p front end's fallback for unlisted words, oovPron, and its case splitter,
 * camelParts, over tables of input and expected output. The cases show possessive and plural
 * endings folded onto a known stem. Mixed-case words are split into parts that are looked up or
 * spelled letter by letter, all-capital runs are spelled, and digits are dropped, so "123" yields
 * nothing.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"

#include "tests/TessaroAudio/TTS/LuxTts/G2p/LuxTtsFixture.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

class LuxTtsWordPronunciationTest : public ::testing::Test {
protected:
  test::LuxTtsFixture fixture_;
  // Initialised from fixture_, which must stay declared above this member: members are built in
  // declaration order, so moving it below would read an unbuilt fixture.
  const LuxTtsG2p g2p_ = fixture_.g2p();
};

TEST_F(LuxTtsWordPronunciationTest, WordsOutsideTheLexiconAreTracedToItOrSpelled) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dog's", "d\u02C8\u0254\u0261z"},
      {"dogs'", "d\u02C8\u0254\u0261z"},
      {"dogs", "d\u02C8\u0254\u0261z"},
      {"Dog\u2019s", "d\u02C8\u0254\u0261z"},
      {"bus's", "b\u02C8\u028Cs\u026Az"},
      {"cats", "k\u02C8\u00E6ts"},
      {"BBC", "b\u02CCi\u02D0b\u02CCi\u02D0s\u02C8i\u02D0"},
      {"B", "b\u02C8i\u02D0"},
      {"HelloWorld", "h\u0259l\u02C8o\u028A w\u02C8\u025C\u02D0ld"},
      {"XBox", "\u02C8\u025Bks b\u02C8\u0251\u02D0ks"},
      {"HTMLParser", "\u02CCe\u026At\u0283t\u02CCi\u02D0\u02CC\u025Bm\u02C8\u025Bl p\u02C8\u0251\u02D0\u0279s\u025A"},
      {"iPhone", "\u02C8a\u026A f\u02C8o\u028An"},
      {"ABC1def", "\u02CCe\u026Ab\u02CCi\u02D0s\u02C8i\u02D0 d\u02CCi\u02D0\u02CCi\u02D0\u02C8\u025Bf"},
      {"O'Neil", "\u02C8o\u028A n\u02C8i\u02D0l"},
      {"DON'T", "d\u02C8u\u02D0 \u02C8\u025Bn t\u02C8i\u02D0"},
      {"blorf", "b\u02CCi\u02D0\u02CC\u025Bl\u02CCo\u028A\u02CC\u0251\u02D0\u0279\u02C8\u025Bf"},
      {"123", ""},
      // "q" has no name: it leaves its stress mark alone.
      {"BQ", "b\u02CCi\u02D0\u02C8"},
      {"w", "d\u02C8\u028Cb\u0259lju\u02D0"},
  };
  for (const auto& [word, pronunciation] : cases) EXPECT_EQ(g2p_.oovPron(word), pronunciation) << word;
}

TEST_F(LuxTtsWordPronunciationTest, CamelCaseSplitsAtCaseChanges) {
  using Parts = std::vector<std::string>;
  const std::vector<std::pair<std::string, Parts>> cases = {
      {"HelloWorld", {"Hello", "World"}},
      {"XBox", {"X", "Box"}},
      {"HTMLParser", {"HTML", "Parser"}},
      {"iPhone", {"i", "Phone"}},
      {"ABC1def", {"ABC", "1def"}},
      {"O'Neil", {"O'", "Neil"}},
      {"DON'T", {"DO", "N'", "T"}},
      {"hello", {"hello"}},
      {"NASA", {"NASA"}},
      {"a-B", {"a", "-", "B"}},
      {"\u00C9cole\u00C9T\u00C9", {"\u00C9cole", "\u00C9T\u00C9"}},
      {"", {}},
  };
  // camelParts is static. A digit stays with the lowercase run after it ("1def"), an apostrophe
  // ends the part before it, and an empty word gives no parts.
  for (const auto& [word, parts] : cases) EXPECT_EQ(LuxTtsG2p::camelParts(word), parts) << word;
}

}  // namespace
}  // namespace tessaro
