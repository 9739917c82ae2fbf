// The Sortformer errors' descriptions.

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"

#include <gtest/gtest.h>

using namespace tessaro;

// Each factory pairs its kind with a description made of a fixed prefix, a colon and the message.
// notInitialized and invalidAudioData take no message and have a fixed text.
TEST(SortformerErrorTest, Descriptions) {
  // The expected kind and full text for each factory, all built with the message "abc".
  const struct {
    SortformerError error;
    SortformerError::Kind kind;
    const char* text;
  } cases[] = {
      {SortformerError::modelLoadFailed("abc"), SortformerError::Kind::modelLoadFailed,
       "Failed to load Sortformer model: abc"},
      {SortformerError::preprocessorFailed("abc"), SortformerError::Kind::preprocessorFailed,
       "Preprocessor failed: abc"},
      {SortformerError::inferenceFailed("abc"), SortformerError::Kind::inferenceFailed, "Inference failed: abc"},
      {SortformerError::invalidState("abc"), SortformerError::Kind::invalidState, "Invalid state: abc"},
      {SortformerError::configurationError("abc"), SortformerError::Kind::configurationError,
       "Configuration error: abc"},
      {SortformerError::insufficientChunkLength("abc"), SortformerError::Kind::insufficientChunkLength,
       "Insufficient chunk length: abc"},
      {SortformerError::insufficientPredsLength("abc"), SortformerError::Kind::insufficientPredsLength,
       "Insufficient preds length: abc"},
      {SortformerError::notInitialized(), SortformerError::Kind::notInitialized,
       "Sortformer diarizer not initialized. Call initialize() first."},
      {SortformerError::invalidAudioData(), SortformerError::Kind::invalidAudioData, "Invalid audio data provided."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.errorDescription(), c.text);
    // what() gives the same text as errorDescription(), so a catch through the standard exception
    // base shows the full description.
    EXPECT_STREQ(c.error.what(), c.text);
  }
  // message() holds only the caller's text without the prefix, and is empty for the factories that
  // take none.
  EXPECT_EQ(SortformerError::invalidState("abc").message(), "abc");
  EXPECT_EQ(SortformerError::notInitialized().message(), "");
}
