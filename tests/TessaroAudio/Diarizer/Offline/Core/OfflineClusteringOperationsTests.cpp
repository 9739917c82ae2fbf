// The clustering stage's numeric steps on small hand-made vectors: training
// selection, the three ways to centroids, cosine scores and nearest
// assignment, the cluster table, public chunk embeddings, the export file and
// the post-processing time.

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

using namespace tessaro;
using M = OfflineDiarizerManager;
using testing::ElementsAre;
using testing::Pair;
using tolvane::test::errorText;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

// Every embedding spans frames 3 to 40 and times chunk × 2 + 0.1 to 1.5 s later; chunk 4, for
// example, gives 8.1 to 9.6.
TimedEmbedding timed(int64_t chunk, int64_t speaker, std::vector<float> embedding, std::vector<double> rho = {0.5}) {
  TimedEmbedding e;
  e.chunkIndex = chunk;
  e.speakerIndex = speaker;
  e.startFrame = 3;
  e.endFrame = 40;
  e.startTime = static_cast<double>(chunk) * 2.0 + 0.1;
  e.endTime = e.startTime + 1.5;
  e.embedding256 = std::move(embedding);
  e.rho128 = std::move(rho);
  return e;
}

// Embeddings holding NaN or infinity are left out (only 0 and 3 stay). When no embedding is
// finite, all indices are kept. Empty input gives empty output.
TEST(OfflineClusteringOperationsTests, TrainingLeavesOutNonFiniteEmbeddingsUnlessAllAre) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THAT(M::selectTrainingEmbeddings({timed(0, 0, {1, 2}), timed(0, 1, {nanf, 1}), timed(1, 0, {0, inf}),
                                           timed(1, 1, {3, 4})}),
              ElementsAre(0, 3));
  EXPECT_THAT(M::selectTrainingEmbeddings({timed(0, 0, {nanf}), timed(0, 1, {-inf})}), ElementsAre(0, 1));
  EXPECT_TRUE(M::selectTrainingEmbeddings({}).empty());
}

