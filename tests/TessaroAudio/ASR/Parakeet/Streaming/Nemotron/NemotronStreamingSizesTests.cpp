// The size checks both Nemotron streaming configs share: the encoder size is
// checked only when a model gives one, and a file with several faults is
// always refused for the first one in the fixed order.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronStreamingSizes.h"

#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tessaro;
using tolvane::test::errorText;

namespace {

const std::vector<std::int64_t> channelCache{1, 24, 70, 1024};
const std::vector<std::int64_t> timeCache{1, 24, 1024, 8};

NemotronStreamingSizes sizes(std::optional<std::int64_t> encoderDim) {
  return {.melFeatures = 128,
          .chunkMelFrames = 112,
          .preEncodeCache = 9,
          .totalMelFrames = 121,
          .encoderDim = encoderDim,
          .decoderHidden = 640,
          .decoderLayers = 2,
          .cacheChannelShape = channelCache,
          .cacheTimeShape = timeCache};
}

std::string refusal(const NemotronStreamingSizes& checked) {
  return errorText([&] { checked.validate(); });
}

const std::string prefix = "ASR processing failed: Invalid metadata.json value for ";

}  // namespace

TEST(NemotronStreamingSizesTest, TheEncoderSizeIsCheckedOnlyWhenGiven) {
  EXPECT_NO_THROW(sizes(std::nullopt).validate());
  EXPECT_NO_THROW(sizes(1024).validate());
  struct Row {
    std::int64_t encoderDim;
    const char* message;
  };
  const Row rows[] = {
      {0, "encoder_dim: 0 is below 1"},
      {16777217, "encoder_dim: the encoder step has 16777217 elements, more than the 16777216 an array may hold"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.encoderDim);
    EXPECT_EQ(refusal(sizes(row.encoderDim)), prefix + row.message);
  }
}

TEST(NemotronStreamingSizesTest, SeveralFaultsAreRefusedForTheFirstInOrder) {
  // Each row adds one fault that comes earlier in the order than the last.
  auto checked = sizes(16777217);
  EXPECT_EQ(refusal(checked), prefix + "encoder_dim: the encoder step has 16777217 elements, more than the 16777216 "
                                       "an array may hold");
  checked.melFeatures = 300;
  EXPECT_EQ(refusal(checked), prefix + "mel_features: 300 is more than the 257 frequency bins of the mel front end");
  checked.decoderLayers = 0;
  EXPECT_EQ(refusal(checked), prefix + "decoder_layers: 0 is below 1");
  checked.encoderDim = 0;
  EXPECT_EQ(refusal(checked), prefix + "encoder_dim: 0 is below 1");
  checked.preEncodeCache = -1;
  EXPECT_EQ(refusal(checked), prefix + "pre_encode_cache: -1 is negative");
  checked.chunkMelFrames = 0;
  EXPECT_EQ(refusal(checked), prefix + "chunk_mel_frames: 0 is below 1");
}
