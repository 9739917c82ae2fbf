// The extractor's model checks, the input shapes it resolves from the models'
// constraints, and one embedding for a span of a recording.

#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/Diarizer/CapturedLog.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaro;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

using Kind = ml::ShapeConstraint::Kind;

// Declares a float32 array feature. With an empty shape and the default constraint, it declares no
// usable size.
ml::FeatureDescription array(const std::string& name, std::vector<int64_t> shape, ml::ShapeConstraint constraint = {}) {
  return ml::ModelDescription::arrayFeature(name, ml::DataType::float32, std::move(shape), std::move(constraint));
}

// Registers a scripted model that has only a description. Its predict returns an empty dictionary,
// so these models serve the construction checks, not runs.
std::shared_ptr<ml::Model> describedModel(const std::string& name, std::vector<ml::FeatureDescription> inputs,
                                          std::vector<ml::FeatureDescription> outputs) {
  ml::ScriptedModel model;
  model.description.inputs = std::move(inputs);
  model.description.outputs = std::move(outputs);
  model.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  ml::ScriptedModels::registerScript(name, model);
  return ml::ScriptedModels::makeModel(name);
}

float cosine(const std::vector<float>& a, const std::vector<float>& b) {
  float dot = 0, na = 0, nb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  return dot / std::sqrt(na * nb);
}

class OfflineEmbeddingExtractorTests : public testing::Test {
protected:
  // The FBANK and embedding outputs have fixed fbank_features and embedding shapes. Only the audio
  // and weights inputs vary, and PLDA comes from the kit.
  OfflineEmbeddingExtractor extractorWith(const ml::FeatureDescription& audio, const ml::FeatureDescription& weights,
                                          int64_t batchSize = 32) {
    // The counter suffix gives each extractor freshly named scripted models.
    const std::string suffix = std::to_string(counter_++);
    const auto fbank = describedModel("fbank-" + suffix, {audio}, {array("fbank_features", {1, 80, 998})});
    const auto embedding = describedModel("embedding-" + suffix, {array("fbank_features", {1, 80, 998}), weights},
                                          {array("embedding", {1, 256})});
    OfflineDiarizerConfig config;
    config.embedding.batchSize = batchSize;
    return OfflineEmbeddingExtractor(fbank, embedding, PLDATransform(kit.pldaModel(), {}), config);
  }

  test::CapturedLog log;
  // A 0.1 s recording with no speakers; tests in this fixture use only the kit's PLDA model.
  test::ScriptedDiarizer kit{std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(0.1, {}))};
  int counter_ = 0;
};

TEST_F(OfflineEmbeddingExtractorTests, InputShapesComeFromTheModelsConstraints) {
  const auto weights = array("weights", {1, 589});
  // In these cases audioSampleCount stays at the 160000-sample window, even when the declared
  // shape is larger or smaller. The exception is a zero last dimension after a batch dimension,
  // where both the count and that dimension become 1. Enumerated constraints give their first
  // shape, and ranges give their lower bounds.
  const struct {
    std::string name;
    ml::FeatureDescription audio;
    int64_t samples;
    std::vector<int64_t> shape;
  } cases[] = {
      {"fixed window", array("audio", {1, 1, 160000}), 160000, {1, 1, 160000}},
      {"flexible last, batch dimension before", array("audio", {1, 1, 0}), 1, {1, 1, 1}},
      // The fallback shape has three entries; the declared two take the first two.
      {"flexible last, nothing usable before", array("audio", {1, 0}), 160000, {1, 1}},
      {"more than a window", array("audio", {1, 1, 200000}), 160000, {1, 1, 200000}},
      {"enumerated", array("audio", {}, {Kind::enumerated, {{1, 80000}, {1, 1, 4}}, {}}), 160000, {1, 80000}},
      {"ranges only", array("audio", {}, {Kind::range, {}, {{1, 1}, {0, 4}, {16000, -1}}}), 160000, {1, 1, 16000}},
      {"nothing declared", array("audio", {}), 160000, {1, 1, 160000}},
  };
  for (const auto& c : cases) {
    const auto extractor = extractorWith(c.audio, weights);
    EXPECT_EQ(extractor.audioSampleCount(), c.samples) << c.name;
    EXPECT_EQ(extractor.fbankInputShape(), c.shape) << c.name;
  }
  // The declared frame range {1, -1} still resolves to the 589 frames of a window.
  const auto flexibleWeights =
      extractorWith(array("audio", {1, 1, 160000}), array("weights", {1, 0}, {Kind::range, {}, {{1, 1}, {1, -1}}}));
  EXPECT_EQ(flexibleWeights.weightFrameCount(), 589);
  EXPECT_EQ(flexibleWeights.weightInputShape(), (std::vector<int64_t>{1, 589}));
  // At construction, the resolved shapes, frame count, batch cap and output name are logged at
  // debug.
  EXPECT_TRUE(log.contains(platform::LogLevel::debug, "OfflineEmbedding",
                           "Offline embedding configured with FBANK input audio[1×1×160000] → fbank_features; "
                           "embedding consumes fbank_features + weights[1×589] (frames=589), maxBatch=32, "
                           "output=embedding"));
}

