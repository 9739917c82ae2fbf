/*
 * Tests the safetensors header parser of PocketTtsConstantsLoader. Each case builds a container
 * with the test writer and passes it to parseSafetensors under the voice name "alba". For a good
 * file it checks each tensor's dtype, shape, absolute byte offset and byte count. For a damaged
 * file it checks the LoadError kind, the start of its message, and the expected and actual counts.
 * parseError turns a thrown LoadError into a value, so the damaged cases can all run through one
 * loop.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace tessaro {
namespace {

using LoadError = PocketTtsConstantsLoader::LoadError;

// Gives back the LoadError that parseSafetensors throws, or nullopt when the bytes parse. Any
// other exception type passes through and fails the test.
std::optional<LoadError> parseError(const std::vector<uint8_t>& bytes) {
  try {
    // "alba" becomes the prefix of every error message, which is why each expected text begins
    // with "alba.safetensors:".
    PocketTtsConstantsLoader::parseSafetensors(bytes, "alba");
  } catch (const LoadError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(PocketTtsSafetensorsTest, RecordsEachTensorsPlaceInTheFileAndSkipsMetadataAndNonObjects) {
  // The header mixes in a __metadata__ object, a non-object entry "note", a dimension written as
  // 3.0, a zero-size tensor and an unknown dtype "X9". The size check below shows that only the
  // three object entries other than metadata are recorded.
  const std::string header =
      R"({"__metadata__":{"format":"pt"},"note":5,"a":{"dtype":"F32","shape":[2,3.0],"data_offsets":[0,8]},)"
      R"("empty":{"dtype":"I64","shape":[],"data_offsets":[0,0]},"b":{"dtype":"X9","shape":[1],"data_offsets":[8,12]}})";
  // Twelve data bytes exactly cover "b", whose span ends at 12, so no tensor runs past the file.
  const auto bytes = test::safetensorsWithHeader(header, std::vector<uint8_t>(12, 0));
  const auto tensors = PocketTtsConstantsLoader::parseSafetensors(bytes, "alba");
  ASSERT_EQ(tensors.size(), 3u);
  // Recorded offsets count from the start of the file, not from the data area. The 8-byte length
  // prefix plus the header text comes first, so data_offsets 0 maps to 8 + header.size().
  const int64_t dataStart = 8 + int64_t(header.size());
  EXPECT_EQ(tensors.at("a").dtype, "F32");
  // The dimension written as 3.0 is accepted and read as the integer 3.
  EXPECT_EQ(tensors.at("a").shape, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(tensors.at("a").byteOffset, dataStart);
  EXPECT_EQ(tensors.at("a").byteCount, 8);
  // A zero-length tensor at [0,0] still gets the data-area start as its offset, with a count of 0.
  EXPECT_EQ(tensors.at("empty").byteOffset, dataStart);
  EXPECT_EQ(tensors.at("empty").byteCount, 0);
  // An unknown dtype is kept as text rather than refused.
  EXPECT_EQ(tensors.at("b").dtype, "X9");
  // data_offsets [8,12] becomes dataStart + 8 with a count of 4.
  EXPECT_EQ(tensors.at("b").byteOffset, dataStart + 8);
  EXPECT_EQ(tensors.at("b").byteCount, 4);
}

TEST(PocketTtsSafetensorsTest, RefusesEachDamagedContainerWithItsMessageAndCounts) {
  // Builds a header holding the single entry `key`, followed by 16 zero data bytes. The file is
  // therefore 8 + header length + 16 bytes, and an end offset of 17 runs one byte past the data.
  const auto entry = [](const std::string& key, const std::string& body) {
    return test::safetensorsWithHeader("{\"" + key + "\":" + body + "}", std::vector<uint8_t>(16, 0));
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    LoadError::Kind kind;
    std::string text;
    // An expected or actual value of 0 means the loop does not check that count.
    int64_t expected = 0;
    int64_t actual = 0;
  };
  // max is the expected value when a declared header length does not fit a signed 64-bit integer,
  // and the actual value in the end-offset overflow case.
  const int64_t max = std::numeric_limits<int64_t>::max();
  // The 42 spaces after the 8-byte prefix make a 50-byte file, but the declared header length is
  // 100. That gives "header overflow" with expected 50 and actual 100.
  const auto headerOf50 = test::safetensorsWithHeader(std::string(42, ' '), {}, 100);
  // The shared dtype and shape part of the offset cases, so each of them differs only in
  // data_offsets.
  const std::string t = R"("dtype":"F32","shape":[4])";
  // In "length 2^63" the declared length does not fit int64, so expected is max and actual is the
  // file size, 8 + 2 = 10. In "negative span" the offsets [10,4] report begin 10 as expected and
  // end 4 as actual.
  const std::vector<Case> cases = {
      {"7 bytes", std::vector<uint8_t>(7, 0), LoadError::Kind::invalidSize, "alba.safetensors: too small", 8, 7},
      {"length 2^63", test::safetensorsWithHeader("{}", {}, uint64_t(1) << 63), LoadError::Kind::invalidSize,
       "alba.safetensors: header length 9223372036854775808 exceeds Int.max", max, 10},
      {"length 100 in 50 bytes", headerOf50, LoadError::Kind::invalidSize, "alba.safetensors: header overflow", 50, 100},
      {"not JSON", test::safetensorsWithHeader("{\"a\":"), LoadError::Kind::malformed,
       "alba.safetensors: header JSON parse failed: "},
      {"not an object", test::safetensorsWithHeader("[1,2]"), LoadError::Kind::malformed,
       "alba.safetensors: header is not a JSON object"},
      {"three offsets", entry("w", "{" + t + R"(,"data_offsets":[0,4,8]})"), LoadError::Kind::malformed,
       "alba.safetensors: malformed entry 'w'"},
      {"no dtype", entry("w", R"({"shape":[4],"data_offsets":[0,4]})"), LoadError::Kind::malformed,
       "alba.safetensors: malformed entry 'w'"},
      {"shape not an array", entry("w", R"({"dtype":"F32","shape":4,"data_offsets":[0,4]})"),
       LoadError::Kind::malformed, "alba.safetensors: malformed entry 'w'"},
      {"shape of texts", entry("w", R"({"dtype":"F32","shape":["4"],"data_offsets":[0,4]})"),
       LoadError::Kind::malformed, "alba.safetensors: bad shape for 'w'"},
      {"offset text", entry("w", "{" + t + R"(,"data_offsets":["0",4]})"), LoadError::Kind::malformed,
       "alba.safetensors: bad offsets for 'w'"},
      {"offset past int64", entry("w", "{" + t + R"(,"data_offsets":[0,18446744073709551615]})"),
       LoadError::Kind::malformed, "alba.safetensors: bad offsets for 'w'"},
      {"negative span", entry("w", "{" + t + R"(,"data_offsets":[10,4]})"), LoadError::Kind::invalidSize,
       "alba.safetensors: negative span for 'w'", 10, 4},
      {"past the end", entry("w", "{" + t + R"(,"data_offsets":[0,17]})"), LoadError::Kind::invalidSize,
       "alba.safetensors: tensor 'w' overflows file", 0, 0},
      // A negative begin would reach back into the header.
      {"negative begin", entry("w", "{" + t + R"(,"data_offsets":[-8,4]})"), LoadError::Kind::invalidSize,
       "alba.safetensors: negative offset for 'w'", 0, -8},
      // 8 + N + end overflows a signed 64-bit integer.
      {"end near int64 max", entry("w", "{" + t + R"(,"data_offsets":[0,9223372036854775800]})"),
       LoadError::Kind::invalidSize, "alba.safetensors: tensor 'w' overflows file", 0, max},
  };
  // SCOPED_TRACE tags any failure with the case name, since all cases share these assertions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = parseError(c.bytes);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), c.kind);
    // Messages are matched by prefix, because the JSON parse failure appends the parser's own
    // detail after the colon.
    EXPECT_TRUE(std::string(error->what()).starts_with(c.text)) << error->what();
    // Counts belong only to invalidSize errors, and a zero in the table skips the check.
    if (c.kind == LoadError::Kind::invalidSize && c.expected != 0) {
      EXPECT_EQ(error->expected(), c.expected);
    }
    if (c.kind == LoadError::Kind::invalidSize && c.actual != 0) {
      EXPECT_EQ(error->actual(), c.actual);
    }
    // In "past the end" the counts depend on the header length, so they are derived here. Expected
    // is the file size and actual is one past it, because end 17 overshoots 16 data bytes by one.
    if (std::string(c.name) == "past the end") {
      EXPECT_EQ(error->expected(), int64_t(c.bytes.size()));
      EXPECT_EQ(error->actual(), int64_t(c.bytes.size()) + 1);
    }
  }
}

}  // namespace
}  // namespace tessaro
