// Speaker turns rebuilt from window votes: the global grid, speaker counts
// rounded half to even, stable cluster choice, frames without votes and their
// re-embedding, merging, filtering and exclusive turns, the speaker table.

#include "TessaroAudio/Diarizer/Offline/Utils/OfflineReconstruction.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace tessaro;
using platform::LogLevel;
using testing::ElementsAre;

namespace {

// A config that keeps every turn and every overlap, so the votes show.
OfflineDiarizerConfig keepEverything() {
  // Each zero or false below switches off one filter, so the expected turns in these tests follow
  // the window votes alone.
  OfflineDiarizerConfig config;
  config.embedding.minSegmentDurationSeconds = 0;
  config.postProcessing.exclusiveSegments = false;
  config.postProcessing.minGapDurationSeconds = 0;
  return config;
}

// Windows of `frames` frames of 1 s at the given offsets; weights[c][f] is
// the row of window c at frame f.
SegmentationOutput windows(std::vector<double> offsets, const std::vector<std::vector<std::vector<float>>>& weights,
                           int64_t speakers) {
  // numFrames is read from the first window only, so every window passed here must have the same
  // number of rows; an empty list gives 0 frames.
  SegmentationOutput s;
  s.numChunks = static_cast<int64_t>(weights.size());
  s.numFrames = weights.empty() ? 0 : static_cast<int64_t>(weights[0].size());
  s.numSpeakers = speakers;
  // With 1 s frames, frame f of a window at offset o spans o + f to o + f + 1 seconds, which is
  // why the expected turn times are whole numbers.
  s.frameDuration = 1.0;
  s.chunkOffsets = std::move(offsets);
  for (const auto& rows : weights) s.speakerWeights.push_back(FrameRows::fromRows(rows));
  return s;
}

// Identity rows: centroid k is the unit vector on axis k, so `count` centroids give `count`
// clusters, and the ids S1 to S`count` follow cluster index + 1.
std::vector<std::vector<double>> centroids(int count) {
  std::vector<std::vector<double>> c(count, std::vector<double>(count, 0.0));
  for (int k = 0; k < count; ++k) c[k][k] = 1.0;
  return c;
}

struct Turn {
  std::string speaker;
  float start, end;
  bool operator==(const Turn&) const = default;
};

// Keeps only id, start and end, so ElementsAre can compare whole turn lists; embedding and quality
// are checked separately where they matter.
std::vector<Turn> turns(const std::vector<TimedSpeakerSegment>& segments) {
  std::vector<Turn> found;
  for (const auto& s : segments) found.push_back({s.speakerId, s.startTimeSeconds, s.endTimeSeconds});
  return found;
}

TimedSpeakerSegment segment(const std::string& speaker, float start, float end, float quality = 1.0f,
                            std::vector<float> embedding = {}) {
  return TimedSpeakerSegment(speaker, std::move(embedding), start, end, quality);
}

// log is declared before keeping, and members are built in declaration order, so the capture
// exists before the reconstruction and its logger are constructed.
class OfflineReconstructionTests : public testing::Test {
protected:
  test::CapturedLog log;
  OfflineReconstruction keeping{keepEverything(), AppLogger("OfflineReconstruction")};
};

// Four empty cases: no windows at all, a window with zero frames, a frame duration of 0, and a NaN
// frame duration.
TEST_F(OfflineReconstructionTests, NoWindowsNoFramesOrNoFrameDurationGiveNoTurns) {
  SegmentationOutput none;
  EXPECT_TRUE(keeping.buildSegments(none, {}, centroids(1)).empty());
  SegmentationOutput frameless = windows({0}, {{}}, 1);
  EXPECT_TRUE(keeping.buildSegments(frameless, {{0}}, centroids(1)).empty());
  SegmentationOutput timeless = windows({0}, {{{1}}}, 1);
  timeless.frameDuration = 0;
  EXPECT_TRUE(keeping.buildSegments(timeless, {{0}}, centroids(1)).empty());
  timeless.frameDuration = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(keeping.buildSegments(timeless, {{0}}, centroids(1)).empty());
}

TEST_F(OfflineReconstructionTests, OverlappingWindowsVoteAndCountSpeakersHalfToEven) {
  // One frame covered by two windows: local speakers 0 and 1 of the first map
  // to clusters 3 and 5, the one speaker of the second to 3. Count sum 3 over
  // coverage 2 is 1.5, which rounds to 2: clusters 3 and 5.
  const auto s = windows({0, 0}, {{{1, 1, 0}}, {{1, 0, 0}}}, 3);
  // A cluster entry of -2 marks a local speaker without a cluster. Cluster 3 gets weight 2 and
  // cluster 5 gets weight 1; a count of 2 keeps both, and ids are cluster + 1, giving S4 and S6.
  EXPECT_THAT(turns(keeping.buildSegments(s, {{3, 5, -2}, {3, -2, -2}}, centroids(6))),
              ElementsAre(Turn{"S4", 0, 1}, Turn{"S6", 0, 1}));
  EXPECT_THAT(log.messages(LogLevel::debug, "OfflineReconstruction"), ElementsAre("Speaker-count histogram 2:1"));
}

TEST_F(OfflineReconstructionTests, SpeakerCountsRoundHalfToEvenBeforeTheLimit) {
  const struct {
    std::vector<float> first, second;
    int64_t speakers;
    int expected;
  } cases[] = {
      {{1, 0, 0, 0}, {0, 0, 0, 0}, 4, 0},  // 0.5
      {{1, 0, 0, 0}, {1, 1, 0, 0}, 4, 2},  // 1.5
      {{1, 1, 0, 0}, {1, 1, 1, 0}, 4, 2},  // 2.5
      {{1, 1, 1, 0}, {1, 1, 1, 1}, 4, 4},  // 3.5
      {{1, 1, 1, 0}, {1, 1, 1, 1}, 3, 3},  // 3.5, limited by the local speakers
  };
  // Trace of the 2.5 row: the windows have 2 and 3 active slots, 5 / 2 = 2.5, which rounds to the
  // even value 2. Each 3.5 rounds to 4, and the last case is capped at 3 local speakers.
  for (const auto& c : cases) {
    // A fresh capture for each case, so each case expects exactly one histogram line.
    test::CapturedLog caseLog;
    const auto s = windows({0, 0}, {{c.first}, {c.second}}, c.speakers);
    const auto built = keeping.buildSegments(s, {{0, 1, 2, 3}, {0, 1, 2, 3}}, centroids(4));
    EXPECT_EQ(static_cast<int>(built.size()), c.expected) << c.expected;
    EXPECT_THAT(caseLog.messages(LogLevel::debug, "OfflineReconstruction"),
                ElementsAre("Speaker-count histogram " + std::to_string(c.expected) + ":1"));
  }
}

TEST_F(OfflineReconstructionTests, EqualVotesGoToTheLowerClusterAndUnvotedFramesToTheFirst) {
  // Two windows, each voting for a different cluster with the same weight;
  // one speaker counted: cluster 0 wins the tie.
  const auto tie = windows({0, 0}, {{{1, 0}}, {{1, 0}}}, 2);
  // Only the first window has a cluster map, so just its vote counts: cluster 1 with weight 1 wins
  // and gives S2.
  EXPECT_THAT(turns(keeping.buildSegments(tie, {{1, -2}}, centroids(2))), ElementsAre(Turn{"S2", 0, 1}));
  // Now each window gives weight 1, to cluster 1 and to cluster 0; the tie goes to cluster 0, so
  // the turn is S1.
  EXPECT_THAT(turns(keeping.buildSegments(tie, {{1, -2}, {0, -2}}, centroids(2))), ElementsAre(Turn{"S1", 0, 1}));

  // A speaker without a cluster (or a window without hard clusters at all)
  // still counts, and the frame falls to cluster 0.
  const auto lone = windows({0, 2}, {{{0, 0}, {0, 0}}, {{0, 1}, {0, 1}}}, 2);
  // Window 0 has no active rows, so frames 0 and 1 count nobody and produce no turn. Window 1 at
  // offset 2 counts one speaker on frames 2 and 3 but casts no vote, so they fall to cluster 0 and
  // give S1 from 2 to 4.
  EXPECT_THAT(turns(keeping.buildSegments(lone, {{1, -2}}, centroids(2))), ElementsAre(Turn{"S1", 2, 4}));
  EXPECT_THAT(turns(keeping.buildSegments(lone, {{1, -2}, {1, -2}}, centroids(2))), ElementsAre(Turn{"S1", 2, 4}));
}

// A window whose offset is infinite or missing is placed at index × windowDurationSeconds: 1 × 5 =
// 5, hence the turn from 5 to 6.
TEST_F(OfflineReconstructionTests, AWindowWithoutAFiniteOffsetSitsOnTheGridOfWholeWindows) {
  OfflineDiarizerConfig config = keepEverything();
  config.segmentation.windowDurationSeconds = 5;
  const OfflineReconstruction reconstruction(config, AppLogger("OfflineReconstruction"));
  auto s = windows({0, std::numeric_limits<double>::infinity()}, {{{1}}, {{1}}}, 1);
  EXPECT_THAT(turns(reconstruction.buildSegments(s, {{0}, {0}}, centroids(1))),
              ElementsAre(Turn{"S1", 0, 1}, Turn{"S1", 5, 6}));
  // With one offset fewer than windows, the second window still lands on the same grid slot.
  s.chunkOffsets.pop_back();
  EXPECT_THAT(turns(reconstruction.buildSegments(s, {{0}, {0}}, centroids(1))),
              ElementsAre(Turn{"S1", 0, 1}, Turn{"S1", 5, 6}));
}

TEST_F(OfflineReconstructionTests, TurnsCarryTheirCentroidAndMeanActivation) {
  auto s = windows({0}, {{{0.75f, 0}, {1, 0}, {0, 1}, {0, 1}}}, 2);
  // Centroid values are narrowed to float for the turn's embedding. Quality is the mean activation
  // over the turn's frames: (0.75 + 1) / 2 = 0.875.
  const auto built = keeping.buildSegments(s, {{0, 1}}, {{0.25, 0.5}, {2, 4}});
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].speakerId, "S1");
  EXPECT_EQ(built[0].embedding, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_FLOAT_EQ(built[0].qualityScore, 0.875f);
  EXPECT_EQ(built[1].speakerId, "S2");
  EXPECT_FLOAT_EQ(built[1].startTimeSeconds, 2.0f);
  EXPECT_FLOAT_EQ(built[1].endTimeSeconds, 4.0f);
  EXPECT_FLOAT_EQ(built[1].qualityScore, 1.0f);
}

