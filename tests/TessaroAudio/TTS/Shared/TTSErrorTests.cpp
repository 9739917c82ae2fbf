/*
 * Checks that each TTSError factory builds the expected what() text and that kind and detail read
 * back what was given.
 */
#include "TessaroAudio/TTS/Shared/TTSError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(TTSErrorTest, EachCaseReadsItsMessageAndKeepsBlanksAroundAnEmptyDetail) {
  EXPECT_STREQ(TTSError::downloadFailed("timeout").what(), "Download failed: timeout");
  EXPECT_STREQ(TTSError::corruptedModel("x.mlmodelc").what(), "Model x.mlmodelc is corrupted");
  EXPECT_STREQ(TTSError::modelNotFound("G2P").what(), "Model G2P not found");
  EXPECT_STREQ(TTSError::processingFailed("no words").what(), "Processing failed: no words");
  // An empty detail leaves both spaces around it, giving two spaces in a row.
  EXPECT_STREQ(TTSError::corruptedModel("").what(), "Model  is corrupted");
  EXPECT_EQ(TTSError::modelNotFound("G2P").kind(), TTSError::Kind::modelNotFound);
  EXPECT_EQ(TTSError::modelNotFound("G2P").detail(), "G2P");
}

}  // namespace
}  // namespace tessaro
