/*
 * Checks that each StyleTTS2Error factory builds its exact message from its arguments, by pairing
 * every error with the text its what() must return.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(StyleTTS2ErrorTest, EveryCaseReadsItsMessage) {
  // noBucketAvailable takes only the token count, so the max bucket of 256 in its text comes from
  // the error itself, while textTooLong is handed its limit as an argument.
  const std::vector<std::pair<StyleTTS2Error, std::string>> cases = {
      {StyleTTS2Error::modelFileNotFound("bert_fp16.mlmodelc"), "StyleTTS2 model file not found: bert_fp16.mlmodelc"},
      {StyleTTS2Error::corruptedModel("bert_fp16.mlmodelc", "bad archive"),
       "StyleTTS2 model appears corrupted: bert_fp16.mlmodelc (bad archive)"},
      {StyleTTS2Error::downloadFailed("timed out"), "StyleTTS2 download failed: timed out"},
      {StyleTTS2Error::unsupportedReferenceAudio("mono only"), "StyleTTS2 reference audio could not be loaded: mono only"},
      {StyleTTS2Error::textTooLong(300, 256), "Text produced 300 tokens; StyleTTS2 max bucket holds 256."},
      {StyleTTS2Error::noBucketAvailable(100), "No StyleTTS2 token-axis bucket fits 100 tokens (max bucket = 256)."},
      {StyleTTS2Error::phonemizationFailed("empty"), "StyleTTS2 phonemization failed: empty"},
      {StyleTTS2Error::inferenceFailed("bert", "oom"), "StyleTTS2 bert inference failed: oom"},
      {StyleTTS2Error::invalidTensorShape("decoder", "[1, 64]", "[1, 32]"),
       "StyleTTS2 decoder tensor shape mismatch: expected [1, 64], got [1, 32]"},
      {StyleTTS2Error::notInitialized(), "StyleTTS2 manager has not been initialized. Call initialize() first."},
  };
  // what() gives a C string and message is a std::string, so EXPECT_EQ compares the text, not
  // pointers.
  for (const auto& [error, message] : cases) EXPECT_EQ(error.what(), message);
  // A message alone does not prove the kind, so the kind set by one factory is checked on its own.
  EXPECT_EQ(StyleTTS2Error::noBucketAvailable(1).kind(), StyleTTS2Error::Kind::noBucketAvailable);
}

}  // namespace
}  // namespace tessaro
