// The LS-EEND model wrapper on a scripted model: metadata, prediction with
// output backings, warm-up, strides, input loading, state copies and the
// hub loader.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDModel.h"

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDError.h"
#include "platform/ml/ModelFolderWriter.h"
#include "tests/TessaroAudio/Diarizer/LS-EEND/ScriptedLSEEND.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;
namespace fs = std::filesystem;

namespace {

// Each test registers the scripted model under scriptName with fresh shared data before it runs
// and unregisters it afterwards. model() and the written model folders can find the script by that
// name only during the test.
class LSEENDModelTest : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    test::registerLSEENDScript(scriptName, data);
  }
  void TearDown() override {
    ml::ScriptedModels::unregisterScript(scriptName);
    HubTest::TearDown();
  }

  LSEENDModel model() { return LSEENDModel(ml::ScriptedModels::makeModel(scriptName)); }

  // The scripted model keeps its count of produced frames in element 0 of enc_scale and adds
  // chunkSize (10) per prediction.
  static float counter(const LSEENDInput& input) { return static_cast<float>(input.state().encRetScale.value(0)); }

  std::string scriptName = "lseend-model-test";
  std::shared_ptr<test::LSEENDScriptData> data = std::make_shared<test::LSEENDScriptData>();
};

}  // namespace

TEST_F(LSEENDModelTest, PredictionWritesStateInPlaceAndDropsTheWarmUp) {
  LSEENDModel lseend = model();
  EXPECT_EQ(lseend.metadata(), test::smallMetadata());
  LSEENDInput input(lseend.metadata());
  // The probabilities' rows are padded to 16 floats.
  EXPECT_EQ(input.outputProbs().strides()[1], 16);

  input.warmupFrames = 3;
  // At counter 0 the script answers chunk frame j with timeline frame j − 3. Dropping 3 warm-up
  // frames leaves 7 frames that line up with timeline frames 0 to 6, 4 speakers each.
  const auto first = lseend.predict(input);
  ASSERT_EQ(first.size(), 7u * 4);
  for (int64_t j = 0; j < 7; ++j)
    for (int64_t s = 0; s < 4; ++s)
      EXPECT_EQ(first[static_cast<std::size_t>(j * 4 + s)], test::turnTaking(j, s)) << j << " " << s;
  EXPECT_EQ(counter(input), 10.0f);

  input.warmupFrames = 0;
  const auto second = lseend.predict(input);
  ASSERT_EQ(second.size(), 10u * 4);
  // The second chunk starts at counter 10, so its frame 0 is timeline frame 10 − 3 = 7, right
  // after the 7 frames already returned.
  EXPECT_EQ(second[0], test::turnTaking(7, 0));
  EXPECT_EQ(counter(input), 20.0f);

  // No frame left: nothing returned, the state still advances.
  for (int64_t warmup : {10, 11}) {
    input.warmupFrames = warmup;
    // A warm-up covering the whole chunk, or more, gives an empty result rather than an error.
    EXPECT_TRUE(lseend.predict(input).empty());
  }
  // Four chunks in all: the two empty calls still advanced the counter from 20 to 40.
  EXPECT_EQ(counter(input), 40.0f);
}

TEST_F(LSEENDModelTest, ProbabilitiesMustHaveAUnitInnerStride) {
  LSEENDModel lseend = model();
  LSEENDInput input(lseend.metadata());
  // Caller memory with strides {80, 8, 2} places speakers two floats apart, and predict must
  // refuse it with those strides in the message. The deleter frees the array once the MultiArray
  // lets go of it.
  auto* memory = new float[80]();
  input.setOutputProbs(ml::MultiArray::overMemory(memory, 80 * sizeof(float), {1, 10, 4}, ml::DataType::float32,
                                                  {80, 8, 2}, [](void* bytes) { delete[] static_cast<float*>(bytes); }));
  try {
    lseend.predict(input);
    ADD_FAILURE() << "accepted";
  } catch (const LSEENDError& error) {
    EXPECT_EQ(error.kind(), LSEENDError::Kind::inferenceFailed);
    EXPECT_STREQ(error.what(), "Probs innermost stride must be 1. The model produced strides: [80, 8, 2].");
  }
}

TEST_F(LSEENDModelTest, LoadInputsChecksSizesAndCountsTheMasksZeros) {
  LSEENDInput input(test::smallMetadata());
  const std::vector<float> mel(105 * 16, 0.25f);
  std::vector<float> mask(10, 1.0f);
  mask[0] = mask[1] = 0.0f;
  // Without a third argument, warmupFrames becomes the count of zeros in the mask, 2 here; an
  // explicit value such as 5 overrides it.
  input.loadInputs(mel, mask);
  EXPECT_EQ(input.warmupFrames, 2);
  EXPECT_EQ(input.melFeatures().floatValues(), mel);
  input.loadInputs(mel, mask, 5);
  EXPECT_EQ(input.warmupFrames, 5);

  // A wrong mel buffer: the mask has been copied, then the call fails.
  const std::vector<float> ones(10, 1.0f);
  try {
    input.loadInputs(std::vector<float>(100, 0.0f), ones);
    ADD_FAILURE() << "accepted";
  } catch (const LSEENDError& error) {
    EXPECT_EQ(error.kind(), LSEENDError::Kind::invalidInputSize);
    EXPECT_STREQ(error.what(), "Input size mismatch: new=100 expected=1680");
  }
  EXPECT_EQ(input.decoderMask().floatValues(), ones);
  EXPECT_THROW(input.loadInputs(mel, std::vector<float>(9, 1.0f)), LSEENDError);
  // The eight features are features, valid_mask and the six state arrays. probs is an output and
  // is not served, and enc_kv is handed out as the state's own array, which is how predictions
  // write state in place.
  EXPECT_EQ(input.featureNames().size(), 8u);
  EXPECT_FALSE(input.featureValue("probs").has_value());
  EXPECT_TRUE(input.featureValue("enc_kv")->multiArray()->isSameArray(input.state().encRetKv));
}

