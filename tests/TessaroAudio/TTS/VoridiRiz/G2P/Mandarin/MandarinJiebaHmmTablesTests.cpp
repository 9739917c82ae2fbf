/*
 * Tests decoding and encoding of the Jieba HMM tables, which come as three byte strings. The start
 * table is 4 floats (16 bytes), the transition table 16 floats (64 bytes), and the emission table
 * a run of 20-byte records, each a code point and four floats. Decoding checks the sizes in the
 * order start, trans, emit and throws LoadError with a kind, name and sizes. A later emission
 * record for the same character replaces an earlier one, encoded() rebuilds the same bytes, load
 * reads three fixed file names, and the constructor refuses tables of the wrong shape.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmmTables.h"
#include "tests/TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBinaryWriter.h"
#include "tests/support/TestEnvironment.h"

namespace tessaro {
namespace {

using testing::MandarinBinaryWriter;
using Tables = MandarinJiebaHmmTables;

// Writes count floats stepping down by 0.25 from first, e.g. floats(4, -1) gives -1, -1.25, -1.5,
// -1.75.
std::string floats(int count, float first) {
  MandarinBinaryWriter writer;
  for (int i = 0; i < count; ++i) writer.f32(first - float(i) * 0.25f);
  return writer.bytes();
}

// Returns the LoadError message, or "no error" when decoding succeeds.
std::string decodeError(const std::string& start, const std::string& trans, const std::string& emit) {
  try {
    Tables::decode(start, trans, emit);
  } catch (const Tables::LoadError& error) {
    return error.what();
  }
  return "no error";
}

TEST(MandarinJiebaHmmTablesTest, RefusesBadSizesAndCodePoints) {
  const std::string start = floats(4, -1), trans = floats(16, -2);
  EXPECT_EQ(decodeError(start.substr(0, 15), trans, ""), "Jieba HMM table start has size 15 bytes, expected 16");
  // The emission data is never looked at once the transitions are wrong.
  EXPECT_EQ(decodeError(start, trans.substr(0, 60), "x"), "Jieba HMM table trans has size 60 bytes, expected 64");
  EXPECT_EQ(decodeError(start, trans, std::string(21, '\0')),
            "Jieba HMM table emit (size not a multiple of 20) is truncated");
  // A code point past U+10FFFF and a surrogate are refused, both with the "truncated" wording.
  EXPECT_EQ(
      decodeError(start, trans, MandarinBinaryWriter().emit(0x4E00, 0, 0, 0, 0).emit(0x110000, 0, 0, 0, 0).bytes()),
      "Jieba HMM table emit codepoint U+110000 is truncated");
  EXPECT_EQ(decodeError(start, trans, MandarinBinaryWriter().emit(0xD800, 0, 0, 0, 0).bytes()),
            "Jieba HMM table emit codepoint U+d800 is truncated");
  // The structured fields of a size error match the numbers in its message.
  try {
    Tables::decode(start, trans.substr(0, 60), "");
    FAIL();
  } catch (const Tables::LoadError& error) {
    EXPECT_EQ(error.kind(), Tables::LoadError::Kind::wrongSize);
    EXPECT_EQ(error.name(), "trans");
    EXPECT_EQ(error.expected(), 64u);
    EXPECT_EQ(error.actual(), 60u);
  }
}

// 中 is written twice; the second record replaces the first, so two entries remain, one of them
// outside the basic plane.
TEST(MandarinJiebaHmmTablesTest, ReadsValuesAndTheLaterRecordWins) {
  const std::string emit = MandarinBinaryWriter()
                               .emit(0x4E2D, -1, -2, -3, -4)
                               .emit(0x1F600, -5, -6, -7, -8)
                               .emit(0x4E2D, -9, -10, -11, -12)
                               .bytes();
  const Tables tables = Tables::decode(floats(4, -1), floats(16, -2), emit);
  EXPECT_EQ(tables.start(), (Tables::Row{-1, -1.25, -1.5, -1.75}));
  // Row 2, column 3 is float number 11 in row-major order: -2 - 11·0.25 = -4.75.
  EXPECT_EQ(tables.trans()[2][3], -2 - 11 * 0.25);
  EXPECT_EQ(tables.emit().size(), 2u);
  EXPECT_EQ(tables.emit().at("中"), (Tables::Row{-9, -10, -11, -12}));
  EXPECT_EQ(tables.emit().at("😀"), (Tables::Row{-5, -6, -7, -8}));
  EXPECT_TRUE(Tables::decode(floats(4, -1), floats(16, -2), "").emit().empty());
}

// All values are binary fractions, so they survive the float round trip exactly and the bytes must
// match.
TEST(MandarinJiebaHmmTablesTest, EncodedGivesTheFilesBackByteForByte) {
  const std::string start = floats(4, -0.5f), trans = floats(16, -3.125f);
  const std::string emit = MandarinBinaryWriter()
                               .emit(0x41, -1.5f, -2, -3, -4)
                               .emit(0x4E00, -7, -8.75f, -9, -10)
                               .emit(0x20000, -11, -12, -13, -14.5f)
                               .bytes();
  const auto encoded = Tables::decode(start, trans, emit).encoded();
  EXPECT_EQ(encoded.start, start);
  EXPECT_EQ(encoded.trans, trans);
  EXPECT_EQ(encoded.emit, emit);
}

// Until all three files exist, load fails with the file system's error, not LoadError.
TEST(MandarinJiebaHmmTablesTest, LoadReadsTheThreeFiles) {
  const tolvane::test::TemporaryFolder folder;
  std::ofstream(folder / "jieba_hmm_start.bin", std::ios::binary) << floats(4, -1);
  EXPECT_THROW(Tables::load(folder.path()), std::system_error);
  std::ofstream(folder / "jieba_hmm_trans.bin", std::ios::binary) << floats(16, -1);
  std::ofstream(folder / "jieba_hmm_emit.bin", std::ios::binary)
      << MandarinBinaryWriter().emit(0x4E00, 1, 2, 3, 4).bytes();
  EXPECT_EQ(Tables::load(folder.path()).emit().at("一"), (Tables::Row{1, 2, 3, 4}));
}

// Start must have 4 values, trans must be 4 rows of 4, and every emission key must be one
// character.
TEST(MandarinJiebaHmmTablesTest, CodeBuiltTablesOfWrongSizeAreRefused) {
  const std::vector<std::vector<double>> trans(4, std::vector<double>(4, 0.0));
  EXPECT_THROW(Tables({0, 0, 0}, trans, {}), std::invalid_argument);
  EXPECT_THROW(Tables({0, 0, 0, 0}, {{0, 0, 0, 0}}, {}), std::invalid_argument);
  auto ragged = trans;
  ragged[2].push_back(1);
  EXPECT_THROW(Tables({0, 0, 0, 0}, ragged, {}), std::invalid_argument);
  EXPECT_THROW(Tables({0, 0, 0, 0}, trans, {{"中文", {0, 0, 0, 0}}}), std::invalid_argument);
  EXPECT_NO_THROW(Tables({0, 0, 0, 0}, trans, {{"中", {0, 0, 0, 0}}}));
}

}  // namespace
}  // namespace tessaro
