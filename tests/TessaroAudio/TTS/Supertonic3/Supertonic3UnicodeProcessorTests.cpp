/*
 * Exercises the Supertonic3 text front end. preprocess normalises a string and wraps it in
 * language tags. encode maps each resulting Unicode scalar through the indexer table into fixed
 * 128-position rows, each with a float mask. mask builds those mask rows from lengths alone, and
 * load reads the indexer from a JSON array. The encode tests use a synthetic indexer, so each
 * expected id is simple arithmetic on a code point.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3UnicodeProcessor.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaro {
namespace {

using tolvane::test::errorText;

TEST(Supertonic3UnicodeProcessorTest, PreparesTextsByTheTablesInOrder) {
  struct Case {
    std::string text;
    std::string lang;
    std::string prepared;
  };
  // Each case pairs an input and a language with the exact tagged output. In these cases a period
  // is added only when the text does not already end in punctuation, a quote or a bracket. Symbols
  // and emoji are dropped or turned into spaces, and text left empty still gets its tags.
  const std::vector<Case> cases = {
      {"Hello world", "en", "<en>Hello world.</en>"},
      {"Hi!", "en", "<en>Hi!</en>"},
      {"a\u2014b", "en", "<en>a-b.</en>"},
      {"meet @ noon", "en", "<en>meet at noon.</en>"},
      {"See e.g., this", "en", "<en>See for example, this.</en>"},
      {"Wait , what ?", "en", "<en>Wait, what?</en>"},
      {"one  , two", "en", "<en>one , two.</en>"},
      {"\U0001F600\U0001F680 \u2600", "en", "<en></en>"},
      {"Caf\u00E9", "fr", "<fr>Cafe\u0301.</fr>"},
      {"He said \"\"\"hi\"\"\"", "en", "<en>He said \"hi\"</en>"},
      {"it''s", "en", "<en>it's.</en>"},
      {"x_y/z#w|v[u]t\u2192s", "en", "<en>x y z w v u t s.</en>"},
      {"\u2665 love \u00A9\\", "en", "<en>love.</en>"},
      {"line\n\tbreak\r\n", "en", "<en>line break.</en>"},
      {"\uFF21\uFF22\uFF23 \uFB01ne", "en", "<en>ABC fine.</en>"},
      {"\u201Cquoted\u201D", "en", "<en>\"quoted\"</en>"},
      {"it\u2019s `ok\u00B4", "en", "<en>it's'ok \u0301.</en>"},
      {"\u3053\u3093\u306B\u3061\u306F\u3002", "ja", "<ja>\u3053\u3093\u306B\u3061\u306F\u3002</ja>"},
      {"(aside)", "en", "<en>(aside)</en>"},
      {"   ", "en", "<en></en>"},
  };
  // Streaming c.text into the assertion names the input that failed.
  for (const Case& c : cases) EXPECT_EQ(Supertonic3UnicodeProcessor::preprocess(c.text, c.lang), c.prepared) << c.text;
}

TEST(Supertonic3UnicodeProcessorTest, EncodesScalarsIntoFixedRowsWithTheirMask) {
  Supertonic3UnicodeProcessor processor;
  // Entry v holds v + 1000 for every scalar below 0x400, so an encoded id minus 1000 is the scalar
  // itself, and any larger scalar falls outside the table.
  for (int v = 0; v < 0x400; ++v) processor.indexer.push_back(v + 1000);
  const auto emoji = processor.encode({"\U0001F600"}, {"en"});
  ASSERT_EQ(emoji.ids.size(), 1u);
  // Preprocessing removes the emoji, leaving only the nine tag characters.
  const std::string tags = "<en></en>";
  for (std::size_t i = 0; i < 128; ++i) {
    // Positions past the text hold id 0 and mask 0; for "<en></en>" position 9 is the first padded
    // one.
    EXPECT_EQ(emoji.ids[0][i], i < tags.size() ? tags[i] + 1000 : 0) << i;
    EXPECT_EQ(emoji.mask[0][0][i], i < tags.size() ? 1.0f : 0.0f) << i;
  }
  // The combining accent is a scalar of its own; a scalar beyond the table is -1.
  const auto accent = processor.encode({"\u00E9\u4E00"}, {"na"});
  EXPECT_EQ(accent.ids[0][4], 'e' + 1000);
  EXPECT_EQ(accent.ids[0][5], 0x301 + 1000);
  // U+4E00 lies beyond the 0x400-entry table, so it encodes as -1 instead of failing.
  EXPECT_EQ(accent.ids[0][6], -1);

  // The 290 letters plus "<en>", an added period and "</en>" make 300 characters. Positions 4
  // through 127 are all letters, so the tail, closing tag included, is dropped.
  const auto long300 = processor.encode({std::string(300 - 10, 'a')}, {"en"});
  EXPECT_EQ(long300.ids[0][127], 'a' + 1000) << "cut at 128 positions, closing tag included";
  // A truncated row is entirely valid, so all 128 mask entries are 1.
  EXPECT_EQ(std::count(long300.mask[0][0].begin(), long300.mask[0][0].end(), 1.0f), 128);
}

TEST(Supertonic3UnicodeProcessorTest, RefusesLanguagesOutsideTheListAndUnpairedLists) {
  Supertonic3UnicodeProcessor processor;
  // rfind(prefix, 0) == 0 checks that the message starts with the prefix. The language match is
  // case-sensitive, and the message goes on to list the available codes.
  EXPECT_EQ(errorText([&] { processor.encode({"a", "b"}, {"en", "EN"}); }).rfind(
                "Supertonic3 unsupported language 'EN'. Available: en, ko, ", 0),
            0u);
  EXPECT_EQ(errorText([&] { processor.encode({"a"}, {"zh"}); }).rfind("Supertonic3 unsupported language 'zh'.", 0), 0u);
  // Texts and languages must pair one to one; a count mismatch throws std::invalid_argument.
  EXPECT_THROW(processor.encode({"a", "b"}, {"en"}), std::invalid_argument);
  // An empty batch is valid and yields no rows.
  EXPECT_EQ(processor.encode({}, {}).ids.size(), 0u);
}

TEST(Supertonic3UnicodeProcessorTest, MaskRowsCountValidPositions) {
  // Lengths are clamped to the row width: 3 marks three positions, 200 marks all four and -1 marks
  // none. Each row is wrapped in its own single-row plane.
  const auto rows = Supertonic3UnicodeProcessor::mask({3, 200, -1}, 4);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::vector<float>>{{1, 1, 1, 0}}));
  EXPECT_EQ(rows[1], (std::vector<std::vector<float>>{{1, 1, 1, 1}}));
  EXPECT_EQ(rows[2], (std::vector<std::vector<float>>{{0, 0, 0, 0}}));
}

TEST(Supertonic3UnicodeProcessorTest, LoadsTheIndexerOrNamesTheFileItRefuses) {
  tolvane::test::TemporaryFolder folder;
  const auto file = folder / "unicode_indexer.json";
  std::ofstream(file) << "[-1, 5, 7]";
  // The array is kept as written, negative entries included.
  EXPECT_EQ(Supertonic3UnicodeProcessor::load(file).indexer, (std::vector<int64_t>{-1, 5, 7}));
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"a": 1})", "expected an array of whole numbers, got object"},
      {"[1, 2.5]", "element 1 is 2.5, not a whole number"},
      {"[\"x\"]", "element 0 is \"x\", not a whole number"},
      {"[18446744073709551615]", "element 0 is 18446744073709551615"},
      {"[1,", "parse error"},
  };
  for (const auto& [text, fragment] : refused) {
    std::ofstream(file, std::ios::trunc) << text;
    const std::string message = errorText([&] { Supertonic3UnicodeProcessor::load(file); });
    // Every refusal starts with the same prefix naming the file, followed by a reason that
    // contains the fragment.
    EXPECT_EQ(message.rfind("Supertonic3 unicode_indexer.json load failed: " + file.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(fragment), std::string::npos) << message;
  }
  // A missing file yields the system error text after the path and nothing more.
  EXPECT_EQ(errorText([&] { Supertonic3UnicodeProcessor::load(folder / "none.json"); }),
            "Supertonic3 unicode_indexer.json load failed: " + (folder / "none.json").string() +
                ": No such file or directory");
}

}  // namespace
}  // namespace tessaro
