/*
 * Checks that PocketTTSError builds each message by joining fixed text and the argument, reports
 * its kind, and stays a separate type from the shared TTSError despite equal text.
 */
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "TessaroAudio/TTS/Shared/TTSError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(PocketTTSErrorTest, EachCaseReadsItsMessageByPlainConcatenation) {
  // An empty argument leaves the separator's trailing space.
  EXPECT_STREQ(PocketTTSError::downloadFailed("").what(), "Download failed: ");
  EXPECT_STREQ(PocketTTSError::corruptedModel("mimi_decoder").what(), "Model mimi_decoder is corrupted");
  EXPECT_STREQ(PocketTTSError::modelNotFound("PocketTTS constants not loaded").what(),
               "Model PocketTTS constants not loaded not found");
  EXPECT_STREQ(PocketTTSError::processingFailed("Missing Mimi audio output").what(),
               "Processing failed: Missing Mimi audio output");
  EXPECT_EQ(PocketTTSError::processingFailed("x").kind(), PocketTTSError::Kind::processingFailed);
}

TEST(PocketTTSErrorTest, SameTextAsTheCommonErrorButCatchingOneNeverCatchesTheOther) {
  EXPECT_STREQ(PocketTTSError::corruptedModel("m").what(), TTSError::corruptedModel("m").what());
  bool caughtAsCommon = false;
  bool caughtAsOwn = false;
  // The inner handler for TTSError must let the error pass, so only the outer handler sees it.
  try {
    try {
      throw PocketTTSError::corruptedModel("m");
    } catch (const TTSError&) {
      caughtAsCommon = true;
    }
  } catch (const PocketTTSError&) {
    caughtAsOwn = true;
  }
  EXPECT_FALSE(caughtAsCommon);
  EXPECT_TRUE(caughtAsOwn);
}

}  // namespace
}  // namespace tessaro
