// The token audio of the streaming test kit survives the recognizers' real
// mel front end: every code written into a frame is read back from the
// frame's middle mel frame, whatever its neighbours hold.

#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace tessaro;
using namespace tessaro::test;

namespace {

TEST(StreamingTokenAudio, CodesAreReadBackFromTheMelOfEveryFrame) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyCode(0, (1 << kCodeBits) - 1);
  for (std::int64_t frameSamples : {640, 1280}) {
    std::vector<int> codes{0, (1 << kCodeBits) - 1, 0, 1, 1 << 14, 0x5555, 0x2AAA};
    while (codes.size() < 150) codes.push_back(anyCode(random));
    const auto samples = renderCodes(codes, frameSamples);
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    const auto features = mel.computeFlat(samples, 0.0f);
    const auto array = platform::ml::MultiArray::fromFloats({1, 128, features.numFrames}, features.mel);
    for (std::size_t f = 0; f < codes.size(); ++f)
      ASSERT_EQ(readCode(array, middleMelFrame(static_cast<std::int64_t>(f), frameSamples)), codes[f])
          << "frame " << f << " of " << frameSamples << " samples";
  }
}

TEST(StreamingTokenAudio, BitsUseDistinctBandsAndSymbolsShiftByFrame) {
  const std::set<int> bands(codeBands().begin(), codeBands().end());
  EXPECT_EQ(bands.size(), static_cast<std::size_t>(kCodeBits));
  for (std::int64_t frame : {0, 1, 62, 63, 1000})
    for (int symbol = 0; symbol <= kEouSymbol; ++symbol) {
      EXPECT_EQ(unshiftSymbol(shiftSymbol(symbol, frame), frame), symbol);
      if (symbol != 0 && frame % kSymbolCount != 0) {
        EXPECT_NE(shiftSymbol(symbol, frame), symbol);
      }
    }
  // Counts before a frame follow the emitted tokens, never the end of utterance.
  const auto codes = streamCodes({{1, 2}, {kEouSymbol, 0}, {3, 0}, {0, 0}});
  EXPECT_EQ(FrameCode::fromCode(codes[0]).countBefore, 0);
  EXPECT_EQ(FrameCode::fromCode(codes[1]).countBefore, 2);
  EXPECT_EQ(FrameCode::fromCode(codes[2]).countBefore, 2);
  EXPECT_EQ(codes[3], 0);
}

}  // namespace
