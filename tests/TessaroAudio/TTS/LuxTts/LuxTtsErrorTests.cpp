/*
 * Pins the exact text and kind produced by each LuxTtsError factory, and checks that the shape
 * constants in LuxTtsConstants fit together: prompt frames, vocoder buckets, mel size, hop lengths
 * and the log floor.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"

#include "TessaroAudio/TTS/LuxTts/LuxTtsConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

TEST(LuxTtsErrorTest, EveryCaseReadsItsMessage) {
  const std::vector<std::pair<LuxTtsError, std::string>> cases = {
      {LuxTtsError::downloadFailed("offline"), "LuxTTS model download failed: offline"},
      {LuxTtsError::modelFileNotFound("gpu/TextEncoder.mlmodelc"),
       "LuxTTS model file not found: gpu/TextEncoder.mlmodelc"},
      {LuxTtsError::corruptedModel("vocoder/Vocoder282.mlmodelc", "bad manifest"),
       "LuxTTS model vocoder/Vocoder282.mlmodelc failed to load: bad manifest"},
      {LuxTtsError::tokenizerFailed("duplicate token: a"), "LuxTTS tokenizer failure: duplicate token: a"},
      {LuxTtsError::invalidPromptAudio("empty"), "LuxTTS prompt audio invalid: empty"},
      {LuxTtsError::inputTooLong("300 tokens"), "LuxTTS input exceeds the fixed CoreML shape bucket: 300 tokens"},
      {LuxTtsError::degenerateDuration(10, 12),
       "LuxTTS duration estimate is degenerate: features length 10 < token count 12 yields < 1 frame per token, "
       "which would collapse every frame onto the pad slot (prompt too short or too many tokens)"},
      {LuxTtsError::inferenceFailed("TextEncoder", "no token_embeds"),
       "LuxTTS inference failed at TextEncoder: no token_embeds"},
      {LuxTtsError::notInitialized(), "LuxTTS is not initialized. Call initialize() first."},
  };
  // what() is compared as full text, so rewording a message means changing these strings too.
  for (const auto& [error, message] : cases) EXPECT_EQ(error.what(), message);
  EXPECT_EQ(LuxTtsError::notInitialized().kind(), LuxTtsError::Kind::notInitialized);
  EXPECT_EQ(LuxTtsError::degenerateDuration(1, 2).kind(), LuxTtsError::Kind::degenerateDuration);
}

TEST(LuxTtsConstantsTest, ShapesAgreeWithOneAnother) {
  // A full five-second prompt takes 469 frames; the largest vocoder bucket is what remains.
  const int promptFrames = static_cast<int>(LuxTtsConstants::maxPromptSeconds * LuxTtsConstants::melSampleRate) /
                               LuxTtsConstants::hopLength +
                           1;
  // With the 24 kHz rate and 256-sample hop the mel tests use, five seconds is 120000 samples;
  // 120000 / 256 truncates to 468, and one more frame gives 469.
  EXPECT_EQ(promptFrames, 469);
  // The frame limit minus a full prompt must equal the largest bucket, so even the longest prompt
  // leaves room for the longest vocoder input: 1024 − 469 = 555.
  EXPECT_EQ(LuxTtsConstants::maxFrames - promptFrames, LuxTtsConstants::vocoderBuckets.back());
  EXPECT_LT(LuxTtsConstants::vocoderBuckets.front(), LuxTtsConstants::vocoderBuckets.back());
  EXPECT_EQ(LuxTtsConstants::featDim, LuxTtsConstants::nMels);
  // Both hops span the same time: 512 samples at 48 kHz and 256 at 24 kHz, since 512 × 24000 = 256
  // × 48000.
  EXPECT_EQ(LuxTtsConstants::hop48k * LuxTtsConstants::melSampleRate,
            LuxTtsConstants::hopLength * LuxTtsConstants::outputSampleRate);
  // ln(1e-7) is −16.118095, the silence level the mel extractor tests expect.
  EXPECT_NEAR(std::log(LuxTtsConstants::logMelFloor), -16.118095f, 1e-5f);
}

}  // namespace
}  // namespace tessaro
