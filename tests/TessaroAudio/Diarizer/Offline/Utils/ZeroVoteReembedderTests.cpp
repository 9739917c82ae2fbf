// Runs of frames that count one speaker and received no vote, and the nearest
// centroid of a fresh embedding.

#include "TessaroAudio/Diarizer/Offline/Utils/ZeroVoteReembedder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace tessaro;
using testing::ElementsAre;
using testing::Pair;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ZeroVoteReembedderTests, RunsAreConsecutiveUnvotedSingleSpeakerFramesLongEnough) {
  // Two clusters per frame; frames 1-3 and 6-7 are unvoted with one speaker.
  const std::vector<int64_t> counts = {1, 1, 1, 1, 2, 1, 1, 1};
  const std::vector<double> sums = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0};
  EXPECT_THAT(ZeroVoteReembedder::detectRuns(counts, sums, 2, 0.1, 0.2), ElementsAre(Pair(1, 4), Pair(6, 8)));
  // Three frames of 0.1 s reach a threshold of exactly their length, and
  // nothing the least bit longer.
  const double length = 3 * 0.1;
  EXPECT_THAT(ZeroVoteReembedder::detectRuns(counts, sums, 2, 0.1, length), ElementsAre(Pair(1, 4)));
  EXPECT_THAT(ZeroVoteReembedder::detectRuns(counts, sums, 2, 0.1, std::nextafter(length, 1.0)), ElementsAre());
  // Frame 5 has a vote, so 5-7 is no run although it counts one speaker.
  EXPECT_THAT(ZeroVoteReembedder::detectRuns(counts, sums, 2, 0.1, 0), ElementsAre(Pair(1, 4), Pair(6, 8)));
}

TEST(ZeroVoteReembedderTests, DegenerateInputsHaveNoRuns) {
  EXPECT_TRUE(ZeroVoteReembedder::detectRuns({1, 1}, {0, 0}, 1, 0, 0).empty());
  EXPECT_TRUE(ZeroVoteReembedder::detectRuns({1, 1}, {0, 0}, 1, nan, 0).empty());
  EXPECT_TRUE(ZeroVoteReembedder::detectRuns({}, {0, 0}, 1, 0.1, 0).empty());
  EXPECT_TRUE(ZeroVoteReembedder::detectRuns({1, 1}, {}, 1, 0.1, 0).empty());
  // Only as many frames as both inputs hold are walked.
  EXPECT_THAT(ZeroVoteReembedder::detectRuns({1, 1, 1}, {0, 0}, 1, 0.1, 0), ElementsAre(Pair(0, 2)));
}

TEST(ZeroVoteReembedderTests, TheNearestCentroidWinsWithItsCosines) {
  const auto assigned = ZeroVoteReembedder::assignment({1, 1}, {{1, 0}, {0, 2}, {3, 3}});
  ASSERT_TRUE(assigned);
  EXPECT_EQ(assigned->clusterIndex, 2);
  ASSERT_EQ(assigned->cosineSimilarities.size(), 3u);
  EXPECT_NEAR(assigned->cosineSimilarities[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(assigned->cosineSimilarities[2], 1.0, 1e-12);
  // The first of equal cosines wins.
  EXPECT_EQ(ZeroVoteReembedder::assignment({1, 0}, {{0, 1}, {2, 0}, {1, 0}})->clusterIndex, 1);
}

TEST(ZeroVoteReembedderTests, NothingIsAssignedFromUnusableVectors) {
  const struct {
    const char* name;
    std::vector<double> embedding;
    std::vector<std::vector<double>> centroids;
  } cases[] = {
      {"empty embedding", {}, {{1}}},
      {"no centroids", {1}, {}},
      {"NaN in the embedding", {1, nan}, {{1, 0}}},
      {"infinite embedding", {std::numeric_limits<double>::infinity(), 0}, {{1, 0}}},
      {"centroid of another length", {1, 0}, {{1, 0}, {1}}},
      {"zero embedding", {0, 0}, {{1, 0}}},
      {"zero centroid", {1, 0}, {{1, 0}, {0, 0}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(ZeroVoteReembedder::assignment(c.embedding, c.centroids)) << c.name;
}

}  // namespace
