/*
 * Tests PocketTtsConstantsLoader::load on a language pack whose constants_bin folder holds raw
 * float files and a SentencePiece model. SetUp writes a valid pack into a temporary folder. Each
 * test then overwrites or removes one file. It checks either the loaded values and log lines or
 * the LoadError's kind, message and expected and actual counts. SetUp leaves out the optional
 * bos_before_voice.bin, so both its absence and its presence are covered.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tessaro {
namespace {

using LoadError = PocketTtsConstantsLoader::LoadError;
namespace fs = std::filesystem;

// Gives first, first+0.5, first+1, and so on; e.g. counting(3, 1.0f) is {1, 1.5, 2}. Halves are
// exact in float, so EXPECT_EQ can compare loaded vectors directly.
std::vector<float> counting(std::size_t count, float first = 0.0f) {
  std::vector<float> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = first + float(i) * 0.5f;
  return values;
}

// Appends extra bytes of 0xAB after the encoded floats.
std::vector<uint8_t> withTrailing(std::vector<uint8_t> bytes, std::size_t extra) {
  bytes.resize(bytes.size() + extra, 0xAB);
  return bytes;
}

// A pack folder with a valid constants_bin; tests then damage one file.
class ConstantsPack : public ::testing::Test {
public:
  void SetUp() override {
    // 32 values for bos_emb and 2048 for the table; the cases below show that 1024 and 2048 table
    // values load but 1025 do not.
    write("bos_emb.bin", test::floatBytes(counting(32, 1.0f)));
    write("text_embed_table.bin", test::floatBytes(counting(2048)));
    // Two pieces; encoding "hi" yields id 0, the first of them.
    write("tokenizer.model", test::modelBytes({{"\xE2\x96\x81hi", -1.0f}, {"a", -2.0f}}));
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::writeBytes(folder_.path() / "english" / "constants_bin" / name, bytes);
  }
  fs::path pack() const { return folder_.path() / "english"; }

protected:

  // The error of loading the pack, or nullopt when it loads.
  std::optional<LoadError> loadError() const {
    try {
      PocketTtsConstantsLoader::load(pack());
    } catch (const LoadError& error) {
      // Returned by copy, so its kind and counts are still readable after the catch.
      return error;
    }
    return std::nullopt;
  }

  tolvane::test::TemporaryFolder folder_;
};

TEST_F(ConstantsPack, LoadsEveryConstantWithoutTheOptionalVectorAndLogsWhy) {
  test::CapturedLog log;
  const auto bundle = PocketTtsConstantsLoader::load(pack());
  EXPECT_EQ(bundle.bosEmbedding, counting(32, 1.0f));
  EXPECT_EQ(bundle.textEmbedTable, counting(2048));
  EXPECT_EQ(bundle.tokenizer.encode("hi"), (std::vector<int>{0}));
  EXPECT_FALSE(bundle.bosBeforeVoice.has_value());
  // Without bos_before_voice.bin the load still succeeds and reports the gap once, at debug level.
  EXPECT_EQ(log.messages(platform::LogLevel::debug, "PocketTtsConstantsLoader"),
            (std::vector<std::string>{"PocketTTS constants_bin/bos_before_voice.bin not present; cloned-voice v1 "
                                      "prefill will fail until the language pack is updated"}));
  EXPECT_EQ(log.messages(platform::LogLevel::info, "PocketTtsConstantsLoader"),
            (std::vector<std::string>{"Loaded PocketTTS constants from english"}));

  // Once a 1024-value file is present, it is loaded with its values unchanged.
  write("bos_before_voice.bin", test::floatBytes(counting(1024, 3.0f)));
  EXPECT_EQ(PocketTtsConstantsLoader::load(pack()).bosBeforeVoice, counting(1024, 3.0f));
}

TEST_F(ConstantsPack, TrailingBytesOfARawFileAreIgnored) {
  write("bos_emb.bin", withTrailing(test::floatBytes(counting(32, 1.0f)), 2));  // 130 bytes
  // 1024 floats plus 3 stray bytes still yield exactly 1024 values.
  write("text_embed_table.bin", withTrailing(test::floatBytes(counting(1024)), 3));
  const auto bundle = PocketTtsConstantsLoader::load(pack());
  EXPECT_EQ(bundle.bosEmbedding, counting(32, 1.0f));
  EXPECT_EQ(bundle.textEmbedTable.size(), 1024u);
}

TEST_F(ConstantsPack, RefusesEachMissingOrMisSizedFileWithItsLabelAndCounts) {
  struct Case {
    const char* name;
    std::function<void(ConstantsPack&)> damage;
    LoadError::Kind kind;
    std::string text;
    // Compared only for invalidSize errors.
    int64_t expected = 0;
    int64_t actual = 0;
  };
  // Three bytes hold no whole float, so the table case reports 0 actual values; the truncated
  // tokenizer is reported with the SentencePiece parser's own message.
  const std::vector<Case> cases = {
      {"bos too short", [](ConstantsPack& p) { p.write("bos_emb.bin", test::floatBytes(counting(31))); },
       LoadError::Kind::invalidSize, "bos_emb", 32, 31},
      {"bos missing", [](ConstantsPack& p) { fs::remove(p.pack() / "constants_bin" / "bos_emb.bin"); },
       LoadError::Kind::fileNotFound, "bos_emb"},
      {"table of 3 bytes", [](ConstantsPack& p) { p.write("text_embed_table.bin", {1, 2, 3}); },
       LoadError::Kind::invalidSize, "text_embed_table", 1024, 0},
      {"table of 1025 values", [](ConstantsPack& p) { p.write("text_embed_table.bin", test::floatBytes(counting(1025))); },
       LoadError::Kind::invalidSize, "text_embed_table", 1024, 1025},
      {"tokenizer missing", [](ConstantsPack& p) { fs::remove(p.pack() / "constants_bin" / "tokenizer.model"); },
       LoadError::Kind::fileNotFound, "tokenizer.model"},
      {"tokenizer truncated", [](ConstantsPack& p) { p.write("tokenizer.model", {0x0A, 0x09, 0x0A, 0x03}); },
       LoadError::Kind::tokenizerLoadFailed, "the SentencePiece model ends in the middle of a field"},
      {"bos before voice of 1023 values",
       [](ConstantsPack& p) { p.write("bos_before_voice.bin", test::floatBytes(counting(1023))); },
       LoadError::Kind::invalidSize, "bos_before_voice", 1024, 1023},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp rewrites the three base files, so each case starts from a valid pack whatever the
    // previous case removed or damaged.
    SetUp();
    // SetUp never writes this optional file, so it is removed here in case an earlier case wrote
    // it.
    fs::remove(pack() / "constants_bin" / "bos_before_voice.bin");
    c.damage(*this);
    const auto error = loadError();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), c.kind);
    EXPECT_EQ(error->what(), c.text);
    if (c.kind == LoadError::Kind::invalidSize) {
      EXPECT_EQ(error->expected(), c.expected);
      EXPECT_EQ(error->actual(), c.actual);
    }
  }
}

TEST_F(ConstantsPack, AFileThatCannotBeReadReachesTheCallerAsTheFileSystemsError) {
  fs::remove(pack() / "constants_bin" / "tokenizer.model");
  // A folder stands where the tokenizer file should be, so the read fails with the standard
  // filesystem error rather than a LoadError.
  fs::create_directories(pack() / "constants_bin" / "tokenizer.model");
  EXPECT_THROW(PocketTtsConstantsLoader::load(pack()), fs::filesystem_error);
}

}  // namespace
}  // namespace tessaro
