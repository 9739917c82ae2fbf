/*
 * Tests VoridiRizVoicePack loading and slicing. writePack creates a file whose float i holds the
 * value i, so any element read back reveals its own index. failure turns a load error into its
 * message text. The tests fix the accepted file size and error order, and check which table row a
 * phoneme count selects.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizVoicePack.h"

#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Value i is i itself, written little-endian, for `count` floats and `extra` stray bytes.
fs::path writePack(const fs::path& file, std::size_t count, std::size_t extra = 0) {
  // The bit pattern is written byte by byte in little-endian order, so the file is the same on any
  // host.
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    const float value = static_cast<float>(i);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
  }
  // Stray 0x01 bytes make the size a non-multiple of 4 without changing the floats before them.
  bytes.append(extra, '\x01');
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string failure(const fs::path& file) {
  try {
    VoridiRizVoicePack::load(file);
  } catch (const VoridiRizError& error) {
    return error.what();
  }
  // Returned only if no VoridiRizError was thrown.
  return "loaded";
}

TEST(VoridiRizVoicePackTest, OnlyAFileOfExactly130560FloatsLoads) {
  tolvane::test::TemporaryFolder folder;
  const VoridiRizVoicePack pack = VoridiRizVoicePack::load(writePack(folder.path() / "af_heart.bin", 130560));
  EXPECT_EQ(pack.storage().size(), 130560u);
  // The last element holds 130559, so all floats were read in order.
  EXPECT_EQ(pack.storage()[130559], 130559.0f);
  EXPECT_EQ(failure(writePack(folder.path() / "short.bin", 130559)),
            "VoridiRiz voice pack is invalid: expected 130560 fp32 elements, got 130559");
  // 522241 bytes fail on the multiple-of-4 check before any element count is compared.
  EXPECT_EQ(failure(writePack(folder.path() / "long.bin", 130560, 1)),
            "VoridiRiz voice pack is invalid: file size 522241 is not a multiple of sizeof(Float)=4");
  // An empty file passes the multiple-of-4 check and fails on the element count.
  EXPECT_EQ(failure(writePack(folder.path() / "empty.bin", 0)),
            "VoridiRiz voice pack is invalid: expected 130560 fp32 elements, got 0");
  EXPECT_EQ(failure(folder.path() / "absent.bin"),
            "VoridiRiz voice pack not found at " + (folder.path() / "absent.bin").string() + ".");
}

TEST(VoridiRizVoicePackTest, SlicesPickTheRowOfThePhonemeCountClampedToTheTable) {
  tolvane::test::TemporaryFolder folder;
  const VoridiRizVoicePack pack = VoridiRizVoicePack::load(writePack(folder.path() / "v.bin", 130560));
  const struct {
    int count;
    int row;
  } rows[] = {{0, 0}, {1, 0}, {-7, 0}, {2, 1}, {510, 509}, {5000, 509}, {511, 509}};
  for (const auto& row : rows) {
    const auto slice = pack.slice(row.count);
    ASSERT_EQ(slice.styleS.size(), 128u);
    ASSERT_EQ(slice.styleTimbre.size(), 128u);
    // Each row's first 128 floats form styleTimbre and its last 128 form styleS. For row 1, timbre
    // runs 256–383 and styleS 384–511.
    EXPECT_EQ(slice.styleTimbre.front(), 256.0f * row.row) << row.count;
    EXPECT_EQ(slice.styleTimbre.back(), 256.0f * row.row + 127) << row.count;
    EXPECT_EQ(slice.styleS.front(), 256.0f * row.row + 128) << row.count;
    EXPECT_EQ(slice.styleS.back(), 256.0f * row.row + 255) << row.count;
  }
}

}  // namespace
}  // namespace tessaro