TEST(OfflineClusteringOperationsTests, CentroidsComeFromVBxFirstThenResponsibilitiesThenLabels) {
  const std::vector<std::vector<double>> X = {{1, 0}, {3, 0}, {0, 2}, {0, 4}};
  const std::vector<int64_t> labels = {5, 5, 2, 2};

  VBxOutput adjusted;
  adjusted.wasAdjusted = true;
  adjusted.centroids = {{9, 9}, {8, 8}};
  adjusted.gamma = {{1, 0}};
  adjusted.pi = {1, 0};
  // An adjusted VBx output's centroids are returned as they are, with each cluster mapped to its
  // own index.
  auto [fromVBx, vbxMap] = M::computeCentroids(X, adjusted, labels);
  EXPECT_EQ(fromVBx, adjusted.centroids);
  EXPECT_THAT(vbxMap, ElementsAre(Pair(0, 0), Pair(1, 1)));

  // Cluster 1 is inactive (weight at the threshold) and 3 is NaN; negative
  // responsibilities weigh nothing.
  VBxOutput soft;
  // Cluster 0 weighs rows {1,0} and {3,0} by 0.5 each, giving {2,0}. Cluster 2 ignores the -3 on
  // row 1 and averages {0,2} and {0,4} into {0,3}. The map skips inactive clusters 1 and 3, so
  // cluster 2 becomes index 1.
  soft.gamma = {{0.5, 1, 0, 0}, {0.5, 1, -3, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
  soft.pi = {0.4, 1e-7, 0.6, nan};
  auto [weighted, weightedMap] = M::computeCentroids(X, soft, labels);
  EXPECT_EQ(weighted, (std::vector<std::vector<double>>{{2, 0}, {0, 3}}));
  EXPECT_THAT(weightedMap, ElementsAre(Pair(0, 0), Pair(2, 1)));

  // An active cluster with no positive responsibility is a zero vector.
  VBxOutput unclaimed;
  // Cluster 0 takes all four rows, giving the mean {1,1.5}. Cluster 1 is active by its prior but
  // claims no row.
  unclaimed.gamma = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
  unclaimed.pi = {0.5, 0.5};
  EXPECT_EQ(M::computeCentroids(X, unclaimed, labels).first, (std::vector<std::vector<double>>{{1, 1.5}, {0, 0}}));

  // Nothing usable from VBx: the label means, in ascending label order.
  auto [byLabel, labelMap] = M::computeCentroids(X, VBxOutput{}, labels);
  EXPECT_EQ(byLabel, (std::vector<std::vector<double>>{{0, 3}, {2, 0}}));
  EXPECT_THAT(labelMap, ElementsAre(Pair(2, 0), Pair(5, 1)));
  // Two labels for four rows, or no rows at all, give no centroids.
  EXPECT_TRUE(M::computeCentroidsFromClusters(X, {1, 2}).first.empty());
  EXPECT_TRUE(M::computeCentroidsFromClusters({}, {}).first.empty());

  // The fallback is the mean of all rows: ((1+3)/4, (2+4)/4) = (1, 1.5).
  EXPECT_EQ(M::computeFallbackCentroids(X), (std::vector<std::vector<double>>{{1, 1.5}}));
}

TEST(OfflineClusteringOperationsTests, ScoresAreCosinesAndNearestAssignmentPrefersTheLowerIndex) {
  const std::vector<std::vector<double>> centroids = {{2, 0}, {0, 5}, {1, 1}};
  // Cosine of {3,0} against {1,1}: 3 / (3·√2) = √0.5. A NaN in a row makes all of that row's
  // scores NaN.
  const auto scores = M::centroidScores({{3, 0}, {0, 0}, {nan, 1}, {1, 1}}, centroids);
  ASSERT_EQ(scores.size(), 4u);
  EXPECT_DOUBLE_EQ(scores[0][0], 1.0);
  EXPECT_DOUBLE_EQ(scores[0][1], 0.0);
  EXPECT_NEAR(scores[0][2], std::sqrt(0.5), 1e-12);
  EXPECT_EQ(scores[1], (std::vector<double>{0, 0, 0}));  // a zero vector stays zero
  for (double s : scores[2]) EXPECT_TRUE(std::isnan(s));
  EXPECT_NEAR(scores[3][2], 1.0, 1e-12);

  // Vectors of another length score 0 against the centroids they differ from.
  const auto mixed = M::centroidScores({{1, 0, 0}, {0, 1}}, centroids);
  EXPECT_EQ(mixed[0], (std::vector<double>{0, 0, 0}));
  EXPECT_DOUBLE_EQ(mixed[1][1], 1.0);

  // Ties go to the lower index, a NaN row to centroid 0.
  EXPECT_THAT(M::assignEmbeddings({{1, 1}, {nan, nan}, {0, 1}, {-1, 0}}, {{1, 0}, {0, 1}}), ElementsAre(0, 0, 1, 1));
}

// The table is numChunks × numSpeakers and starts at -2. Slot (0,0) takes 0 and then 1, and the
// last assignment wins. An assignment of 2 is not below the count of 2, so it is skipped. Chunk 2
// and speaker 3 are out of range and are also skipped.
TEST(OfflineClusteringOperationsTests, TheClusterTableKeepsTheLastValidAssignmentPerSlot) {
  SegmentationOutput segmentation;
  segmentation.numChunks = 2;
  segmentation.numSpeakers = 3;
  const std::vector<TimedEmbedding> embeddings = {timed(0, 0, {1}), timed(0, 0, {1}), timed(1, 2, {1}),
                                                  timed(1, 1, {1}), timed(2, 0, {1}),  timed(0, 3, {1}),
                                                  timed(0, 1, {1})};
  const std::vector<int64_t> assignments = {0, 1, -2, 2, 0, 0, 1};
  EXPECT_EQ(M::buildChunkAssignments(segmentation, embeddings, assignments, 2),
            (std::vector<std::vector<int64_t>>{{1, 1, -2}, {-2, -2, -2}}));
  // Fewer assignments than embeddings: the rest is left out.
  EXPECT_EQ(M::buildChunkAssignments(segmentation, embeddings, {1}, 2),
            (std::vector<std::vector<int64_t>>{{1, -2, -2}, {-2, -2, -2}}));
}

// A cluster c is named S followed by c + 1, and -2 is named unassigned. With fewer assignments
// than embeddings, only the assigned ones are returned and one warning is logged.
TEST(OfflineClusteringOperationsTests, PublicChunkEmbeddingsNameTheirSpeakers) {
  test::CapturedLog log;
  const AppLogger logger("OfflineDiarizer");
  const auto chunks =
      M::buildPublicChunkEmbeddings({timed(0, 0, {1}, {2}), timed(0, 1, {3}), timed(4, 2, {5})}, {0, 1, -2}, logger);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].speakerId, "S1");
  EXPECT_EQ(chunks[1].speakerId, "S2");
  EXPECT_EQ(chunks[2].speakerId, "unassigned");
  EXPECT_EQ(chunks[0].embedding256, std::vector<float>{1});
  EXPECT_EQ(chunks[0].rho128, std::vector<double>{2});
  EXPECT_EQ(chunks[2].chunkIndex, 4);
  EXPECT_EQ(chunks[2].speakerIndex, 2);
  EXPECT_DOUBLE_EQ(chunks[2].startTimeSeconds, 8.1);
  EXPECT_DOUBLE_EQ(chunks[2].endTimeSeconds, 9.6);

  EXPECT_EQ(M::buildPublicChunkEmbeddings({timed(0, 0, {1}), timed(0, 1, {1})}, {0}, logger).size(), 1u);
  EXPECT_EQ(log.messages(platform::LogLevel::warning, "OfflineDiarizer").size(), 1u);
}

