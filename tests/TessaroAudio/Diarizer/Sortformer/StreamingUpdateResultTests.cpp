// Frame counts of a streaming update.

#include "TessaroAudio/Diarizer/Sortformer/StreamingUpdateResult.h"

#include <gtest/gtest.h>

using namespace tessaro;

TEST(StreamingUpdateResultTest, FrameCountsDivideBySpeakers) {
  const StreamingUpdateResult result(std::vector<float>(12, 0.5f), std::vector<float>(10, 0.1f), 4);
  EXPECT_EQ(result.confirmedFrameCount(), 3);
  // A trailing partial frame is not counted.
  EXPECT_EQ(result.tentativeFrameCount(), 2);
  EXPECT_EQ(result.numSpeakers(), 4);
  EXPECT_EQ(result.confirmed().size(), 12u);
  EXPECT_EQ(StreamingUpdateResult({}, {}, 4).confirmedFrameCount(), 0);
}