TEST_F(OfflineReconstructionTests, UnvotedRunsLongEnoughAreReembeddedToTheNearestCentroid) {
  OfflineDiarizerConfig config = keepEverything();
  config.zeroVoteReembed.enabled = true;
  config.zeroVoteReembed.minDurationSeconds = 0.4;
  const OfflineReconstruction reconstruction(config, AppLogger("OfflineReconstruction"));
  // Frames of 0.1 s: four unvoted frames reach 0.4 s, three do not.
  const auto grid = [](int unvoted) {
    // There are unvoted + 2 rows in which slot 1 speaks without a cluster; the first and last rows
    // are then switched to slot 0, which maps to cluster 0 and so carries the votes.
    std::vector<std::vector<float>> rows(static_cast<std::size_t>(unvoted) + 2, std::vector<float>{0, 1});
    rows.front() = {1, 0};
    rows.back() = {1, 0};
    SegmentationOutput s = windows({0}, {rows}, 2);
    s.frameDuration = 0.1;
    return s;
  };
  std::vector<std::pair<double, double>> spans;
  const auto embedder = [&](double start, double end) -> std::optional<std::vector<float>> {
    spans.emplace_back(start, end);
    return std::vector<float>{0.1f, 2.0f};
  };

  // grid(4) has an unvoted run over frames 1 to 4, from 0.1 to 0.5 s, which is 0.4 s and meets the
  // minimum. Against the identity centroids, the embedding {0.1, 2} has cosines 0.1/√4.01 ≈ 0.050
  // and 2/√4.01 ≈ 0.999, so the run goes to S2.
  const auto reembedded = reconstruction.buildSegments(grid(4), {{0, -2}}, centroids(2), embedder);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_NEAR(spans[0].first, 0.1, 1e-12);
  EXPECT_NEAR(spans[0].second, 0.5, 1e-12);
  EXPECT_THAT(turns(reembedded), ElementsAre(Turn{"S1", 0, 0.1f}, Turn{"S2", 0.1f, 0.5f}, Turn{"S1", 0.5f, 0.6f}));
  EXPECT_THAT(log.messages(LogLevel::info, "OfflineReconstruction"),
              ElementsAre("Zero-vote re-embed [0.10s\u20130.50s]: assigned S2 (cosines [0.050, 0.999])"));

  spans.clear();
  // grid(3) has a run of only 0.3 s, so the embedder is never called and every frame falls to
  // cluster 0.
  EXPECT_THAT(turns(reconstruction.buildSegments(grid(3), {{0, -2}}, centroids(2), embedder)),
              ElementsAre(Turn{"S1", 0, 0.5f}));
  EXPECT_TRUE(spans.empty());

  // An embedding that fails keeps the tie-break cluster.
  const auto failing = [](double, double) -> std::optional<std::vector<float>> { return std::nullopt; };
  // When the embedder returns nothing, the run keeps cluster 0, so a single S1 turn covers all six
  // frames.
  EXPECT_THAT(turns(reconstruction.buildSegments(grid(4), {{0, -2}}, centroids(2), failing)),
              ElementsAre(Turn{"S1", 0, 0.6f}));
  EXPECT_THAT(log.messages(LogLevel::warning, "OfflineReconstruction"),
              ElementsAre("Zero-vote re-embed [0.10s\u20130.50s]: embedding failed; keeping tie-break assignment"));
}

