/*
 * Covers DiarizerSpeaker, which keeps finalized and tentative segments in two lists. append routes
 * a segment by its isFinalized flag, and counts, frame totals and durations are reported per list
 * and summed. The tests then check the pop calls that choose a list, finalize moving tentative
 * segments across, and snapshots that can rebuild a speaker or roll one back. They also show that
 * segment lists are handed out as copies, while the modify calls edit the stored lists in place.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerSpeaker.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessaro {
namespace {

// Every segment sits in slot 3 with 0.5 s frames, so each frame counts as half a second in the
// durations.
DiarizerSegment segment(int64_t start, int64_t end, bool finalized) {
  return DiarizerSegment(3, start, end, finalized, 0.5f);
}

TEST(DiarizerSpeakerTest, DescriptionCountsAndDurations) {
  DiarizerSpeaker speaker(platform::UUID::random(), 3);
  EXPECT_EQ(speaker.description(), "Speaker 3");
  EXPECT_FALSE(speaker.hasSegments());
  // A speaker with no segments has no last segment.
  EXPECT_FALSE(speaker.lastSegment());
  speaker.append(segment(0, 4, true));
  speaker.append(segment(10, 12, true));
  speaker.append(segment(6, 7, false));
  // Finalized frames are 4 + 2 = 6 and the tentative frames are 1, giving 7 in all. At 0.5 s per
  // frame that is 3.0 s, 0.5 s and 3.5 s.
  EXPECT_EQ(speaker.finalizedSegmentCount(), 2);
  EXPECT_EQ(speaker.tentativeSegmentCount(), 1);
  EXPECT_EQ(speaker.segmentCount(), 3);
  EXPECT_EQ(speaker.numSpeechFrames(), 7);
  EXPECT_EQ(speaker.numFinalizedSpeechFrames(), 6);
  EXPECT_EQ(speaker.numTentativeSpeechFrames(), 1);
  EXPECT_FLOAT_EQ(speaker.speechDuration(), 3.5f);
  EXPECT_FLOAT_EQ(speaker.finalizedSpeechDuration(), 3.0f);
  EXPECT_FLOAT_EQ(speaker.tentativeSpeechDuration(), 0.5f);
  // The tentative segment is preferred even though a finalized one ends later.
  EXPECT_EQ(speaker.lastSegment()->startFrame, 6);
  speaker.rename("Ann");
  EXPECT_EQ(speaker.description(), "Ann");
  // With no name, the description falls back to "Speaker" plus the index.
  speaker.rename(std::nullopt);
  EXPECT_EQ(speaker.description(), "Speaker 3");
  speaker.reassign(1);
  EXPECT_EQ(speaker.index(), 1);
}

TEST(DiarizerSpeakerTest, FinalizeMovesTentativeSegmentsUnchanged) {
  DiarizerSpeaker speaker(platform::UUID::random(), 0);
  speaker.appendFinalized(segment(0, 2, true));
  speaker.appendTentative(segment(3, 5, false));
  speaker.appendTentative(segment(6, 8, false));
  // finalize appends the tentative segments after the finalized ones in their order, and does not
  // set their isFinalized flag.
  speaker.finalize();
  const auto finalized = speaker.finalizedSegments();
  ASSERT_EQ(finalized.size(), 3u);
  EXPECT_EQ(finalized[2].startFrame, 6);
  EXPECT_FALSE(finalized[1].isFinalized);
  EXPECT_EQ(speaker.tentativeSegmentCount(), 0);
  speaker.reset();
  EXPECT_FALSE(speaker.hasSegments());
}

TEST(DiarizerSpeakerTest, PopOperations) {
  DiarizerSpeaker speaker(platform::UUID::random(), 0);
  // Popping from an empty speaker gives nothing rather than throwing.
  EXPECT_FALSE(speaker.popLast());
  speaker.appendFinalized(segment(0, 2, true));
  EXPECT_EQ(speaker.popLast()->startFrame, 0);
  speaker.appendFinalized(segment(0, 2, true));
  speaker.appendTentative(segment(4, 6, false));
  EXPECT_FALSE(speaker.popLastIf([](const DiarizerSegment&) { return false; }));
  EXPECT_EQ(speaker.segmentCount(), 2);
  // The predicate sees the tentative segment (4,6), which lastSegment prefers, and only a true
  // result removes it.
  EXPECT_EQ(speaker.popLastIf([](const DiarizerSegment& s) { return s.startFrame == 4; })->startFrame, 4);
  // An exception thrown by the predicate reaches the caller, and the finalized segment stays in
  // place.
  EXPECT_THROW(speaker.popLastIf([](const DiarizerSegment&) -> bool { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(speaker.finalizedSegmentCount(), 1);
  speaker.appendTentative(segment(9, 10, false));
  // popLast(true) takes from the finalized list even though a tentative segment exists.
  // popLast(false) draws only on the tentative list.
  EXPECT_EQ(speaker.popLast(true)->startFrame, 0);
  EXPECT_FALSE(speaker.popLastFinalized());
  EXPECT_EQ(speaker.popLastTentative()->startFrame, 9);
  EXPECT_FALSE(speaker.popLast(false));
}

TEST(DiarizerSpeakerTest, SnapshotsRollbackAndInPlaceEdits) {
  DiarizerSpeaker speaker(platform::UUID::random(), 2, "Ann");
  speaker.appendFinalized(segment(0, 2, true));
  const auto snapshot = speaker.takeSnapshot();
  speaker.rename("Bea");
  speaker.reassign(0);
  speaker.appendTentative(segment(3, 4, false));
  // With true, rollback keeps the current name "Bea" but restores index 2 and the segments, so the
  // tentative segment added later is gone. With false, the name returns to "Ann" as well.
  speaker.rollback(snapshot, true);
  EXPECT_EQ(speaker.name(), "Bea");
  EXPECT_EQ(speaker.index(), 2);
  EXPECT_EQ(speaker.segmentCount(), 1);
  speaker.rollback(snapshot, false);
  EXPECT_EQ(speaker.name(), "Ann");

  // Building a speaker from a snapshot copies its name, index and segments but gives it a fresh
  // id.
  const DiarizerSpeaker copy(snapshot);
  EXPECT_NE(copy.id(), speaker.id());
  EXPECT_EQ(copy.name(), "Ann");
  EXPECT_EQ(copy.index(), 2);
  EXPECT_EQ(copy.finalizedSegments(), snapshot.finalizedSegments);

  // The modify calls hand the stored list itself to the callback, so edits persist. This is unlike
  // the copies returned by finalizedSegments.
  speaker.modifyFinalizedSegments([](DiarizerSpeaker::SegmentList& list) { list[0].endFrame = 9; });
  EXPECT_EQ(speaker.finalizedSegments()[0].endFrame, 9);
  speaker.modifyTentativeSegments([](DiarizerSpeaker::SegmentList& list) { list.push_back(segment(1, 2, false)); });
  EXPECT_EQ(speaker.tentativeSegmentCount(), 1);
  speaker.clearTentative(false);
  EXPECT_EQ(speaker.tentativeSegmentCount(), 0);
  // Segments handed out are copies.
  auto list = speaker.finalizedSegments();
  list[0].endFrame = 100;
  EXPECT_EQ(speaker.finalizedSegments()[0].endFrame, 9);
}

}  // namespace
}  // namespace tessaro
