/*
 * Checks that each InflectError factory builds its exact user-facing message from its arguments,
 * and that notInitialized reports its own kind.
 */
#include "TessaroAudio/TTS/Dizezed/InflectError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Messages are compared exactly, so any wording change in a factory must be mirrored here.
// durationOverflow puts both the predicted frame count and the largest bucket into the text.
TEST(InflectErrorTest, EveryCaseReadsItsMessage) {
  const std::vector<std::pair<InflectError, std::string>> cases = {
      {InflectError::downloadFailed("offline"), "Dizezed model download failed: offline"},
      {InflectError::modelFileNotFound("synthesizer_f640.mlmodelc"),
       "Dizezed model file not found: synthesizer_f640.mlmodelc"},
      {InflectError::corruptedModel("encoder.mlmodelc", "bad manifest"),
       "Dizezed model encoder.mlmodelc failed to load: bad manifest"},
      {InflectError::phonemizationFailed("empty"), "Dizezed phonemization failed: empty"},
      {InflectError::inputProcessingFailed("no ids"), "Dizezed input processing failed: no ids"},
      {InflectError::durationOverflow(2049, 2048),
       "Predicted duration 2049 frames exceeds the largest bucket (2048); shorten the input chunk."},
      {InflectError::predictionFailed("boom"), "Dizezed CoreML prediction failed: boom"},
      {InflectError::notInitialized(), "Dizezed backend is not initialized; call initialize() first."},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.what(), message);
  EXPECT_EQ(InflectError::notInitialized().kind(), InflectError::Kind::notInitialized);
}

}  // namespace
}  // namespace tessaro
