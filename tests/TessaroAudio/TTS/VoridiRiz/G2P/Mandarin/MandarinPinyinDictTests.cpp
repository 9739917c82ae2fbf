/*
 * Tests the parsers for the two binary pinyin dictionaries and the loader that reads both. A
 * singles record is a u32 code point, a u8 reading count, then each reading as a u8 length and
 * UTF-8 bytes. A phrases record is a u16 byte length and UTF-8 text, then the same count and
 * readings. Every shortfall or bad UTF-8 throws LoadError, whose message names the section and
 * field, and a later record for the same key replaces an earlier one. load parses the singles file
 * before it opens the phrases file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinPinyinDict.h"
#include "tests/TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBinaryWriter.h"
#include "tests/support/TestEnvironment.h"

namespace tessaro {
namespace {

using testing::MandarinBinaryWriter;
using Dict = MandarinPinyinDict;

// Returns the singles parse error message, or "no error".
std::string singlesError(const std::string& bytes) {
  try {
    Dict::parseSingles(bytes);
  } catch (const Dict::LoadError& error) {
    return error.what();
  }
  return "no error";
}

// Returns the phrases parse error message, or "no error".
std::string phrasesError(const std::string& bytes) {
  try {
    Dict::parsePhrases(bytes);
  } catch (const Dict::LoadError& error) {
    return error.what();
  }
  return "no error";
}

// The second 你 record replaces the first; an empty reading list, an empty phrase key and an empty
// reading are all kept.
TEST(MandarinPinyinDictTest, ReadsRecordsLaterOneWinning) {
  const std::string singles = MandarinBinaryWriter()
                                  .single(0x4F60, {"nǐ"})
                                  .single(0x884C, {"xíng", "háng"})
                                  .single(0x4E00, {})
                                  .single(0x4F60, {"ní"})
                                  .bytes();
  const auto parsed = Dict::parseSingles(singles);
  EXPECT_EQ(parsed.at(0x4F60), std::vector<std::string>{"ní"});
  EXPECT_EQ(parsed.at(0x884C), (std::vector<std::string>{"xíng", "háng"}));
  EXPECT_TRUE(parsed.at(0x4E00).empty());

  const std::string phrases = MandarinBinaryWriter()
                                  .phrase("你好", {"nǐ", "hǎo"})
                                  .phrase("", {"x"})
                                  .phrase("银行", {"yín", ""})
                                  .phrase("你好", {"ní", "hǎo"})
                                  .bytes();
  const auto map = Dict::parsePhrases(phrases);
  EXPECT_EQ(map.at("你好"), (std::vector<std::string>{"ní", "hǎo"}));
  EXPECT_EQ(map.at(""), std::vector<std::string>{"x"});
  EXPECT_EQ(map.at("银行"), (std::vector<std::string>{"yín", ""}));
}

TEST(MandarinPinyinDictTest, EveryShortfallNamesItsPlace) {
  const struct {
    std::string bytes;
    const char* message;
  } singles[] = {
      {MandarinBinaryWriter().u32(0x4F60).bytes(), "Mandarin G2P dict singles is truncated"},
      {MandarinBinaryWriter().u32(0x4F60).u8(2).reading("nǐ").bytes(), "Mandarin G2P dict singles pinyin is truncated"},
      {MandarinBinaryWriter().u32(0x4F60).u8(1).u8(3).bytes(), "Mandarin G2P dict singles pinyin payload is truncated"},
      {MandarinBinaryWriter().u32(0x4F60).u8(1).u8(2).raw("a").bytes(),
       "Mandarin G2P dict singles pinyin payload is truncated"},
      {MandarinBinaryWriter().u32(0x4F60).u8(1).reading("\xC3\x28").bytes(),
       "Mandarin G2P dict singles pinyin utf8 is truncated"},
      {MandarinBinaryWriter().single(0x4F60, {"nǐ"}).u8(0).bytes(), "Mandarin G2P dict singles is truncated"},
  };
  for (const auto& c : singles) EXPECT_EQ(singlesError(c.bytes), c.message);
  // A final length byte of 0 is the empty reading.
  EXPECT_EQ(Dict::parseSingles(MandarinBinaryWriter().u32(1).u8(1).u8(0).bytes()).at(1), std::vector<std::string>{""});

  const struct {
    std::string bytes;
    const char* message;
  } phrases[] = {
      {MandarinBinaryWriter().u16(0).bytes(), "Mandarin G2P dict phrases is truncated"},
      {MandarinBinaryWriter().u16(9).raw("ab").bytes(), "Mandarin G2P dict phrases payload is truncated"},
      {MandarinBinaryWriter().u16(2).raw("ab").bytes(), "Mandarin G2P dict phrases payload is truncated"},
      {MandarinBinaryWriter().u16(2).raw("\xFF\xFE").u8(0).bytes(), "Mandarin G2P dict phrases utf8 is truncated"},
      {MandarinBinaryWriter().u16(1).raw("a").u8(1).bytes(), "Mandarin G2P dict phrases pinyin is truncated"},
      {MandarinBinaryWriter().u16(1).raw("a").u8(1).u8(2).bytes(),
       "Mandarin G2P dict phrases pinyin payload is truncated"},
      {MandarinBinaryWriter().u16(1).raw("a").u8(1).reading("\xED\xA0\x80").bytes(),
       "Mandarin G2P dict phrases pinyin utf8 is truncated"},
  };
  for (const auto& c : phrases) EXPECT_EQ(phrasesError(c.bytes), c.message);
}

// The count never drops below 1, even with no phrases or only an empty one, and it counts
// characters, not bytes.
TEST(MandarinPinyinDictTest, LongestPhraseCountsCharacters) {
  EXPECT_EQ(Dict({}, {}).maxPhraseCharCount(), 1);
  EXPECT_EQ(Dict({{"", {}}}, {}).maxPhraseCharCount(), 1);
  EXPECT_EQ(Dict({{"你好", {}}, {"一二三四五六七", {}}}, {}).maxPhraseCharCount(), 7);
  // A letter with a combining mark is one character.
  EXPECT_EQ(Dict({{"e\u0301e\u0301e\u0301", {}}}, {}).maxPhraseCharCount(), 3);
}

// Loads real files from a temporary folder, then checks which error wins when both files are bad.
TEST(MandarinPinyinDictTest, LoadReadsBothFilesAndStopsAtTheFirstFault) {
  const tolvane::test::TemporaryFolder temporary;
  const std::filesystem::path& folder = temporary.path();
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("pinyin_single.bin", MandarinBinaryWriter().single(0x597D, {"hǎo", "hào"}).bytes());
  write("pinyin_phrases.bin", MandarinBinaryWriter().phrase("你好", {"nǐ", "hǎo"}).bytes());
  const Dict dict = Dict::load(folder / "pinyin_single.bin", folder / "pinyin_phrases.bin");
  EXPECT_EQ(dict.singles().at(0x597D).front(), "hǎo");
  EXPECT_EQ(dict.maxPhraseCharCount(), 2);

  // A truncated singles file throws LoadError, so the missing phrases file is never reached.
  write("pinyin_single.bin", MandarinBinaryWriter().u32(1).bytes());
  EXPECT_THROW(Dict::load(folder / "pinyin_single.bin", folder / "missing.bin"), Dict::LoadError);
  // An empty singles file parses, so now the missing phrases file fails with the file system's
  // error.
  write("pinyin_single.bin", "");
  EXPECT_THROW(Dict::load(folder / "pinyin_single.bin", folder / "missing.bin"), std::system_error);
}

}  // namespace
}  // namespace tessaro
