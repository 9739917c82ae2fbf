// The LS-EEND metadata: snake_case decoding, encoding, derived values and
// the metadata a model cannot be built from.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDMetadata.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "tests/TessaroAudio/Diarizer/LS-EEND/ScriptedLSEEND.h"

#include <gtest/gtest.h>

using namespace tessaro;

// snakeCaseJson spells the keys as the model config does, and decode must map them back onto the
// same fields. The encoded keys are then compared as an ordered list, so encode must keep exactly
// this field order, not an alphabetical one.
TEST(LSEENDMetadataTest, DecodesSnakeCaseAndEncodesFieldNames) {
  const LSEENDMetadata m = test::smallMetadata();
  EXPECT_EQ(LSEENDMetadata::decode(test::snakeCaseJson(m)), m);
  const auto encoded = m.encode();
  std::vector<std::string> keys;
  for (const auto& [key, value] : encoded.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"chunkSize", "frameDurationSeconds", "maxSpeakers", "sampleRate",
                                            "maxNspks", "hopLength", "winLength", "nMels", "contextSize",
                                            "subsampling", "convDelay", "nUnits", "nHeads", "encNLayers",
                                            "decNLayers", "convKernelSize"}));
  // Keys without underscores match as they stand, so the encoding reads back.
  EXPECT_EQ(LSEENDMetadata::decode(encoded.dump()), m);
  // 105 mel frames of 16 bins make the 1680 floats that loadInputs demands in the model tests;
  // headDim is nUnits 8 over nHeads 2.
  EXPECT_EQ(m.melFrames(), 105);
  EXPECT_EQ(m.headDim(), 4);
}

// A missing key surfaces as out_of_range, and a value of the wrong JSON type (a fraction, a string
// or null where a number is wanted) as type_error. A non-object document is also a type_error, and
// truncated text a parse_error.
TEST(LSEENDMetadataTest, MissingOrMistypedKeysFailDecoding) {
  auto json = nlohmann::json::parse(test::snakeCaseJson(test::smallMetadata()));
  for (const auto& key : {"chunk_size", "frame_duration_seconds", "conv_kernel_size", "max_nspks"}) {
    auto missing = json;
    missing.erase(key);
    EXPECT_THROW(LSEENDMetadata::decode(missing.dump()), nlohmann::json::out_of_range) << key;
  }
  const std::pair<const char*, nlohmann::json> mistyped[] = {
      {"chunk_size", 10.5}, {"n_mels", "16"}, {"frame_duration_seconds", "0.1"}, {"conv_delay", nullptr}};
  for (const auto& [key, value] : mistyped) {
    auto wrong = json;
    wrong[key] = value;
    EXPECT_THROW(LSEENDMetadata::decode(wrong.dump()), nlohmann::json::type_error) << key;
  }
  EXPECT_THROW(LSEENDMetadata::decode("[1, 2]"), nlohmann::json::type_error);
  EXPECT_THROW(LSEENDMetadata::decode("{"), nlohmann::json::parse_error);
}

// nFFT is the smallest power of two not below winLength: 400 and 512 both give 512, 513 jumps to
// 1024, and a window of 1 gives 1.
TEST(LSEENDMetadataTest, FftSizeIsThePowerOfTwoCoveringTheWindow) {
  const std::pair<int64_t, int64_t> cases[] = {{400, 512}, {512, 512}, {1, 1}, {200, 256}, {513, 1024}};
  for (const auto& [window, fft] : cases) {
    LSEENDMetadata m = test::smallMetadata();
    m.winLength = window;
    EXPECT_EQ(m.nFFT(), fft) << window;
  }
}

// Each edit starts from valid metadata and breaks one thing. validate must then throw
// initializationFailed with the field name in its message, and a case that passes validation is
// reported through ADD_FAILURE.
TEST(LSEENDMetadataTest, MetadataThatCannotDescribeAModelIsRefusedByName) {
  using Edit = void (*)(LSEENDMetadata&);
  const std::pair<Edit, const char*> cases[] = {
      {[](auto& m) { m.nHeads = 0; }, "nHeads"},
      {[](auto& m) { m.chunkSize = 0; }, "chunkSize"},
      {[](auto& m) { m.nMels = -1; }, "nMels"},
      {[](auto& m) { m.convDelay = -1; }, "convDelay"},
      {[](auto& m) { m.frameDurationSeconds = 0; }, "frameDurationSeconds"},
      {[](auto& m) { m.nUnits = 1; }, "nUnits"},
      {[](auto& m) { m.decNLayers = int64_t{1} << 40; m.maxNspks = int64_t{1} << 30; }, "decNLayers"},
      // Beyond the int sizes of the mel front end: the FFT could no longer cover such a window.
      {[](auto& m) { m.winLength = INT64_MAX; }, "winLength"},
      {[](auto& m) { m.hopLength = int64_t{1} << 40; }, "hopLength"},
      {[](auto& m) { m.sampleRate = int64_t{1} << 31; }, "sampleRate"},
      {[](auto& m) { m.nMels = int64_t{1} << 31; }, "nMels"},
      // Chunks that fit, but a drain's samples would not.
      {[](auto& m) {
         // Subsampling and nMels at 1 keep a chunk's own sizes small, so the value validate has to
         // name is contextSize.
         m.subsampling = 1;
         m.nMels = 1;
         m.hopLength = int64_t{1} << 30;
         m.contextSize = int64_t{1} << 40;
       },
       "contextSize"},
  };
  for (const auto& [edit, field] : cases) {
    LSEENDMetadata m = test::smallMetadata();
    edit(m);
    try {
      m.validate();
      ADD_FAILURE() << field;
    } catch (const LSEENDError& error) {
      EXPECT_EQ(error.kind(), LSEENDError::Kind::initializationFailed);
      EXPECT_NE(std::string(error.what()).find(field), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(test::smallMetadata().validate());
  // A convDelay of 0 passes while -1 fails, so zero is the smallest delay validate allows.
  LSEENDMetadata noDelay = test::smallMetadata();
  noDelay.convDelay = 0;
  EXPECT_NO_THROW(noDelay.validate());
}
