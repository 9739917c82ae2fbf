// PLDA projection in batches of at most 32, its checks, cancellation between
// batches, the warm-up and the cosine score.

#include "TessaroAudio/Diarizer/Offline/Extraction/PLDATransform.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "platform/core/Cancellation.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// Fills `count` rows of 256 values drawn uniformly from [-1, 1) by a Mersenne Twister seeded with
// `seed`, so equal seeds give equal rows and 256 matches the embedding length the transform
// accepts.
std::vector<std::vector<float>> embeddings(int count, uint32_t seed = 3) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<std::vector<float>> rows(static_cast<std::size_t>(count), std::vector<float>(256));
  for (auto& row : rows)
    for (auto& value : row) value = uniform(generator);
  return rows;
}

class PLDATransformTests : public testing::Test {
protected:
  // Batch sizes of the recorded predictions after the warm-up of each call.
  std::vector<int64_t> batchSizes() const {
    std::vector<int64_t> sizes;
    for (const auto& call : kit.plda->calls()) {
      const auto input = call.inputs.multiArray("embeddings");
      // A call counts as the warm-up only when it is one row of 256 zeros; a real one-row batch of
      // random values never matches, so it stays in the list.
      const bool warmup = input->shape()[0] == 1 && input->floatValues() == std::vector<float>(256, 0.0f);
      if (!warmup) sizes.push_back(input->shape()[0]);
    }
    return sizes;
  }

  // A PLDA model answering with `answer` for every batch of n rows.
  static std::shared_ptr<ml::Model> pldaAnswering(const std::string& name,
                                                  std::function<ml::DictionaryFeatureProvider(int64_t n)> answer) {
    ml::ScriptedModel model;
    // The reply depends only on the batch's row count, so one script answers every batch size.
    model.predict = [answer](const ml::ScriptedCall& call) { return answer(call.input("embeddings").shape()[0]); };
    ml::ScriptedModels::registerScript(name, model);
    return ml::ScriptedModels::makeModel(name);
  }

  test::CapturedLog log;
  // The kit wraps a 0.1 s recording with no labelled speech; these tests use only its PLDA model
  // and reference projection.
  test::ScriptedDiarizer kit{std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(0.1, {}))};
};

TEST_F(PLDATransformTests, RowsRunInBatchesOfThirtyTwoAndEqualTheMatrixProduct) {
  // The phi values are passed through only to check that phiParameters returns them unchanged.
  const PLDATransform transform(kit.pldaModel(), {1.0, 2.0});
  EXPECT_EQ(transform.phiParameters(), (std::vector<double>{1.0, 2.0}));
  const struct {
    int rows;
    std::vector<int64_t> batches;
  } cases[] = {{32, {32}}, {33, {32, 1}}, {70, {32, 32, 6}}};
  for (const auto& c : cases) {
    kit.plda->clearRecords();
    // Seeding by the row count gives each case different inputs.
    const auto input = embeddings(c.rows, static_cast<uint32_t>(c.rows));
    const auto rho = transform.transform(input);
    EXPECT_EQ(batchSizes(), c.batches) << c.rows;
    ASSERT_EQ(rho.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      // Every row, batch boundaries included, must match the kit's per-row reference projection in
      // all 128 dimensions.
      const auto expected = kit.expectedRho(input[i]);
      ASSERT_EQ(rho[i].size(), 128u);
      for (std::size_t d = 0; d < 128; ++d) ASSERT_NEAR(rho[i][d], expected[d], 1e-5) << c.rows << " row " << i;
    }
  }
  kit.plda->clearRecords();
  // An empty batch returns empty without any prediction, not even the warm-up, which the check on
  // calls() below confirms after the records were cleared.
  EXPECT_TRUE(transform.transform(std::vector<std::vector<float>>{}).empty());
  EXPECT_TRUE(kit.plda->calls().empty());
  // The single-vector overload projects one embedding to the same 128 values.
  const auto single = transform.transform(embeddings(1)[0]);
  EXPECT_EQ(single.size(), 128u);
}

TEST_F(PLDATransformTests, WrongLengthsFailBeforeAnyPrediction) {
  const PLDATransform transform(kit.pldaModel(), {});
  auto input = embeddings(40);
  // Row 35 lies in the second batch, yet the length check must fire before the first batch or the
  // warm-up reaches the model.
  input[35].resize(255);
  // The batch message says "embeddings" and the single-vector one says "embedding".
  EXPECT_EQ(errorText([&] { transform.transform(input); }), "Invalid configuration: Expected 256-dim embeddings, got 255");
  EXPECT_EQ(errorText([&] { transform.transform(std::vector<float>(192)); }),
            "Invalid configuration: Expected 256-dim embedding, got 192");
  EXPECT_EQ(kit.plda->predictionCount(), 0);
}

