// The decoder of the v2 and tdtCtc110m sets: the V3 loop with blank 1024 and
// no language filtering.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV2.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedTdtModels.h"

#include <gtest/gtest.h>

namespace tdt_decoder_v2_tests {

using namespace tessaro;

constexpr int64_t kHidden = 8;

// Passing blankId 8192 still yields 1024, while every other setting checked below (sample rate,
// hidden size, concurrency, mel context override, seam gap) comes through unchanged; a config that
// already holds 1024 also keeps 1024.
TEST(TdtDecoderV2Tests, BlankBecomes1024AndEverythingElseStays) {
  TdtConfig tdt;
  tdt.blankId = 8192;
  tdt.maxSymbolsPerStep = 3;
  // The values 22050, 512, 2, true and 2.5 are the ones read back below; the remaining arguments
  // are not checked here.
  const ASRConfig config(22050, tdt, 512, 2, false, 1000, true, true, false, 2.5);
  const TdtDecoderV2 decoder(config);
  EXPECT_EQ(decoder.config().tdtConfig().blankId, 1024);
  EXPECT_EQ(decoder.config().tdtConfig().maxSymbolsPerStep, 3);
  EXPECT_EQ(decoder.config().sampleRate(), 22050);
  EXPECT_EQ(decoder.config().encoderHiddenSize(), 512);
  EXPECT_EQ(decoder.config().parallelChunkConcurrency(), 2);
  EXPECT_EQ(decoder.config().melChunkContextOverride(), true);
  EXPECT_DOUBLE_EQ(decoder.config().seamGapRepairMinGapSeconds(), 2.5);

  tdt.blankId = 1024;
  EXPECT_EQ(TdtDecoderV2(ASRConfig(16000, tdt)).config().tdtConfig().blankId, 1024);
}

// The script's top-k offers the Cyrillic 105, and the window asks for Russian with a vocabulary,
// yet token 5 is kept, so no language filter runs; the config's blank 8192 is replaced by 1024,
// which is the blank the script uses.
TEST(TdtDecoderV2Tests, DecodesWithItsBlankAndWithoutTheLanguageFilter) {
  auto script = std::make_shared<test::TdtScript>();
  script->blankId = 1024;
  script->withTopK = true;
  // Token 5 is Latin; its Cyrillic alternative 105 is what a language filter would pick.
  script->at(1, {5, 1, 0.9f, {5, 105}, {2.0f, 1.0f}});
  auto models = test::makeScriptedTdtModels("tdt-v2-language", script);
  const TokenVocabulary vocabulary{{5, "\u2581a"}, {105, "\u2581\u0430"}};

  TdtDecodeWindow window(test::frameNumberedEncoderOutput(6, kHidden), 6, 6);
  window.isLastChunk = true;
  window.language = Language::russian;
  window.vocabulary = &vocabulary;
  TdtDecoderState state(2);
  TdtConfig tdt;
  tdt.blankId = 8192;
  const auto hypothesis =
      TdtDecoderV2(ASRConfig(16000, tdt, kHidden)).decodeWithTimings(window, *models.decoder, *models.joint, state);
  // Token 5 is scripted at frame 1 with duration 1, and the window has no global offset, so its
  // timestamp is 1.
  EXPECT_EQ(hypothesis.ySequence, (std::vector<int64_t>{5}));
  EXPECT_EQ(hypothesis.timestamps, (std::vector<int64_t>{1}));
}

}  // namespace tdt_decoder_v2_tests
