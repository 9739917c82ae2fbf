/*
 * Checks the StyleTTS2 symbol table and its encoder: 177 symbols at fixed ids, text encoded as
 * whole composed characters with an optional leading pad id 0, and characters outside the table
 * dropped.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2TextCleaner.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace StyleTTS2TextCleaner;
using Ids = std::vector<std::int32_t>;

TEST(StyleTTS2TextCleanerTest, TheTableHolds177SymbolsAtTheirIds) {
  ASSERT_EQ(vocabularySize(), 177u);
  ASSERT_EQ(dictionary().size(), 177u);
  // Spot checks across the table: punctuation first, capitals at 17–42, lowercase at 43–68, then
  // IPA letters, stress and length marks.
  const std::vector<std::pair<std::string, int>> known = {
      {"$", 0},        {";", 1},         {" ", 16},        {"\u2014", 9},    {"A", 17},       {"Z", 42},
      {"a", 43},       {"z", 68},        {"\u0251", 69},   {"\u00E7", 78},   {"\u0259", 83},  {"\u026A", 102},
      {"\u014B", 112}, {"\u0279", 123},  {"\u0283", 131},  {"\u028A", 135},  {"\u028C", 138}, {"\u0292", 147},
      {"\u02C8", 156}, {"\u02CC", 157},  {"\u02D0", 158},  {"\u2198", 173},  {"'\u0329", 174}, {"'", 175},
      {"\u1D7B", 176}};
  for (const auto& [symbol, id] : known) {
    ASSERT_TRUE(dictionary().count(symbol)) << symbol;
    EXPECT_EQ(dictionary().at(symbol), id) << symbol;
  }
  // Every symbol encodes to its own position.
  for (size_t i = 0; i < symbols().size(); ++i) {
    // Every symbol, including multi-codepoint ones such as the one at 174, has to encode as a
    // single id equal to its index.
    EXPECT_EQ(encode(symbols()[i], false), Ids{static_cast<std::int32_t>(i)}) << symbols()[i];
  }
}

TEST(StyleTTS2TextCleanerTest, EncodesByComposedCharactersAndDropsTheRest) {
  EXPECT_EQ(encode("ab", false), (Ids{43, 44}));
  EXPECT_EQ(encode("ab", true), (Ids{0, 43, 44}));
  // Empty text with the pad still yields the pad id alone.
  EXPECT_EQ(encode("", true), (Ids{0}));
  // c followed by a combining cedilla is composed into ç before lookup, giving its single id 78.
  EXPECT_EQ(encode("c\u0327", false), (Ids{78}));
  // The digit, '#' and a symbol not in the table are dropped without any error.
  EXPECT_EQ(encode("a1#\u1D4Ab", false), (Ids{43, 44}));
  EXPECT_EQ(encode("\u0259\u0301", false), Ids{}) << "a symbol with an extra mark is another character";
  EXPECT_EQ(encode("h\u0259l\u02C8o\u028A", false), (Ids{50, 83, 54, 156, 57, 135}));
}

}  // namespace
}  // namespace tessaro