TEST_F(OfflineReconstructionTests, NeighboursOfOneSpeakerMergeAcrossSmallGaps) {
  // The input is unsorted and comes out ordered by start. The gap of 0.5 does not exceed the limit
  // of 0.5, so the two merge. Quality is weighted by duration: (1·1 + 0.5·1.5) / 2.5 = 0.7.
  const auto merged = keeping.mergeSegments({segment("S1", 1.5f, 3, 0.5f), segment("S1", 0, 1, 1.0f)}, 0.5);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(turns(merged)[0], (Turn{"S1", 0, 3}));
  EXPECT_NEAR(merged[0].qualityScore, (1.0 * 1 + 0.5 * 1.5) / 2.5, 1e-6);

  // A turn by another speaker in between blocks the merge, even though both gaps are small.
  EXPECT_THAT(turns(keeping.mergeSegments({segment("S1", 0, 1), segment("S2", 1.2f, 1.4f), segment("S1", 1.5f, 3)}, 0.5)),
              ElementsAre(Turn{"S1", 0, 1}, Turn{"S2", 1.2f, 1.4f}, Turn{"S1", 1.5f, 3}));
  // A turn that lies inside another is absorbed, and the end stays at the later value of 4.
  EXPECT_THAT(turns(keeping.mergeSegments({segment("S1", 0, 4), segment("S1", 1, 2)}, 0)), ElementsAre(Turn{"S1", 0, 4}));
  // A gap of 0.6 exceeds 0.5, so the two turns stay apart.
  EXPECT_THAT(turns(keeping.mergeSegments({segment("S1", 0, 1), segment("S1", 1.6f, 2)}, 0.5)),
              ElementsAre(Turn{"S1", 0, 1}, Turn{"S1", 1.6f, 2}));
  // Both turns last zero seconds, so the quality is the plain mean (0.2 + 0.6) / 2.
  const auto instant = keeping.mergeSegments({segment("S1", 1, 1, 0.2f), segment("S1", 1, 1, 0.6f)}, 0);
  EXPECT_FLOAT_EQ(instant[0].qualityScore, 0.4f);
  EXPECT_TRUE(keeping.mergeSegments({}, 1).empty());
}

