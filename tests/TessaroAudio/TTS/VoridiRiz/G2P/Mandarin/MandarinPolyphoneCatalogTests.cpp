/*
 * Tests the polyphone catalog parser, which reads lines of a character, a separator and a bopomofo
 * reading, skipping blank and # lines. Characters keep the order they first appear in, labels are
 * the distinct readings sorted by code point, and each character's candidates are label indexes in
 * file order without duplicates. The tests also cover lookups by index with nullopt outside the
 * range, conversion of a tone mark to a digit, errors on malformed lines and loading from a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPolyphoneCatalog.h"
#include "tests/support/TestEnvironment.h"

namespace tessaro {
namespace {

using Catalog = MandarinPolyphoneCatalog;

// Returns the parse error message, or "no error".
std::string catalogParseError(const std::string& text) {
  try {
    Catalog{text};
  } catch (const Catalog::LoadError& error) {
    return error.what();
  }
  return "no error";
}

TEST(MandarinPolyphoneCatalogTest, CommentsAndBlankLinesGiveAnEmptyCatalog) {
  // Spaces, tabs, comment lines and CRLF line ends all count as nothing.
  const Catalog catalog("\n   # heading\n\t\n#行 ㄒㄧㄥˊ\r\n\r\n");
  EXPECT_TRUE(catalog.chars().empty());
  EXPECT_TRUE(catalog.labels().empty());
  EXPECT_EQ(catalog.candidates("行"), std::nullopt);
}

TEST(MandarinPolyphoneCatalogTest, CandidatesKeepFileOrderWhileLabelsSortByCodePoint) {
  const std::string text = "行\tㄒㄧㄥˊ\n行 ㄏㄤˊ\n  长 ㄔㄤˊ  \n长\tㄓㄤˇ\n行 ㄒㄧㄥˊ\n了 ㄌㄜ˙\n";
  // The repeated 行 ㄒㄧㄥˊ line adds no second candidate, and leading or trailing spaces around 长's
  // line are ignored.
  const Catalog catalog(text);
  EXPECT_EQ(catalog.chars(), (std::vector<std::string>{"行", "长", "了"}));
  EXPECT_EQ(catalog.labels(), (std::vector<std::string>{"ㄌㄜ˙", "ㄏㄤˊ", "ㄒㄧㄥˊ", "ㄓㄤˇ", "ㄔㄤˊ"}));
  // ㄒ sorts after ㄏ, so 行's candidates run downwards.
  EXPECT_EQ(catalog.candidates("行"), (std::vector<int>{2, 1}));
  EXPECT_EQ(catalog.candidates("长"), (std::vector<int>{4, 3}));
  EXPECT_EQ(catalog.charIndex().at("了"), 2);
  EXPECT_EQ(catalog.bopomofo(2), "ㄒㄧㄥˊ");
  EXPECT_EQ(catalog.bopomofoDigitForm(2), "ㄒㄧㄥ2");
  EXPECT_EQ(catalog.bopomofo(-1), std::nullopt);
  EXPECT_EQ(catalog.bopomofo(5), std::nullopt);
  EXPECT_EQ(catalog.bopomofoDigitForm(5), std::nullopt);

  std::string windows;
  for (const char c : text) {
    if (c == '\n') windows += '\r';
    windows += c;
  }
  // Adding \r before every \n must give the same labels and candidates.
  const Catalog fromWindows(windows);
  EXPECT_EQ(fromWindows.labels(), catalog.labels());
  EXPECT_EQ(fromWindows.candidatesByChar(), catalog.candidatesByChar());
}

// The first bad line throws; a line with only the character, or only whitespace after it, and a
// multi-character first column are errors.
TEST(MandarinPolyphoneCatalogTest, MalformedLinesEndTheParse) {
  EXPECT_EQ(catalogParseError("行\n"), "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got '行'");
  EXPECT_EQ(catalogParseError("银行 ㄏㄤˊ\n"),
            "POLYPHONIC_CHARS.txt parse error: expected single hanzi in column 1, got '银行'");
  EXPECT_EQ(catalogParseError("行 \t \n"), "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got '行'");
  // Full-width and no-break spaces in these lines do not cause an error.
  EXPECT_EQ(catalogParseError("行\t\u3000ㄏ\n行\t\u00A0\u3000x"), "no error");
  // A third column stays part of the reading.
  EXPECT_EQ(Catalog("行 ㄏㄤˊ extra").labels(), std::vector<std::string>{"ㄏㄤˊ extra"});
}

// A final ˊ, ˇ, ˋ or ˙ becomes 2, 3, 4 or 5; any other ending gets 1 appended, even a digit; empty
// stays empty.
TEST(MandarinPolyphoneCatalogTest, ToneDigitForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ㄒㄧㄥˊ", "ㄒㄧㄥ2"}, {"ㄇㄚˇ", "ㄇㄚ3"},  {"ㄕˋ", "ㄕ4"}, {"ㄉㄜ˙", "ㄉㄜ5"},
      {"ㄇㄚ", "ㄇㄚ1"},      {"ㄇㄚ3", "ㄇㄚ31"}, {"", ""},       {"ˊㄇ", "ˊㄇ1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Catalog::toneDigitForm(c.in), c.out) << c.in;
}

// A missing file throws the file system's error; once written, the same path loads.
TEST(MandarinPolyphoneCatalogTest, LoadReadsTheFile) {
  const tolvane::test::TemporaryFolder folder;
  EXPECT_THROW(Catalog::load(folder / "POLYPHONIC_CHARS.txt"), std::system_error);
  std::ofstream(folder / "POLYPHONIC_CHARS.txt") << "行 ㄒㄧㄥˊ\n";
  EXPECT_EQ(Catalog::load(folder / "POLYPHONIC_CHARS.txt").chars(), std::vector<std::string>{"行"});
}

}  // namespace
}  // namespace tessaro
