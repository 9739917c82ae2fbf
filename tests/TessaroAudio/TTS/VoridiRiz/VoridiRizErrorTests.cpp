/*
 * Tests that each VoridiRizError factory builds the expected message and kind, and that a
 * prediction failure keeps the exception that caused it. Each row of the table pairs a factory
 * call with its kind and its full message.
 */
#include <gtest/gtest.h>

#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"

namespace tessaro {
namespace {

TEST(VoridiRizErrorTest, EveryCaseReadsItsMessage) {
  // Its what() text, bad tensor, is appended to the predictionFailed message below.
  const std::exception_ptr underlying = std::make_exception_ptr(std::runtime_error("bad tensor"));
  const struct {
    VoridiRizError error;
    VoridiRizError::Kind kind;
    std::string message;
  } cases[] = {
      {VoridiRizError::modelNotLoaded("Albert"), VoridiRizError::Kind::modelNotLoaded,
       "VoridiRiz model 'Albert' not loaded. Call initialize() first."},
      {VoridiRizError::downloadFailed(""), VoridiRizError::Kind::downloadFailed, "VoridiRiz download failed: "},
      {VoridiRizError::vocabMissing("/tmp/vocab.json"), VoridiRizError::Kind::vocabMissing,
       "VoridiRiz vocab.json not found at /tmp/vocab.json."},
      {VoridiRizError::vocabParseFailed("/tmp/vocab.json", "expected top-level JSON object"),
       VoridiRizError::Kind::vocabParseFailed,
       "VoridiRiz vocab.json at /tmp/vocab.json is malformed: expected top-level JSON object"},
      {VoridiRizError::voicePackMissing("/v/af.bin"), VoridiRizError::Kind::voicePackMissing,
       "VoridiRiz voice pack not found at /v/af.bin."},
      {VoridiRizError::invalidVoicePack("size 3"), VoridiRizError::Kind::invalidVoicePack,
       "VoridiRiz voice pack is invalid: size 3"},
      {VoridiRizError::phonemeSequenceTooLong(600), VoridiRizError::Kind::phonemeSequenceTooLong,
       "VoridiRiz phoneme sequence has 600 characters (max 510)."},
      {VoridiRizError::inputProcessingFailed("(empty input)"), VoridiRizError::Kind::inputProcessingFailed,
       "VoridiRiz input processing failed: (empty input)"},
      {VoridiRizError::acousticFramesExceedCap(12345, 4096), VoridiRizError::Kind::acousticFramesExceedCap,
       "VoridiRiz PostAlbert produced T_a=12345 frames > MAX_FRAMES=4096. Chunk the input."},
      {VoridiRizError::predictionFailed("decoder", underlying), VoridiRizError::Kind::predictionFailed,
       "VoridiRiz stage 'decoder' failed: bad tensor"},
      {VoridiRizError::unexpectedOutputShape("albert", "[1, 512]", "[1, 3]"),
       VoridiRizError::Kind::unexpectedOutputShape,
       "VoridiRiz stage 'albert' returned unexpected shape (expected [1, 512], got [1, 3])."},
      {VoridiRizError::nonFiniteModelOutput("vocoder", "audio"), VoridiRizError::Kind::nonFiniteModelOutput,
       "VoridiRiz stage 'vocoder' returned non-finite values in 'audio'. The model runtime mis-executed the model "
       "on this computer."},
      {VoridiRizError::audioConversionFailed("rate"), VoridiRizError::Kind::audioConversionFailed,
       "VoridiRiz audio conversion failed: rate"},
  };
  // Only the message and kind are compared here; the stored underlying exception is covered by the
  // next test.
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.what(), c.message);
    EXPECT_EQ(c.error.kind(), c.kind);
  }
}

TEST(VoridiRizErrorTest, PredictionFailureKeepsTheUnderlyingError) {
  // The cause is kept as an exception_ptr, so rethrowing it restores the original type,
  // out_of_range.
  const auto error = VoridiRizError::predictionFailed("albert", std::make_exception_ptr(std::out_of_range("x")));
  ASSERT_TRUE(error.underlying());
  EXPECT_THROW(std::rethrow_exception(error.underlying()), std::out_of_range);
  // Errors built without a cause carry a null underlying pointer.
  EXPECT_FALSE(VoridiRizError::downloadFailed("x").underlying());
}

}  // namespace
}  // namespace tessaro
