/*
 * Checks that both misalignment factories of DiarizerTimelineError format their exact message with
 * the prediction count and speaker count, and keep kind and counts readable.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(DiarizerTimelineErrorTest, MessagesNameCountAndSpeakers) {
  const auto finalized = DiarizerTimelineError::misalignedFinalizedPredictions(10, 4);
  EXPECT_STREQ(finalized.what(), "The number of finalized predictions (10) isn't a multiple of the speaker count (4).");
  EXPECT_EQ(finalized.kind(), DiarizerTimelineError::Kind::misalignedFinalizedPredictions);
  const auto tentative = DiarizerTimelineError::misalignedTentativePredictions(7, 2);
  EXPECT_EQ(tentative.errorDescription(),
            "The number of tentative predictions (7) isn't a multiple of the speaker count (2).");
  // The counts passed to the factory read back unchanged.
  EXPECT_EQ(tentative.predictionCount(), 7);
  EXPECT_EQ(tentative.speakerCount(), 2);
}

}  // namespace
}  // namespace tessaro