TEST_F(OfflineEmbeddingExtractorTests, BatchLimitStaysWithinOneAndThirtyTwo) {
  // The batch size is clamped to [1, 32]: 0 and -4 give 1, 7 stays 7, and 100 gives 32.
  for (auto [size, limit] : {std::pair{0, 1}, {-4, 1}, {7, 7}, {100, 32}}) {
    EXPECT_EQ(extractorWith(array("audio", {1, 1, 160000}), array("weights", {1, 589}), size).modelBatchLimit(), limit)
        << size;
  }
}

TEST_F(OfflineEmbeddingExtractorTests, FailedChecksLogTheirLineAndLeaveNoExtractor) {
  const auto audio = array("audio", {1, 1, 160000});
  const auto features = array("fbank_features", {1, 80, 998});
  const auto weights = array("weights", {1, 589});
  const auto embeddingOut = array("embedding", {1, 256});
  // Right name but not a multiarray, so it fails the same check as a missing output.
  ml::FeatureDescription scalarFeatures{"fbank_features", ml::FeatureType::float64, false, std::nullopt};
  // A multiArray audio input without a constraint fails the same as having no audio input at all.
  ml::FeatureDescription constraintlessAudio{"audio", ml::FeatureType::multiArray, false, std::nullopt};
  const struct {
    std::string name;
    std::vector<ml::FeatureDescription> fbankInputs, fbankOutputs, embeddingInputs, embeddingOutputs;
    std::string message;
  } cases[] = {
      {"no audio", {array("samples", {1, 1, 160000})}, {features}, {features, weights}, {embeddingOut},
       "FBANK model is missing `audio` multiarray input; required for offline pipeline"},
      {"audio without constraint", {constraintlessAudio}, {features}, {features, weights}, {embeddingOut},
       "FBANK model is missing `audio` multiarray input; required for offline pipeline"},
      {"no features out", {audio}, {array("mel", {1})}, {features, weights}, {embeddingOut},
       "FBANK model missing `fbank_features` multiarray output"},
      {"features out not an array", {audio}, {scalarFeatures}, {features, weights}, {embeddingOut},
       "FBANK model missing `fbank_features` multiarray output"},
      {"no features in", {audio}, {features}, {weights}, {embeddingOut},
       "Embedding model missing `fbank_features` multiarray input"},
      {"no weights", {audio}, {features}, {features}, {embeddingOut}, "Embedding model missing `weights` multiarray input"},
      {"no embedding", {audio}, {features}, {features, weights}, {array("vector", {1, 256})},
       "Embedding model missing `embedding` multiarray output"},
  };
  for (const auto& c : cases) {
    const std::string suffix = std::to_string(counter_++);
    const auto fbank = describedModel("check-fbank-" + suffix, c.fbankInputs, c.fbankOutputs);
    const auto embedding = describedModel("check-embedding-" + suffix, c.embeddingInputs, c.embeddingOutputs);
    // Each failed check throws with a "Processing failed: " prefix and also logs the bare message
    // at error level.
    EXPECT_EQ(errorText([&] {
                OfflineEmbeddingExtractor(fbank, embedding, PLDATransform(kit.pldaModel(), {}), OfflineDiarizerConfig());
              }),
              "Processing failed: " + c.message)
        << c.name;
    EXPECT_TRUE(log.contains(platform::LogLevel::error, "OfflineEmbedding", c.message)) << c.name;
  }
  OfflineDiarizerConfig huge;
  // A window duration this large also fails construction.
  huge.segmentation.windowDurationSeconds = 1e300;
  EXPECT_THROW(OfflineEmbeddingExtractor(kit.fbankModel(), kit.embeddingModel(), PLDATransform(kit.pldaModel(), {}), huge),
               OfflineDiarizationError);
}

