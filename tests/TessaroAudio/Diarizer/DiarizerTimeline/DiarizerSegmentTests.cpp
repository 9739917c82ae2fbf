/*
 * Checks DiarizerSegment on its own: frame bounds converted to seconds, default labels and
 * per-instance ids, overlap that counts touching ends, merging by absorb and the extend calls, and
 * the ordering and equality used for sorting. The helper builds finalized segments with 0.08 s
 * frames, so each expected time is the frame number times 0.08.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSegment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace tessaro {
namespace {

// The slot defaults to 0 and the activity to 0, so calls that pass only bounds compare segments by
// frames alone.
DiarizerSegment segment(int64_t start, int64_t end, int64_t slot = 0, float activity = 0) {
  return DiarizerSegment(slot, start, end, true, 0.08f, activity);
}

TEST(DiarizerSegmentTest, DerivedTimesAndLabel) {
  // Frames 10 to 25 at 0.08 s give 0.8 s and 2.0 s, so the duration is 1.2 s and the length is 25
  // − 10 = 15 frames.
  const DiarizerSegment s(3, 10, 25, false, 0.08f, 0.7f);
  EXPECT_FLOAT_EQ(s.startTime(), 0.8f);
  EXPECT_FLOAT_EQ(s.endTime(), 2.0f);
  EXPECT_FLOAT_EQ(s.duration(), 1.2f);
  EXPECT_EQ(s.length(), 15);
  EXPECT_EQ(segment(0, 1).speakerLabel(), "Speaker 0");
  // Two segments with identical arguments still get different ids.
  EXPECT_NE(segment(0, 1).id(), segment(0, 1).id());

  // 0.12 / 0.08 = 1.5 gives frame 2 and 0.2 / 0.08 = 2.5 gives frame 3, so halves round upward
  // here; a zero frame duration is refused.
  const auto timed = DiarizerSegment::fromTimes(1, 0.12f, 0.2f, true, 0.08f);
  EXPECT_EQ(timed.startFrame, 2);
  EXPECT_EQ(timed.endFrame, 3);
  EXPECT_THROW(DiarizerSegment::fromTimes(1, 0.1f, 0.2f, true, 0.0f), std::invalid_argument);
}

TEST(DiarizerSegmentTest, OverlapIsInclusive) {
  // Segments that share only frame 20 still overlap. A one-frame gap, 20 against 21, does not.
  EXPECT_TRUE(segment(10, 20).overlaps(segment(20, 30)));
  EXPECT_TRUE(segment(20, 30).overlaps(segment(10, 20)));
  EXPECT_FALSE(segment(10, 20).overlaps(segment(21, 30)));
  EXPECT_TRUE(segment(0, 100).overlaps(segment(40, 50)));
}

TEST(DiarizerSegmentTest, AbsorbWeightsActivityByLength) {
  DiarizerSegment big = segment(0, 30, 2, 0.5f);
  const auto id = big.id();
  // Activity is weighted by length: (30 × 0.5 + 10 × 0.9) / 40 = 0.6. The bounds become the union
  // 0 to 45 even across the 30 to 35 gap, and the absorbing segment keeps its own slot 2 and its
  // id.
  big.absorb(segment(35, 45, 0, 0.9f));
  EXPECT_FLOAT_EQ(big.activity, 0.6f);
  EXPECT_EQ(big.startFrame, 0);
  EXPECT_EQ(big.endFrame, 45);
  EXPECT_EQ(big.speakerIndex, 2);
  EXPECT_EQ(big.id(), id);

  // Both lengths are zero, so there is no weight and the activity becomes 0. The bounds still
  // widen to 3 to 5.
  DiarizerSegment empty = segment(5, 5, 0, 0.9f);
  empty.absorb(segment(3, 3, 0, 0.4f));
  EXPECT_EQ(empty.activity, 0.0f);
  EXPECT_EQ(empty.startFrame, 3);
  EXPECT_EQ(empty.endFrame, 5);

  DiarizerSegment grown = segment(10, 20);
  // The extend calls only widen. 15 and 12 fall inside 10 to 20 and change nothing; 25 and 4 move
  // the ends.
  grown.extendEnd(15);
  grown.extendEnd(25);
  grown.extendStart(12);
  grown.extendStart(4);
  EXPECT_EQ(grown.startFrame, 4);
  EXPECT_EQ(grown.endFrame, 25);
}

TEST(DiarizerSegmentTest, OrderAndEqualityUseBoundsAndSlotOnly) {
  // Sorting goes by start, then end, then slot: (2,30), (5,7), (5,9) slot 0, (5,9) slot 1.
  std::vector<DiarizerSegment> list = {segment(5, 9, 1), segment(5, 9, 0), segment(5, 7, 3), segment(2, 30, 2)};
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list[0].startFrame, 2);
  EXPECT_EQ(list[1].endFrame, 7);
  EXPECT_EQ(list[2].speakerIndex, 0);
  EXPECT_EQ(list[3].speakerIndex, 1);
  // Equality ignores the finalized flag, the frame duration and the activity.
  EXPECT_EQ(segment(1, 2, 0, 0.1f), DiarizerSegment(0, 1, 2, false, 0.5f, 0.9f));
  EXPECT_NE(segment(1, 2, 0), segment(1, 2, 1));
  EXPECT_LT(segment(1, 2, 0), segment(1, 2, 1));
}

}  // namespace
}  // namespace tessaro
