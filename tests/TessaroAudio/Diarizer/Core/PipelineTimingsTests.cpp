/*
 * PipelineTimings takes six stage durations and derives two totals: inference is segmentation +
 * embedding extraction + clustering, and processing is all six. stagePercentages divides each
 * stage by the processing total, and bottleneckStage picks the largest stage. The JSON form writes
 * the stored totals, and decoding reads them back as given.
 */
#include "TessaroAudio/Diarizer/Core/PipelineTimings.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaro {
namespace {

using Json = nlohmann::ordered_json;

TEST(PipelineTimingsTest, TotalsPercentagesAndBottleneck) {
  // The six durations are model compilation, audio loading, segmentation, embedding extraction,
  // clustering and post processing. 12 = 3 + 4 + 5, and 21 = 1 + … + 6.
  const PipelineTimings t(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(t.totalInferenceSeconds, 12);
  EXPECT_EQ(t.totalProcessingSeconds, 21);
  const auto percentages = t.stagePercentages();
  ASSERT_EQ(percentages.size(), 6u);
  double sum = 0;
  for (const auto& [name, value] : percentages) sum += value;
  EXPECT_NEAR(sum, 100, 1e-12);
  // Post processing is 6 of 21, about 28.57 percent.
  EXPECT_DOUBLE_EQ(percentages.at("Post Processing"), 600.0 / 21);
  EXPECT_EQ(t.bottleneckStage(), "Post Processing");

  // A zero total gives no percentages. With all stages at zero, the first stage is reported as the
  // bottleneck.
  EXPECT_TRUE(PipelineTimings(0, 0, 0, 0, 0, 0).stagePercentages().empty());
  EXPECT_EQ(PipelineTimings(0, 0, 0, 0, 0, 0).bottleneckStage(), "Model Compilation");
  // Segmentation and clustering tie at 9, and the earlier stage wins.
  EXPECT_EQ(PipelineTimings(1, 1, 9, 2, 9, 3).bottleneckStage(), "Segmentation");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN stage is never chosen as the bottleneck, and a NaN total gives no percentages.
  EXPECT_EQ(PipelineTimings(1, nan, 0.5, 2, 0, 0).bottleneckStage(), "Embedding Extraction");
  EXPECT_TRUE(PipelineTimings(1, nan, 0, 0, 0, 0).stagePercentages().empty());
}

TEST(PipelineTimingsTest, JsonKeepsKeyOrderAndStoredTotals) {
  const PipelineTimings t(1, 2, 3, 4, 5, 6.5);
  EXPECT_EQ(t.toJSON().dump(),
            R"({"modelCompilationSeconds":1.0,"audioLoadingSeconds":2.0,"segmentationSeconds":3.0,)"
            R"("embeddingExtractionSeconds":4.0,"speakerClusteringSeconds":5.0,"postProcessingSeconds":6.5,)"
            R"("totalInferenceSeconds":12.0,"totalProcessingSeconds":21.5})");
  EXPECT_EQ(PipelineTimings::fromJSON(t.toJSON()), t);

  // Totals that contradict the stages are kept as decoded rather than recomputed, and an extra key
  // is ignored.
  Json disagreeing = t.toJSON();
  disagreeing["totalInferenceSeconds"] = 99;
  disagreeing["totalProcessingSeconds"] = 0.25;
  disagreeing["extra"] = "ignored";
  const PipelineTimings decoded = PipelineTimings::fromJSON(disagreeing);
  EXPECT_EQ(decoded.totalInferenceSeconds, 99);
  EXPECT_EQ(decoded.totalProcessingSeconds, 0.25);
  EXPECT_EQ(decoded.segmentationSeconds, 3);
}

TEST(PipelineTimingsTest, DecodingFailsOnMissingOrNonNumberKeys) {
  const Json good = PipelineTimings(1, 2, 3, 4, 5, 6).toJSON();
  for (const auto& [key, value] : good.items()) {
    Json missing = good;
    missing.erase(key);
    EXPECT_THROW(PipelineTimings::fromJSON(missing), nlohmann::json::exception) << key;
    Json text = good;
    text[key] = "1";
    EXPECT_THROW(PipelineTimings::fromJSON(text), nlohmann::json::exception) << key;
  }
  // A non-object input also throws.
  EXPECT_THROW(PipelineTimings::fromJSON(Json::array()), nlohmann::json::exception);
}

}  // namespace
}  // namespace tessaro