TEST_F(PLDATransformTests, OutputsAreReadThroughTheirElementTypeAndStrides) {
  // Half-precision rows padded to 144 elements.
  const auto model = pldaAnswering("plda-half-padded", [](int64_t n) {
    // Rows are stored 144 wide in float16 and the view exposes only the first 128 columns with row
    // stride 144, so a reader ignoring strides would pick up the padding value 99; values are
    // multiples of 1/64 below 6, which float16 holds exactly, so exact equality holds.
    const ml::MultiArray storage({n, 144}, ml::DataType::float16);
    for (int64_t i = 0; i < n; ++i)
      for (int64_t d = 0; d < 144; ++d) storage.setValue({i, d}, d < 128 ? static_cast<double>(i * 128 + d) / 64.0 : 99.0);
    return ml::DictionaryFeatureProvider{{"rho", ml::MultiArray::view(storage, 0, {n, 128}, {144, 1})}};
  });
  const auto rho = PLDATransform(model, {}).transform(embeddings(3));
  ASSERT_EQ(rho.size(), 3u);
  for (int64_t i = 0; i < 3; ++i)
    for (int64_t d = 0; d < 128; ++d) EXPECT_EQ(rho[i][d], static_cast<double>(i * 128 + d) / 64.0) << i << "," << d;
}

TEST_F(PLDATransformTests, MissingOrShortOutputsFail) {
  const auto noRho = pldaAnswering("plda-no-rho", [](int64_t n) {
    // The model answers, but under a name other than "rho".
    return ml::DictionaryFeatureProvider{{"other", ml::MultiArray({n, 128}, ml::DataType::float32)}};
  });
  EXPECT_EQ(errorText([&] { PLDATransform(noRho, {}).transform(embeddings(2)); }),
            "Processing failed: PldaRho model did not produce rho output");
  const auto shortRho = pldaAnswering("plda-short", [](int64_t n) {
    // Worked: 5 rows of 100 give 500 values against 5 × 128 = 640 expected.
    return ml::DictionaryFeatureProvider{{"rho", ml::MultiArray({n, 100}, ml::DataType::float32)}};
  });
  EXPECT_EQ(errorText([&] { PLDATransform(shortRho, {}).transform(embeddings(5)); }),
            "Processing failed: PldaRho output holds 500 values, expected 640");
}

TEST_F(PLDATransformTests, CancellationIsNoticedBeforeTheNextBatch) {
  platform::CancellationSource source;
  ml::ScriptedModel model = kit.plda->model();
  // Keeping the kit's predict makes every batch return genuine outputs while the wrapper only adds
  // the cancel.
  const auto inner = model.predict;
  model.predict = [&](const ml::ScriptedCall& call) {
    // Of 70 rows the first batch holds 32, so the token is cancelled during batch one and must be
    // seen before batch two starts.
    if (call.input("embeddings").shape()[0] == 32) source.cancel();
    return inner(call);
  };
  ml::ScriptedModels::registerScript("plda-cancelling", model);
  const auto script = ml::ScriptedModels::find("plda-cancelling");
  EXPECT_THROW(PLDATransform(ml::ScriptedModels::makeModel("plda-cancelling"), {}).transform(embeddings(70), source.token()),
               platform::CancellationError);
  EXPECT_EQ(script->predictionCount(), 2);  // the warm-up and the first batch
}

TEST_F(PLDATransformTests, AFailingWarmupIsLoggedAndTheWorkGoesOn) {
  ml::ScriptedModel model = kit.plda->model();
  // Prediction number 1 is the warm-up, so only the warm-up fails.
  model.failOnPrediction = 1;
  model.predictionFailure = "warm-up refused";
  ml::ScriptedModels::registerScript("plda-cold", model);
  const auto input = embeddings(4);
  const auto rho = PLDATransform(ml::ScriptedModels::makeModel("plda-cold"), {}).transform(input);
  ASSERT_EQ(rho.size(), 4u);
  // A correct row 3 shows the real batch still ran after the failed warm-up.
  EXPECT_NEAR(rho[3][7], kit.expectedRho(input[3])[7], 1e-5);
  EXPECT_TRUE(log.contains(platform::LogLevel::debug, "OfflinePLDA", "PLDA warmup skipped due to error: "));
  // The failure's own text is logged after the fixed prefix.
  EXPECT_TRUE(log.contains(platform::LogLevel::debug, "OfflinePLDA", "warm-up refused"));
}

TEST_F(PLDATransformTests, ScoreIsTheCosineOfTwoRhoVectors) {
  std::vector<double> a(128, 0.0), b(128, 0.0);
  // a has norm 5 (3-4-5).
  a[0] = 3;
  a[5] = 4;
  b[1] = 2;
  EXPECT_NEAR(PLDATransform::score(a, a), 1.0, 1e-12);
  // a and b have no non-zero index in common, so the dot product and the score are 0.
  EXPECT_EQ(PLDATransform::score(a, b), 0.0);
  // A zero-norm vector gives 0 rather than a division by zero.
  EXPECT_EQ(PLDATransform::score(a, std::vector<double>(128, 0.0)), 0.0);
  // Vectors of different lengths score 0.
  EXPECT_EQ(PLDATransform::score(a, std::vector<double>(127, 1.0)), 0.0);
  // Two equal vectors of length 64 score 0, not 1, so only 128-long pairs give a cosine.
  EXPECT_EQ(PLDATransform::score(std::vector<double>(64, 1.0), std::vector<double>(64, 1.0)), 0.0);
  std::vector<double> c = a;
  c[5] = -4;
  // Worked: the dot product is 3·3 − 4·4 = −7 and the norms are 5 · 5 = 25.
  EXPECT_NEAR(PLDATransform::score(a, c), -7.0 / 25.0, 1e-12);
}

}  // namespace
