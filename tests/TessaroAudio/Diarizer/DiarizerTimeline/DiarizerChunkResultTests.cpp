/*
 * Checks probability lookups in a chunk's finalized and tentative arrays. The arrays are
 * frame-major with one slot per speaker, and any out-of-range speaker or frame returns 0.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerChunkResult.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(DiarizerChunkResultTest, LookupsAnswerZeroOutsideTheChunk) {
  // Two slots: finalized frames 0-1, tentative frame 0.
  const DiarizerChunkResult chunk(40, {0.1f, 0.2f, 0.3f, 0.4f}, 2, {0.7f, 0.8f}, 1);
  // The tentative frames start after the chunk's 2 finalized frames: 40 + 2 = 42.
  EXPECT_EQ(chunk.tentativeStartFrame(), 42);
  // The index is frame × slots + speaker: speaker 1 of frame 0 is index 1 (0.2), and speaker 0 of
  // frame 1 is index 2 (0.3).
  EXPECT_EQ(chunk.probability(1, 0, 2), 0.2f);
  EXPECT_EQ(chunk.probability(0, 1, 2), 0.3f);
  EXPECT_EQ(chunk.tentativeProbability(1, 0, 2), 0.8f);
  struct Case {
    int64_t speaker, frame;
  };
  // These cover a frame past the count, a speaker past the slots, negatives, and a frame large
  // enough that frame × slots lies far past the list.
  for (const auto& c : {Case{0, 2}, Case{2, 0}, Case{-1, 0}, Case{0, -1}, Case{0, 1000000000000}}) {
    EXPECT_EQ(chunk.probability(c.speaker, c.frame, 2), 0.0f) << c.speaker << " " << c.frame;
  }
  EXPECT_EQ(chunk.tentativeProbability(0, 1, 2), 0.0f);
  // Counts larger than the lists find nothing past their end.
  const DiarizerChunkResult inconsistent(0, {0.5f}, 5, {}, 3);
  // A frame index within the stated count but past the stored values still returns 0.
  EXPECT_EQ(inconsistent.probability(0, 0, 1), 0.5f);
  EXPECT_EQ(inconsistent.probability(0, 3, 1), 0.0f);
  EXPECT_EQ(inconsistent.tentativeProbability(0, 0, 1), 0.0f);
}

}  // namespace
}  // namespace tessaro
