/*
 * Worked examples for DiarizerTimeline. Frame-major chunks are split into finalized and look-ahead
 * predictions, and each slot is segmented with thresholds, padding, minimum lengths and gap
 * joining. Each chunk returns an update holding closed and open segments, and speakers stored per
 * slot also receive them. Further tests cover storage bounded by frame count, queries by absolute
 * frame, refused input that leaves state untouched, speaker slots, snapshots and rollback,
 * finalize, resets and rebuild. The helpers reduce segments to slot and frame bounds so
 * expectations can be written as lists.
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace tessaro {
namespace {

// Quiet NaN predictions check that they end a run and never start one.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct Bounds {
  int64_t slot, start, end;
  bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "{" << b.slot << ": " << b.start << "-" << b.end << "}";
}

// Keeps only slot and bounds, so comparisons ignore activity and the finalized flag.
std::vector<Bounds> bounds(const std::vector<DiarizerSegment>& segments) {
  std::vector<Bounds> list;
  for (const auto& s : segments) list.push_back({s.speakerIndex, s.startFrame, s.endFrame});
  return list;
}

// Every segment the timeline's speakers hold, finalized ones first, by slot.
std::vector<Bounds> stored(const DiarizerTimeline& timeline, bool finalized) {
  std::vector<Bounds> list;
  for (const auto& [slot, speaker] : timeline.speakers()) {
    const auto segments = finalized ? speaker->finalizedSegments() : speaker->tentativeSegments();
    for (const auto& b : bounds(segments)) list.push_back(b);
  }
  return list;
}

// The test configuration: 0.08 s frames, both thresholds 0.5 and sigmoid activity, with padding
// and minimum lengths in frames defaulting to zero and storage unlimited.
DiarizerTimelineConfig settings(int64_t slots, int64_t onsetPad = 0, int64_t offsetPad = 0, int64_t minOn = 0,
                                int64_t minOff = 0, std::optional<int64_t> maxStored = std::nullopt) {
  return DiarizerTimelineConfig::withFrames(slots, 0.08f, 0.5f, 0.5f, onsetPad, offsetPad, minOn, minOff,
                                            DiarizerActivityType::sigmoids, maxStored);
}

TEST(DiarizerTimelineTest, OneChunkClosesFinishedRunsAndPreviewsTheOpenOne) {
  DiarizerTimeline timeline(settings(1));
  // Frame 1 (0.6) starts a run, frame 2 (0.7) continues it and frame 3 (0.4) ends it, giving [1,3)
  // with activity (0.6 + 0.7) / 2 = 0.65. Frame 5 (0.8) opens a run still open at the chunk's end,
  // reported as tentative [5,6) though no look-ahead was given.
  const auto update = timeline.addPredictions({0.2f, 0.6f, 0.7f, 0.4f, 0.3f, 0.8f}, {});
  ASSERT_EQ(update.finalizedSegments.size(), 1u);
  EXPECT_EQ(bounds(update.finalizedSegments), (std::vector<Bounds>{{0, 1, 3}}));
  EXPECT_FLOAT_EQ(update.finalizedSegments[0].activity, 0.65f);
  EXPECT_TRUE(update.finalizedSegments[0].isFinalized);
  ASSERT_EQ(update.tentativeSegments.size(), 1u);
  EXPECT_EQ(bounds(update.tentativeSegments), (std::vector<Bounds>{{0, 5, 6}}));
  EXPECT_FLOAT_EQ(update.tentativeSegments[0].activity, 0.8f);
  EXPECT_FALSE(update.tentativeSegments[0].isFinalized);
  EXPECT_EQ(update.chunkResult.startFrame, 0);
  EXPECT_EQ(update.chunkResult.finalizedFrameCount, 6);
  EXPECT_EQ(timeline.numFinalizedFrames(), 6);
  EXPECT_EQ(stored(timeline, true), (std::vector<Bounds>{{0, 1, 3}}));
  EXPECT_EQ(stored(timeline, false), (std::vector<Bounds>{{0, 5, 6}}));
  EXPECT_TRUE(timeline.hasSegments());
  // 6 finalized frames × 0.08 s = 0.48 s. This covers all frames, not only speech.
  EXPECT_FLOAT_EQ(timeline.finalizedDuration(), 0.48f);
}

TEST(DiarizerTimelineTest, SegmentationCasesOfACompleteBuild) {
  struct Case {
    const char* name;
    DiarizerTimelineConfig config;
    std::vector<float> predictions;
    std::vector<Bounds> segments;
  };
  // Gap joining: runs [0,2) and [4,5) join because 2 + 2 ≥ 4, but with three silent frames 2 + 2 <
  // 5 keeps them apart unless minFramesOff is 3. With minFramesOn 2 the one-frame run at 3 is
  // dropped, and [0,2) stays as it was. Pads move [0,1) to [−2,1) and [1,2) to [1,5). With two
  // slots the values alternate, so slot 0 reads 0.9, 0.9, 0.1 and slot 1 reads 0.1, 0.9, 0.9.
  const Case cases[] = {
      {"probability equal to onset does not start a run", settings(1), {0.5f, 0.5f, 0.1f}, {}},
      {"probability equal to offset keeps a run going", settings(1), {0.6f, 0.5f, 0.4f}, {{0, 0, 2}}},
      {"NaN ends a run and never starts one", settings(1), {0.6f, nan, nan, 0.6f}, {{0, 0, 1}, {0, 3, 4}}},
      {"a gap of minFramesOff is joined", settings(1, 0, 0, 0, 2), {0.9f, 0.9f, 0.1f, 0.1f, 0.9f, 0.1f}, {{0, 0, 5}}},
      {"a longer gap is not", settings(1, 0, 0, 0, 2), {0.9f, 0.9f, 0.1f, 0.1f, 0.1f, 0.9f, 0.1f},
       {{0, 0, 2}, {0, 5, 6}}},
      {"minFramesOff 3 joins that gap", settings(1, 0, 0, 0, 3), {0.9f, 0.9f, 0.1f, 0.1f, 0.1f, 0.9f, 0.1f},
       {{0, 0, 6}}},
      {"a blip shorter than minFramesOn creates nothing", settings(1, 0, 0, 2), {0.1f, 0.9f, 0.1f, 0.1f}, {}},
      {"a dropped blip gives the held segment back unchanged", settings(1, 0, 0, 2, 5),
       {0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {{0, 0, 2}}},
      {"onset pad reaches before frame 0", settings(1, 2), {0.9f, 0.1f}, {{0, -2, 1}}},
      {"offset pad extends past the end", settings(1, 0, 3), {0.1f, 0.9f}, {{0, 1, 5}}},
      {"slots are segmented apart", settings(2), {0.9f, 0.1f, 0.9f, 0.9f, 0.1f, 0.9f}, {{0, 0, 2}, {1, 1, 3}}},
  };
  for (const auto& c : cases) {
    // The complete build leaves nothing tentative in any case.
    DiarizerTimeline timeline(c.predictions, c.config, true);
    EXPECT_EQ(stored(timeline, true), c.segments) << c.name;
    EXPECT_TRUE(stored(timeline, false).empty()) << c.name;
  }
  // The dropped run's 0.9 adds nothing, so the activity is that of frames 0 and 1 alone, 0.9.
  DiarizerTimeline blip(std::vector<float>{0.9f, 0.9f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
                        settings(1, 0, 0, 2, 5), true);
  EXPECT_FLOAT_EQ(blip.speakers().at(0)->finalizedSegments()[0].activity, 0.9f);
}

TEST(DiarizerTimelineTest, LogitActivityAveragesLogOdds) {
  auto config = settings(1);
  config.activityType = DiarizerActivityType::logits;
  // Frames 0.9 and 0.6 form the run and 0.1 ends it. Activity is the mean of their log-odds, not
  // the log-odds of their mean.
  DiarizerTimeline timeline(std::vector<float>{0.9f, 0.6f, 0.1f}, config, true);
  const auto segment = timeline.speakers().at(0)->finalizedSegments().at(0);
  const auto logit = evaluationFunction(DiarizerActivityType::logits);
  EXPECT_FLOAT_EQ(segment.activity, (logit(0.9f) + logit(0.6f)) / 2);
}

TEST(DiarizerTimelineTest, HeldSegmentIsReportedAsTentativeUntilClosed) {
  // With minFramesOff 5, the closed run [0,2) is held back, since a run starting by frame 2 + 5 =
  // 7 could still join it.
  DiarizerTimeline timeline(settings(1, 0, 0, 0, 5));
  auto update = timeline.addPredictions({0.9f, 0.9f, 0.1f}, {});
  EXPECT_TRUE(update.finalizedSegments.empty());
  EXPECT_EQ(bounds(update.tentativeSegments), (std::vector<Bounds>{{0, 0, 2}}));
  // After frames 0 to 4 a joining run is still possible, so the segment stays tentative; the
  // silent look-ahead frame does not close it.
  update = timeline.addPredictions({0.1f, 0.1f}, {0.1f});
  EXPECT_TRUE(update.finalizedSegments.empty());
  EXPECT_EQ(bounds(update.tentativeSegments), (std::vector<Bounds>{{0, 0, 2}}));
  // Frames 0 to 7 are now finalized and silent, so no run can start by frame 7, and the segment is
  // finalized once.
  update = timeline.addPredictions({0.1f, 0.1f, 0.1f}, {});
  EXPECT_EQ(bounds(update.finalizedSegments), (std::vector<Bounds>{{0, 0, 2}}));
  EXPECT_TRUE(update.tentativeSegments.empty());
  EXPECT_EQ(stored(timeline, true), (std::vector<Bounds>{{0, 0, 2}}));
  EXPECT_TRUE(stored(timeline, false).empty());
}

TEST(DiarizerTimelineTest, StoredFramesAreBoundedAndQueriedByAbsoluteFrame) {
  // Storing no frames still advances the frame count, so finalized queries give NaN. The
  // look-ahead stays queryable: absolute frame 2, slot 1 is 0.6.
  DiarizerTimeline none(settings(2, 0, 0, 0, 0, 0));
  none.addPredictions({0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f});
  EXPECT_TRUE(none.finalizedPredictions().empty());
  EXPECT_EQ(none.numFinalizedFrames(), 2);
  for (int64_t frame = 0; frame < 3; ++frame) EXPECT_TRUE(std::isnan(none.probability(0, frame)));
  EXPECT_EQ(none.tentativeProbability(1, 2), 0.6f);

  // 4 slots and a cap of 100 frames. 30 chunks of 5 frames give 150 frames holding the values 1 to
  // 600.
  DiarizerTimeline bounded(settings(4, 0, 0, 0, 0, 100));
  float next = 0;
  for (int chunk = 0; chunk < 30; ++chunk) {
    std::vector<float> values(5 * 4);
    for (float& v : values) v = (next += 1);
    bounded.addPredictions(values, {});
    // The cap holds after every chunk, not just at the end.
    EXPECT_LE(bounded.finalizedPredictions().size(), 400u);
  }
  EXPECT_EQ(bounded.finalizedPredictions().size(), 400u);
  EXPECT_EQ(bounded.numFinalizedFrames(), 150);
  // Frame f, slot s holds f × 4 + s + 1. Frame 149, slot 3 is 600 and frame 50, slot 0 is 201.
  // Frames 0 to 49 were dropped, so frame 49 is NaN.
  EXPECT_EQ(bounded.probability(3, 149), 600.0f);
  EXPECT_EQ(bounded.probability(0, 50), 201.0f);
  EXPECT_TRUE(std::isnan(bounded.probability(0, 49)));
  EXPECT_EQ(bounded.finalizedPredictions().front(), 201.0f);
  const struct {
    int64_t speaker, frame;
  } outside[] = {{0, 150}, {4, 100}, {-1, 100}, {0, -1}};
  for (const auto& q : outside) EXPECT_TRUE(std::isnan(bounded.probability(q.speaker, q.frame)));
  // No look-ahead was given, so tentative queries are NaN both at the last finalized frame and one
  // past it.
  EXPECT_TRUE(std::isnan(bounded.tentativeProbability(0, 149)));
  EXPECT_TRUE(std::isnan(bounded.tentativeProbability(0, 150)));
}

TEST(DiarizerTimelineTest, MisalignedOrMiscountedChunksChangeNothing) {
  DiarizerTimeline timeline(settings(2));
  // Two slots, 2 finalized frames and 1 look-ahead frame form the state that later refusals must
  // leave intact.
  timeline.addPredictions({0.9f, 0.1f, 0.9f, 0.1f}, {0.9f, 0.1f});
  const auto before = timeline.takeSnapshot();
  const auto segmentsBefore = stored(timeline, false);
  try {
    timeline.addPredictions({0.1f, 0.1f}, std::vector<float>(7, 0.9f));
    FAIL() << "accepted 7 tentative values for 2 slots";
  } catch (const DiarizerTimelineError& error) {
    EXPECT_STREQ(error.what(), "The number of tentative predictions (7) isn't a multiple of the speaker count (2).");
  }
  try {
    // When both parts are misaligned, the finalized part is reported.
    timeline.addPredictions({0.1f}, std::vector<float>(7, 0.9f));
    FAIL();
  } catch (const DiarizerTimelineError& error) {
    EXPECT_EQ(error.kind(), DiarizerTimelineError::Kind::misalignedFinalizedPredictions);
  }
  // The counts are startFrame, finalized values, finalized frame count, tentative values and
  // tentative frame count. Two frames for two slots need 4 values, not 2, and a frame count of −1
  // is refused.
  EXPECT_THROW(timeline.addChunk(DiarizerChunkResult(2, {0.1f, 0.1f}, 2, {}, 0)), std::invalid_argument);
  EXPECT_THROW(timeline.addChunk(DiarizerChunkResult(2, {0.1f, 0.1f}, 1, {0.5f, 0.5f}, -1)), std::invalid_argument);
  // rebuild checks alignment too: one value cannot fill two slots.
  EXPECT_THROW(timeline.rebuild({0.1f}, {}, true, true), DiarizerTimelineError);
  const auto after = timeline.takeSnapshot();
  // Predictions, frame count, per-slot scratch state and tentative segments all match the state
  // before the refused calls.
  EXPECT_EQ(after.finalizedPredictions, before.finalizedPredictions);
  EXPECT_EQ(after.tentativePredictions, before.tentativePredictions);
  EXPECT_EQ(after.numFinalizedFrames, before.numFinalizedFrames);
  EXPECT_EQ(after.scratches, before.scratches);
  EXPECT_EQ(stored(timeline, false), segmentsBefore);
  // The building constructor refuses 3 values for 2 slots.
  EXPECT_THROW(DiarizerTimeline(std::vector<float>{0.1f, 0.2f, 0.3f}, settings(2), true), DiarizerTimelineError);
}

TEST(DiarizerTimelineTest, UnusableSettingsAreRefused) {
  // The timeline runs validate on construction: no slots, a negative pad, a negative storage limit
  // and a zero frame duration each throw.
  EXPECT_THROW(DiarizerTimeline(settings(0)), std::invalid_argument);
  EXPECT_THROW(DiarizerTimeline(settings(1, -1)), std::invalid_argument);
  EXPECT_THROW(DiarizerTimeline(settings(1, 0, 0, 0, 0, -5)), std::invalid_argument);
  auto zeroFrames = settings(1);
  zeroFrames.frameDurationSeconds = 0;
  EXPECT_THROW(DiarizerTimeline{zeroFrames}, std::invalid_argument);
}

TEST(DiarizerTimelineTest, ChunkStartFrameIsCarriedButTheChunkGoesAtTheCursor) {
  DiarizerTimeline timeline(settings(1));
  // The chunk's own start frame of 500 is passed back in the update, but frames are placed at the
  // timeline's frame count, 0, so the run is [0,1).
  const auto update = timeline.addChunk(DiarizerChunkResult(500, {0.9f, 0.1f}, 2, {}, 0));
  EXPECT_EQ(update.chunkResult.startFrame, 500);
  EXPECT_EQ(bounds(update.finalizedSegments), (std::vector<Bounds>{{0, 0, 1}}));
  EXPECT_EQ(timeline.numFinalizedFrames(), 2);
}

TEST(DiarizerTimelineTest, SpeakerSlots) {
  DiarizerTimeline timeline(settings(2));
  // Without a slot, a speaker takes the lowest free one: 0, then 1. A third is refused, as are
  // slots 2 and −1, which lie outside the two slots.
  const auto first = timeline.upsertSpeaker("Ann");
  const auto second = timeline.upsertSpeaker(std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->index(), 0);
  EXPECT_EQ(second->index(), 1);
  EXPECT_FALSE(timeline.upsertSpeaker("Cy"));
  EXPECT_FALSE(timeline.upsertSpeaker("Cy", 2));
  EXPECT_FALSE(timeline.upsertSpeaker("Cy", -1));

  timeline.addPredictions({0.9f, 0.1f, 0.1f, 0.1f}, {});
  // Upserting into an occupied slot renames the speaker there and returns it, and its segments
  // stay.
  const auto renamed = timeline.upsertSpeaker("Bea", 0);
  EXPECT_EQ(renamed, first);
  EXPECT_EQ(first->name(), "Bea");
  EXPECT_EQ(first->finalizedSegmentCount(), 1);

  const auto snapshot = timeline.takeSnapshot();
  // Removing slot 2, outside the range, returns nothing and leaves the per-slot scratch state
  // unchanged.
  EXPECT_FALSE(timeline.removeSpeaker(2, true));
  EXPECT_EQ(timeline.takeSnapshot().scratches, snapshot.scratches);
  // Removal returns the removed speaker. A second removal from the emptied slot returns nothing.
  EXPECT_EQ(timeline.removeSpeaker(1, false), second);
  EXPECT_EQ(timeline.speakers().size(), 1u);
  EXPECT_FALSE(timeline.removeSpeaker(1, false));
  // A null speaker is refused rather than stored.
  EXPECT_THROW(timeline.upsertSpeaker(std::shared_ptr<DiarizerSpeaker>(), 0, false), std::invalid_argument);
}

TEST(DiarizerTimelineTest, PlacingASpeakerCanTakeTheOpenRunAlong) {
  for (const bool transfer : {true, false}) {
    DiarizerTimeline timeline(settings(1));
    // Frames 1 and 2 open a run that is still open, held by the slot's speaker as one tentative
    // segment.
    timeline.addPredictions({0.1f, 0.9f, 0.9f}, {});
    const auto old = timeline.speakers().at(0);
    ASSERT_EQ(old->tentativeSegmentCount(), 1);
    auto replacement = std::make_shared<DiarizerSpeaker>(platform::UUID::random(), 7, "New");
    EXPECT_EQ(timeline.upsertSpeaker(replacement, std::nullopt, transfer), nullptr);  // no free slot
    // Placing into slot 0 replaces the old speaker and reassigns the newcomer's index from 7 to 0.
    EXPECT_EQ(timeline.upsertSpeaker(replacement, 0, transfer), replacement);
    EXPECT_EQ(replacement->index(), 0);
    EXPECT_EQ(timeline.speakers().at(0), replacement);
    // Silence closes the run at [1,3). With transfer the replacement receives it and the old
    // speaker loses its tentative copy. Without transfer the old speaker keeps that copy and the
    // replacement gets nothing.
    timeline.addPredictions({0.1f, 0.1f, 0.1f}, {});
    if (transfer) {
      EXPECT_EQ(old->segmentCount(), 0);
      EXPECT_EQ(bounds(replacement->finalizedSegments()), (std::vector<Bounds>{{0, 1, 3}}));
    } else {
      EXPECT_EQ(old->tentativeSegmentCount(), 1);  // it keeps what it had when it left
      EXPECT_FALSE(replacement->hasSegments());
    }
  }
  // Clearing the current segment on removal drops the open run.
  DiarizerTimeline timeline(settings(1));
  timeline.addPredictions({0.9f}, {});
  // With the clear flag set, the open run is discarded along with the speaker. The following
  // silence closes nothing, and no speaker is created.
  timeline.removeSpeaker(0, true);
  const auto update = timeline.addPredictions({0.1f, 0.1f}, {});
  EXPECT_TRUE(update.finalizedSegments.empty());
  EXPECT_TRUE(timeline.speakers().empty());
}

TEST(DiarizerTimelineTest, SnapshotsRestoreAndRollBack) {
  // 2 slots, pads of 1 frame, minimum on 1, minimum off 1.
  const auto config = settings(2, 1, 1, 1, 1);
  DiarizerTimeline timeline(config);
  // 3 finalized frames and 1 look-ahead frame; slot 0 speaks at frames 0 and 1.
  timeline.addPredictions({0.9f, 0.1f, 0.9f, 0.1f, 0.1f, 0.1f}, {0.9f, 0.1f});
  timeline.upsertSpeaker("A", 0);
  const auto snapshot = timeline.takeSnapshot();

  // Restoring from a snapshot brings back the predictions, frame count, both segment lists and
  // speaker names, with fresh speaker ids.
  const DiarizerTimeline restored(DiarizerTimeline::ConfiguredSnapshot{config, snapshot});
  EXPECT_EQ(restored.finalizedPredictions(), timeline.finalizedPredictions());
  EXPECT_EQ(restored.tentativePredictions(), timeline.tentativePredictions());
  EXPECT_EQ(restored.numFinalizedFrames(), 3);
  EXPECT_EQ(stored(restored, true), stored(timeline, true));
  EXPECT_EQ(stored(restored, false), stored(timeline, false));
  EXPECT_NE(restored.speakers().at(0)->id(), timeline.speakers().at(0)->id());
  EXPECT_EQ(restored.speakers().at(0)->name(), "A");
  auto withoutSegments = config;
  withoutSegments.storeSegments = false;
  // Without stored segments, the snapshot restores predictions and frame count but creates no
  // speakers.
  const DiarizerTimeline bare(snapshot, withoutSegments);
  EXPECT_TRUE(bare.speakers().empty());
  EXPECT_EQ(bare.numFinalizedFrames(), 3);
  EXPECT_EQ(bare.finalizedPredictions(), timeline.finalizedPredictions());
  auto short1 = snapshot;
  // A snapshot needs one scratch entry per slot, so one too few is refused.
  short1.scratches.pop_back();
  EXPECT_THROW(DiarizerTimeline(short1, config), std::invalid_argument);
  auto farSlot = snapshot;
  // A speaker in slot 5, outside the 2 slots, is refused.
  farSlot.speakers.emplace(5, snapshot.speakers.at(0));
  EXPECT_THROW(DiarizerTimeline(farSlot, config), std::invalid_argument);

  // What follows the snapshot, fed once before and once after a rollback, gives the same segments.
  const std::vector<float> more = {0.1f, 0.9f, 0.9f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f};
  // Renaming slot 0 after the snapshot and feeding more frames makes slot 1 speak, which creates a
  // speaker for it.
  timeline.upsertSpeaker("B", 0);
  timeline.addPredictions(more, {});
  const auto expectedFinalized = stored(timeline, true);
  ASSERT_TRUE(timeline.speakers().contains(1));
  // With true, rollback restores predictions and frame count but keeps the present speakers: "B"
  // in slot 0, and slot 1 with its later segments.
  timeline.rollback(snapshot, true);
  EXPECT_EQ(timeline.speakers().at(0)->name(), "B");
  EXPECT_TRUE(timeline.speakers().contains(1));  // kept with its current segments
  EXPECT_EQ(timeline.numFinalizedFrames(), 3);
  // With false, the speakers return to the snapshot's: "A" in slot 0 and none in slot 1. Stored
  // segments then match the restored copy.
  timeline.rollback(snapshot, false);
  EXPECT_EQ(timeline.speakers().at(0)->name(), "A");
  EXPECT_FALSE(timeline.speakers().contains(1));
  EXPECT_EQ(stored(timeline, true), stored(restored, true));
  // Feeding the same frames again reproduces the first result, so the open-run state was restored
  // along with the predictions.
  timeline.addPredictions(more, {});
  EXPECT_EQ(stored(timeline, true), expectedFinalized);
}

TEST(DiarizerTimelineTest, FinalizeMovesTheTentativePart) {
  DiarizerTimeline timeline(settings(1));
  // The run opened at frame 1 is open at the end. finalize closes it at frame 2.
  timeline.addPredictions({0.1f, 0.9f}, {});
  timeline.finalize();
  EXPECT_EQ(timeline.numFinalizedFrames(), 2);
  EXPECT_EQ(stored(timeline, true), (std::vector<Bounds>{{0, 1, 2}}));
  EXPECT_TRUE(stored(timeline, false).empty());

  DiarizerTimeline withTentative(settings(1));
  // finalize appends the 3 look-ahead frames to the 1 finalized frame, giving 4. The run over 0.9
  // and 0.8 becomes [1,3).
  withTentative.addPredictions({0.1f}, {0.9f, 0.8f, 0.1f});
  withTentative.finalize();
  EXPECT_EQ(withTentative.numFinalizedFrames(), 4);
  EXPECT_EQ(withTentative.numTentativeFrames(), 0);
  EXPECT_EQ(withTentative.finalizedPredictions(), (std::vector<float>{0.1f, 0.9f, 0.8f, 0.1f}));
  EXPECT_EQ(withTentative.probability(0, 2), 0.8f);
  EXPECT_EQ(stored(withTentative, true), (std::vector<Bounds>{{0, 1, 3}}));
}

TEST(DiarizerTimelineTest, ResetsAndRebuild) {
  DiarizerTimeline timeline(settings(2));
  // 2 slots, 2 finalized frames and 1 look-ahead frame. Slot 0 is named and slot 1's speaker has
  // no name.
  timeline.addPredictions({0.9f, 0.9f, 0.1f, 0.1f}, {0.7f, 0.1f});
  timeline.upsertSpeaker("Named", 0);
  // Only the named speaker passes the predicate. Kept speakers lose their segments, frames and
  // predictions go, and the scratch state returns to one default entry per slot.
  timeline.resetKeepingSpeakersWhere([](const DiarizerSpeaker& speaker) { return speaker.name().has_value(); });
  EXPECT_EQ(timeline.speakers().size(), 1u);
  EXPECT_FALSE(timeline.speakers().at(0)->hasSegments());
  EXPECT_EQ(timeline.numFrames(), 0);
  EXPECT_TRUE(timeline.finalizedPredictions().empty());
  EXPECT_EQ(timeline.takeSnapshot().scratches, std::vector<DiarizerTimeline::SegmentScratch>(2));
  // reset(false) removes every speaker.
  timeline.reset(false);
  EXPECT_TRUE(timeline.speakers().empty());

  timeline.upsertSpeaker("Kept", 1);
  // Slot 1 speaks at finalized frame 0, giving closed [0,1) for the kept speaker. Slot 0 speaks at
  // the look-ahead frame, giving tentative [2,3), and a speaker is created for it.
  const auto update = timeline.rebuild({0.1f, 0.9f, 0.1f, 0.1f}, {0.9f, 0.1f}, true, false);
  EXPECT_EQ(bounds(update.finalizedSegments), (std::vector<Bounds>{{1, 0, 1}}));
  EXPECT_EQ(bounds(update.tentativeSegments), (std::vector<Bounds>{{0, 2, 3}}));
  EXPECT_EQ(update.chunkResult.startFrame, 0);
  EXPECT_EQ(update.chunkResult.tentativeFrameCount, 1);
  EXPECT_EQ(timeline.speakers().at(1)->name(), "Kept");
  EXPECT_EQ(timeline.numFinalizedFrames(), 2);
  EXPECT_EQ(timeline.numTentativeFrames(), 1);
  // reset(true) keeps both speakers but clears all their segments.
  timeline.reset(true);
  EXPECT_EQ(timeline.speakers().size(), 2u);
  EXPECT_FALSE(timeline.hasSegments());
}

TEST(DiarizerTimelineTest, WithoutStoredSegmentsUpdatesStillCarryThem) {
  auto config = settings(1);
  config.storeSegments = false;
  DiarizerTimeline timeline(config);
  // With storeSegments off, the update still reports closed [0,1) and open [2,3), but no speaker
  // is created to hold them.
  const auto update = timeline.addPredictions({0.9f, 0.1f, 0.9f}, {});
  EXPECT_EQ(bounds(update.finalizedSegments), (std::vector<Bounds>{{0, 0, 1}}));
  EXPECT_EQ(bounds(update.tentativeSegments), (std::vector<Bounds>{{0, 2, 3}}));
  EXPECT_TRUE(timeline.speakers().empty());
  EXPECT_FALSE(timeline.hasSegments());
}

}  // namespace
}  // namespace tessaro