class EmbedSpanTests : public testing::Test {
protected:
  // A kit with 1 s windows of 16000 samples, 3200-sample steps and 589 weight frames. The config's
  // window is set to 1.0 s to match it.
  EmbedSpanTests() {
    test::DiarizerKitOptions options;
    options.windowSamples = 16000;
    options.stepSamples = 3200;
    options.segmentationFrames = 50;
    options.weightFrames = 589;
    kit = std::make_unique<test::ScriptedDiarizer>(recording, options);
    config.segmentation.windowDurationSeconds = 1.0;
    extractor = std::make_unique<OfflineEmbeddingExtractor>(kit->fbankModel(), kit->embeddingModel(),
                                                            PLDATransform(kit->pldaModel(), {}), config);
  }

  // These read the inputs of the most recent embedding and FBANK calls, which are the ones the
  // last embedSpan made.
  std::vector<float> lastWeights() const {
    return kit->embedding->calls().back().inputs.multiArray("weights")->floatValues();
  }
  std::vector<float> lastAudio() const { return kit->fbank->calls().back().inputs.multiArray("audio")->floatValues(); }

  test::CapturedLog log;
  std::shared_ptr<test::LabelledRecording> recording = std::make_shared<test::LabelledRecording>(
      test::makeLabelledRecording(4.0, {{0, 0.0, 1.2}, {1, 2.0, 3.2}, {2, 3.4, 4.0}}, 9));
  std::unique_ptr<test::ScriptedDiarizer> kit;
  OfflineDiarizerConfig config;
  std::unique_ptr<OfflineEmbeddingExtractor> extractor;
};

TEST_F(EmbedSpanTests, TheSpanIsActiveFromTheWindowStartScaledToItsShare) {
  const ArrayAudioSampleSource source(recording->samples);
  // The span 2.1 s to 2.6 s lies inside speaker 1's turn, which runs from 2.0 to 3.2 s.
  const auto embedding = extractor->embedSpan(source, 2.1, 2.6);  // half a window
  const auto weights = lastWeights();
  EXPECT_EQ(std::count(weights.begin(), weights.end(), 1.0f), 295);  // 589 × 0.5 = 294.5, away from zero
  EXPECT_EQ(weights[294], 1.0f);
  EXPECT_EQ(weights[295], 0.0f);
  const auto audio = lastAudio();
  // The window starts at 2.1 × 16000 = 33600 and holds 0.5 s, or 8000 samples, of audio. The rest
  // of the 16000-sample window is zero.
  EXPECT_EQ(audio[0], recording->samples[33600]);
  EXPECT_EQ(audio[7999], recording->samples[41599]);
  EXPECT_EQ(audio[8000], 0.0f);
  EXPECT_GT(cosine(embedding, kit->speakerVector(1)), 0.99f);

  // Longer than a window: cut to the window, every weight active.
  const auto whole = extractor->embedSpan(source, -0.5, 3.0);
  EXPECT_EQ(lastWeights(), std::vector<float>(589, 1.0f));
  EXPECT_EQ(lastAudio()[0], recording->samples[0]);  // a negative start reads from sample 0
  EXPECT_GT(cosine(whole, kit->speakerVector(0)), 0.99f);
}

TEST_F(EmbedSpanTests, EmptySpansFailWithTheirTimes) {
  const ArrayAudioSampleSource source(recording->samples);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double start, end;
    std::string text;
  } cases[] = {
      {2.0, 1.5, "[2.0s, 1.5s)"}, {1.5, 1.5, "[1.5s, 1.5s)"}, {4.0, 5.0, "[4.0s, 5.0s)"},
      {nan, 1.0, "[nans, 1.0s)"}, {0.5, nan, "[0.5s, nans)"}, {-inf, inf, "[-infs, infs)"},
      {1e300, 2e300, "[1e+300s, 2e+300s)"},
  };
  const int64_t calls = kit->fbank->predictionCount();
  for (const auto& c : cases) {
    EXPECT_EQ(errorText([&] { extractor->embedSpan(source, c.start, c.end); }),
              "Processing failed: embedSpan: empty span " + c.text);
  }
  // No failing span reaches the FBANK model, so every span check runs before any model call.
  EXPECT_EQ(kit->fbank->predictionCount(), calls);
}

}  // namespace