TEST_F(LSEENDModelTest, CopiedStateStaysWhenTheSourceAdvances) {
  LSEENDModel lseend = model();
  LSEENDInput input(lseend.metadata());
  lseend.predict(input);
  // copy() takes an independent state at counter 10, and the next prediction moves the input's
  // state to 20 without touching it.
  const LSEENDState copy = input.state().copy();
  lseend.predict(input);
  EXPECT_EQ(copy.encRetScale.value(0), 10.0);
  EXPECT_EQ(counter(input), 20.0f);
  // Putting the copy back makes the model write into it.
  input.setState(copy.copy());
  // The input now holds a copy of the copy at 10, so this prediction brings it to 20 while copy
  // itself stays at 10.
  lseend.predict(input);
  EXPECT_EQ(counter(input), 20.0f);
  // copy(target) writes the copy's values into the input's own state, taking it back to 10;
  // resetState then zeroes it.
  copy.copy(input.state());
  EXPECT_EQ(counter(input), 10.0f);
  input.resetState();
  EXPECT_EQ(counter(input), 0.0f);
}

// Three load failures: a description without the config key gives the named LSEENDError, and
// nHeads 0 fails validation. A config missing most keys ends in a JSON exception rather than an
// LSEENDError.
TEST_F(LSEENDModelTest, MetadataProblemsFailLoading) {
  const fs::path noConfig = folder / "none.mlmodelc";
  auto description = test::lseendDescription(test::smallMetadata());
  description.creatorDefinedMetadata.erase("config");
  ml::writeScriptedModel(noConfig, scriptName, description);
  try {
    LSEENDModel failed(noConfig);
    ADD_FAILURE() << "loaded";
  } catch (const LSEENDError& error) {
    EXPECT_STREQ(error.what(), "No `config` found in model metadata");
  }
  auto zeroHeads = test::smallMetadata();
  zeroHeads.nHeads = 0;
  const fs::path badHeads = folder / "heads.mlmodelc";
  ml::writeScriptedModel(badHeads, scriptName, test::lseendDescription(zeroHeads));
  EXPECT_THROW(LSEENDModel{badHeads}, LSEENDError);
  const fs::path badJson = folder / "json.mlmodelc";
  ml::writeScriptedModel(badJson, scriptName, test::lseendDescription(test::smallMetadata(), "{\"chunk_size\": 1}"));
  EXPECT_THROW(LSEENDModel{badJson}, nlohmann::json::exception);
}

// The fake hub serves every file of a written model folder under its path relative to that folder.
// The loader must place the model under Models/ls-eend/ami and log the cache miss.
TEST_F(LSEENDModelTest, HubLoaderFetchesTheStepFolderOnce) {
  const fs::path published = folder / "published";
  ml::writeScriptedModel(published / "optimized/ami/100ms/ls_eend_ami_100ms.mlmodelc", scriptName,
                         test::lseendDescription(test::smallMetadata()));
  for (const auto& entry : fs::recursive_directory_iterator(published))
    if (entry.is_regular_file())
      hub.addFile("TessaroInference/ls-eend-coreml", fs::relative(entry.path(), published).generic_string(),
                  read(entry.path()));
  const fs::path models = folder / "Models";
  const auto loaded = LSEENDModel::loadFromHuggingFace(ModelNames::LSEEND::Variant::ami,
                                                       ModelNames::LSEEND::StepSize::step100ms, models);
  EXPECT_EQ(loaded->metadata(), test::smallMetadata());
  EXPECT_TRUE(fs::exists(models / "ls-eend/ami/optimized/ami/100ms/ls_eend_ami_100ms.mlmodelc"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Models not found in cache at "));
  // An unchanged request count after the second load shows the cached folder was used without
  // contacting the hub.
  const std::size_t requests = hub.requestCount();
  LSEENDModel::loadFromHuggingFace(ModelNames::LSEEND::Variant::ami, ModelNames::LSEEND::StepSize::step100ms, models);
  EXPECT_EQ(hub.requestCount(), requests);

  // A step the hub does not have: the download finds nothing to fetch.
  try {
    // The 200 ms folder was never published, so the error names the hub path the loader expected.
    LSEENDModel::loadFromHuggingFace(ModelNames::LSEEND::Variant::ami, ModelNames::LSEEND::StepSize::step200ms, models);
    ADD_FAILURE() << "loaded";
  } catch (const LSEENDError& error) {
    EXPECT_EQ(error.kind(), LSEENDError::Kind::initializationFailed);
    EXPECT_NE(std::string(error.what()).find("HF download completed but mlmodelc missing at "), std::string::npos);
    EXPECT_NE(std::string(error.what()).find(". Expected HF path: optimized/ami/200ms/ls_eend_ami_200ms.mlmodelc"),
              std::string::npos);
  }
}