TEST_F(OfflineReconstructionTests, ShortTurnsAreDroppedAndOverlapsCutInFavourOfTheEarlierTurn) {
  const OfflineReconstruction defaults(OfflineDiarizerConfig{}, AppLogger("OfflineReconstruction"));
  // With default settings, the 0.9 s turn is too short and is dropped, while the 1 s turn stays.
  EXPECT_THAT(turns(defaults.sanitize({segment("S1", 0, 0.9f), segment("S2", 2, 3)})), ElementsAre(Turn{"S2", 2, 3}));

  const auto cut = defaults.sanitize({segment("S2", 4, 10, 0.6f), segment("S1", 0, 5)});
  EXPECT_THAT(turns(cut), ElementsAre(Turn{"S1", 0, 5}, Turn{"S2", 5, 10}));
  // S2 is trimmed from 4–10 to 5–10, and its quality is scaled by the part that remains: 0.6 × 5/6
  // = 0.5.
  EXPECT_NEAR(cut[1].qualityScore, 0.6 * 5.0 / 6.0, 1e-6);
  // A later turn lying wholly inside an earlier one has nothing left after the cut and is removed.
  EXPECT_THAT(turns(defaults.sanitize({segment("S1", 0, 10), segment("S2", 2, 8)})), ElementsAre(Turn{"S1", 0, 10}));
  // What is left of a later turn must still be long enough.
  EXPECT_THAT(turns(defaults.sanitize({segment("S1", 0, 5), segment("S2", 4, 5.5f)})), ElementsAre(Turn{"S1", 0, 5}));
}

TEST_F(OfflineReconstructionTests, TheSpeakerTableAveragesEachSpeakersTurns) {
  // S1 averages {1, 2} and {3, 4} to {2, 3}; the length-1 embedding {100} does not match and is
  // left out of the mean. The entries come out ordered by speaker id.
  const auto database = OfflineReconstruction::buildSpeakerDatabase(
      {segment("S1", 0, 1, 1, {1, 2}), segment("S2", 1, 2, 1, {5}), segment("S1", 2, 3, 1, {3, 4}),
       segment("S1", 3, 4, 1, {100})});
  EXPECT_THAT(database, ElementsAre(testing::Pair("S1", std::vector<float>{2, 3}), testing::Pair("S2", std::vector<float>{5})));
  EXPECT_TRUE(OfflineReconstruction::buildSpeakerDatabase({}).empty());
}

}  // namespace
