/*
 * Tests the tokenizer that reads a phoneme symbol file of tab-separated "symbol, id" lines. Each
 * test writes its content to tokens.txt in a temporary folder, builds the tokenizer from that
 * path, and checks the pad id, the symbol map, the ids produced, and the warnings captured by
 * log_. Load failures are expected as LuxTtsError of kind tokenizerFailed, and their messages are
 * compared word for word.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsTokenizer.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "platform/log/SystemLog.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaro {
namespace {

using platform::LogLevel;

class LuxTtsTokenizerTest : public ::testing::Test {
protected:
  std::filesystem::path write(const std::string& content) {
    const auto file = folder_ / "tokens.txt";
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the tokenizer opens the file; every call overwrites the same tokens.txt.
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  std::string failureOf(const std::string& content) {
    try {
      LuxTtsTokenizer tokenizer(write(content));
    } catch (const LuxTtsError& error) {
      // Only LuxTtsError is caught here, so any other exception escapes and fails the test.
      EXPECT_EQ(error.kind(), LuxTtsError::Kind::tokenizerFailed);
      return error.what();
    }
    return "no failure";
  }

  tolvane::test::TemporaryFolder folder_;
  test::CapturedLog log_;
};

TEST_F(LuxTtsTokenizerTest, ReadsSymbolsAndIdsAndMapsEachScalar) {
  // The blank line between "a" and "b" is passed over, which is why the map still holds exactly 5
  // symbols.
  LuxTtsTokenizer tokenizer(write("_\t0\na\t1\n\nb\t2\n\u02C8\t3\n\u0251\u02D0\t4\n"));
  EXPECT_EQ(tokenizer.padId(), 0);
  EXPECT_EQ(tokenizer.tokenToId().size(), 5u);
  EXPECT_EQ(tokenizer.tokenIds(std::string_view("ab\u02C8a")), (std::vector<int>{1, 2, 3, 1}));
  // A symbol of two scalars is reached only whole, through the token list.
  EXPECT_EQ(tokenizer.tokenIds(std::vector<std::string>{"a", "zz", "\u0251\u02D0", "b"}),
            (std::vector<int>{1, 4, 2}));
  // "zz" above had no id, yet no warning is expected, so the list form drops unknown tokens
  // silently in this case.
  EXPECT_TRUE(log_.messages(LogLevel::warning, "LuxTtsTokenizer").empty());
}

TEST_F(LuxTtsTokenizerTest, MissingSymbolsAreSkippedAndNamedOnceSorted) {
  LuxTtsTokenizer tokenizer(write("_\t0\na\t1\nb\t2\n"));
  // The blank, x and z are all missing. Each is named once, sorted by byte, with a space before
  // each, so the blank sorts first and yields "tokens:" followed by three spaces and then "x z".
  EXPECT_EQ(tokenizer.tokenIds(std::string_view("za xbz a")), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(log_.messages(LogLevel::warning, "LuxTtsTokenizer"),
            (std::vector<std::string>{"Skipped OOV phoneme tokens:   x z"}));
  // A second call warns again, naming only its own missing symbols.
  EXPECT_EQ(tokenizer.tokenIds(std::string_view("\u0279ab\u0259\u0279")), (std::vector<int>{1, 2}));
  EXPECT_EQ(log_.messages(LogLevel::warning, "LuxTtsTokenizer").back(),
            "Skipped OOV phoneme tokens: \u0259 \u0279");
  // Empty text yields no ids and logs nothing, so the warning count stays at 2.
  EXPECT_TRUE(tokenizer.tokenIds(std::string_view()).empty());
  EXPECT_EQ(log_.messages(LogLevel::warning, "LuxTtsTokenizer").size(), 2u);
}

TEST_F(LuxTtsTokenizerTest, RefusesBadFilesNamingTheFault) {
  const std::string malformed = "LuxTTS tokenizer failure: malformed tokens.txt line: ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"_\t0\na 1\n", malformed + "a 1"},
      {"_\t0\na\t1\t2\n", malformed + "a\t1\t2"},
      {"_\t0\na\t\n", malformed + "a\t"},
      {"_\t0\na\t1 \n", malformed + "a\t1 "},
      {"_\t0\r\n", malformed + "_\t0\r"},
      {"_\t0\na\tone\n", malformed + "a\tone"},
      {"_\t0\na\t99999999999\n", malformed + "a\t99999999999"},
      {"_\t0\na\t1\na\t1\n", "LuxTTS tokenizer failure: duplicate token: a"},
      {"a\t1\nb\t2\n", "LuxTTS tokenizer failure: tokens.txt has no pad token '_'"},
      {"", "LuxTTS tokenizer failure: tokens.txt has no pad token '_'"},
      {"\n\n", "LuxTTS tokenizer failure: tokens.txt has no pad token '_'"},
  };
  for (const auto& [content, message] : cases) EXPECT_EQ(failureOf(content), message) << content;
}

TEST_F(LuxTtsTokenizerTest, AnEmptySymbolAndSignedIdsAreAccepted) {
  // The symbol before the tab may be empty, and ids may be negative.
  LuxTtsTokenizer tokenizer(write("\t5\n_\t-1\n"));
  EXPECT_EQ(tokenizer.padId(), -1);
  EXPECT_EQ(tokenizer.tokenToId().at(""), 5);
}

TEST_F(LuxTtsTokenizerTest, AnUnreadableFileNamesItsPath) {
  const auto missing = folder_ / "absent.txt";
  try {
    LuxTtsTokenizer tokenizer(missing);
    FAIL() << "a missing file loaded";
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(std::string(error.what()),
              "LuxTTS tokenizer failure: cannot read " + missing.string() + ": No such file or directory");
  }
  // A byte that is not valid UTF-8 is reported as a read failure of the file's path, not as a
  // malformed line.
  EXPECT_EQ(failureOf("_\t0\n\xFF\t1\n"), "LuxTTS tokenizer failure: cannot read " + (folder_ / "tokens.txt").string() +
                                               ": the file is not UTF-8 text");
}

}  // namespace
}  // namespace tessaro