// The file is a single line of JSON holding one object per embedding, with keys in a fixed order.
// Floats read back unchanged, and an unassigned embedding exports cluster -2. The count and the
// path are logged at info level.
TEST(OfflineClusteringOperationsTests, ExportWritesOneCompactObjectPerEmbeddingInKeyOrder) {
  test::CapturedLog log;
  tolvane::test::TemporaryFolder folder;
  const std::string path = (folder / "embeddings.json").string();
  const std::vector<TimedEmbedding> embeddings = {timed(0, 1, {0.1f, -2.5f}, {0.25, 3}), timed(3, 0, {7})};
  M::exportEmbeddings(embeddings, {1, -2}, path, AppLogger("OfflineDiarizer"));

  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const auto json = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(json.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json[0].items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("chunkIndex", "speakerIndex", "startFrame", "endFrame", "startTime", "endTime",
                                "embedding256", "rho128", "cluster"));
  EXPECT_EQ(json[0]["speakerIndex"], 1);
  EXPECT_EQ(json[0]["embedding256"][0].get<float>(), 0.1f);  // reads back as the same float
  EXPECT_EQ(json[0]["rho128"], nlohmann::ordered_json({0.25, 3.0}));
  EXPECT_EQ(json[1]["cluster"], -2);
  EXPECT_EQ(json[1]["chunkIndex"], 3);
  EXPECT_TRUE(log.contains(platform::LogLevel::info, "OfflineDiarizer", "Exported 2 embeddings to " + path));
}

// A non-finite value in embedding256 or rho128 fails with a text naming the embedding index, chunk
// and speaker, and the file already written stays as it was. A path inside a missing folder throws
// std::system_error.
TEST(OfflineClusteringOperationsTests, AnExportThatCannotBeWrittenLeavesTheLastGoodFile) {
  test::CapturedLog log;
  tolvane::test::TemporaryFolder folder;
  const std::string path = (folder / "embeddings.json").string();
  M::exportEmbeddings({timed(0, 0, {1})}, {0}, path, AppLogger("OfflineDiarizer"));
  std::ifstream in(path);
  const std::string good{std::istreambuf_iterator<char>(in), {}};

  const struct {
    std::vector<TimedEmbedding> embeddings;
    std::string expected;
  } refused[] = {
      {{timed(0, 0, {1}), timed(2, 1, {1, nanf})},
       "Failed to export data: embedding 1 (chunk 2, speaker 1) holds a non-finite number"},
      {{timed(5, 0, {1}, {std::numeric_limits<double>::infinity()})},
       "Failed to export data: embedding 0 (chunk 5, speaker 0) holds a non-finite number"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(errorText([&] { M::exportEmbeddings(c.embeddings, {0, 0}, path, AppLogger("OfflineDiarizer")); }),
              c.expected);
    std::ifstream again(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), good);
  }
  EXPECT_THROW(M::exportEmbeddings({timed(0, 0, {1})}, {0}, (folder / "missing" / "e.json").string(),
                                   AppLogger("OfflineDiarizer")),
               std::system_error);
}

// Post-processing is the two wall times minus the three measured steps, with a floor of 0. For
// example, 20 + 2 − (8 + 9 + 1) = 4, 10 + 2 − 18 goes to 0, and a NaN gives 0.
TEST(OfflineClusteringOperationsTests, PostProcessingIsWhatTheMeasuredStepsLeaveAndNeverNegative) {
  const struct {
    double prepareWall, clusterWall, segmentation, extraction, clustering, expected;
  } cases[] = {
      {10, 2, 8, 9, 1, 0},
      {20, 2, 8, 9, 1, 4},
      {nan, 2, 8, 9, 1, 0},
      {1, 1, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(M::postProcessingSeconds(c.prepareWall, c.clusterWall, c.segmentation, c.extraction, c.clustering),
              c.expected)
        << c.prepareWall;
  }
}

}  // namespace
