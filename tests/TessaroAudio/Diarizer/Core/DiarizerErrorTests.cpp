/*
 * Each DiarizerError factory has a fixed user-facing what() text. processingFailed puts
 * "Processing failed: " in front of its detail, while text() returns the bare detail. Equality
 * depends on the detail as well as the kind.
 */
#include "TessaroAudio/Diarizer/Core/DiarizerError.h"

#include <gtest/gtest.h>

#include <vector>

using tessaro::DiarizerError;

TEST(DiarizerError, DescriptionsAreTheUserFacingTexts) {
  struct Case {
    DiarizerError error;
    const char* description;
  };
  const std::vector<Case> cases{
      {DiarizerError::notInitialized(), "Diarization system not initialized. Call initialize() first."},
      {DiarizerError::modelDownloadFailed(), "Failed to download required models."},
      {DiarizerError::modelCompilationFailed(), "Failed to compile CoreML models."},
      {DiarizerError::embeddingExtractionFailed(), "Failed to extract speaker embedding from audio."},
      {DiarizerError::invalidAudioData(), "Invalid audio data provided."},
      {DiarizerError::memoryAllocationFailed(), "Failed to allocate ANE-aligned memory."},
      {DiarizerError::invalidArrayBounds(), "Array bounds exceeded for zero-copy view."},
      {DiarizerError::processingFailed("Missing segments output from segmentation model"),
       "Processing failed: Missing segments output from segmentation model"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.description);
  EXPECT_EQ(DiarizerError::processingFailed("x").text(), "x");
  EXPECT_FALSE(DiarizerError::processingFailed("x") == DiarizerError::processingFailed("y"));
  EXPECT_TRUE(DiarizerError::invalidArrayBounds() == DiarizerError::invalidArrayBounds());
}
