// Loading the offline Sortformer model: a compiled folder, a package that is
// compiled first, and the hub bundle.

#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerModels.h"

#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"
#include "platform/ml/MLError.h"
#include "platform/ml/ModelFolderWriter.h"
#include "tests/TessaroAudio/Diarizer/Sortformer/Offline/ScriptedSortformer.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include <gtest/gtest.h>

using namespace tessaro;
namespace ml = platform::ml;
namespace fs = std::filesystem;

namespace {

// One script name is shared by every test here; SetUp registers it and TearDown removes it.
const std::string scriptName = "offline-sortformer-echo";

// Answers the window's first band back, so the written input can be read.
void registerEcho() {
  ml::ScriptedModel model;
  model.description = test::sortformerDescription();
  // Echoes its input back. Slot 0 of output frame f carries band 1 of mel frame f × 8, and slot 1
  // of frame 0 carries mel_length, so a test can read both the layout and the length the models
  // wrote.
  model.predict = [](const ml::ScriptedCall& call) {
    const auto mel = call.input("mel");
    std::vector<float> values(384 * 4, 0.0f);
    // Indexes the [1, 128, 3072] input band first, then frame.
    for (int64_t f = 0; f < 384; ++f) values[static_cast<std::size_t>(f * 4)] = static_cast<float>(mel.value({0, 1, f * 8}));
    values[1] = static_cast<float>(call.input("mel_length").value(0));
    return ml::DictionaryFeatureProvider{{"speaker_preds", ml::MultiArray::fromFloats({1, 384, 4}, values)}};
  };
  ml::ScriptedModels::registerScript(scriptName, std::move(model));
}

class OfflineSortformerModelsTest : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    registerEcho();
  }
  void TearDown() override {
    ml::ScriptedModels::unregisterScript(scriptName);
    HubTest::TearDown();
  }
};

}  // namespace

TEST_F(OfflineSortformerModelsTest, RunWritesBandMajorAndZeroesThePadding) {
  const auto config = OfflineSortformerConfig::offlineV2_1();
  OfflineSortformerModels models(config, ml::ScriptedModels::makeModel(scriptName), 0);
  // The input buffer is band-major and one full window wide.
  EXPECT_EQ(models.melArray.shape(), (std::vector<int64_t>{1, 128, 3072}));
  EXPECT_EQ(models.melLengthArray.dataType(), ml::DataType::int32);
  // 100 frames whose band 1 holds the frame number + 1.
  std::vector<float> mel(100 * 128, 0.0f);
  // The input is frame-major with 128 bands per frame; band 1 of frame f holds f + 1, so each
  // echoed value names its source frame.
  for (int64_t f = 0; f < 100; ++f) mel[static_cast<std::size_t>(f * 128 + 1)] = static_cast<float>(f + 1);
  // Filling with 7 checks that a run overwrites stale padding rather than leaving it in place.
  models.melArray.fill(7.0);  // what an earlier, longer window left behind
  const auto preds = models.runOffline(mel, 100);
  // mel_length is the 100 valid frames.
  EXPECT_EQ(preds[1], 100.0f);
  for (int64_t f = 0; f < 384; ++f) {
    // Output frame f reads mel frame f × 8. Frames 0 to 12 reach mel frames 0 to 96 and read 1 to
    // 97; from frame 13 (mel frame 104) on, the padding must read 0, not 7.
    const float expected = f * 8 < 100 ? static_cast<float>(f * 8 + 1) : 0.0f;
    EXPECT_EQ(preds[static_cast<std::size_t>(f * 4)], expected) << f;
  }
  // More valid frames than a window holds are cut to the window.
  std::vector<float> longMel(4000 * 128, 1.0f);
  // 4000 valid frames are cut to the 3072 a window holds.
  EXPECT_EQ(models.runOffline(longMel, 4000)[1], 3072.0f);
}

TEST_F(OfflineSortformerModelsTest, LoadsACompiledFolderOrCompilesAPackage) {
  const fs::path compiled = folder / "SortformerOffline_v2.1.mlmodelc";
  // A compiled .mlmodelc folder loads directly with the requested compute units.
  ml::writeScriptedModel(compiled, scriptName, test::sortformerDescription());
  const auto fromFolder = OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), compiled,
                                                        ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(fromFolder.mainModel->configuration().computeUnits, ml::ComputeUnits::cpuOnly);
  // The measured duration is non-negative, and both log lines report the load.
  EXPECT_GE(fromFolder.compilationDuration, 0.0);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded offline Sortformer model in "));
  EXPECT_TRUE(logged(platform::LogLevel::info, "s (computeUnits=0)"));

  const fs::path package = folder / "SortformerOffline_v2.1.mlpackage";
  // A package is compiled before loading; one zero frame then echoes a mel_length of 1.
  ml::writeModelPackage(package, ml::scriptedManifest(scriptName, test::sortformerDescription()));
  const auto fromPackage = OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), package);
  EXPECT_EQ(fromPackage.runOffline(std::vector<float>(128, 0.0f), 1)[1], 1.0f);

  // A missing folder fails with the ML framework's own error.
  EXPECT_THROW(OfflineSortformerModels::load(OfflineSortformerConfig::offlineV2_1(), folder / "absent.mlmodelc"),
               ml::MLError);
}

TEST_F(OfflineSortformerModelsTest, HubLoaderFetchesThePrecisionsBundle) {
  const fs::path published = folder / "published";
  // Publishes only the palettized compiled model, under the repository path v3/palettized.
  ml::writeScriptedModel(published / "v3/palettized/SortformerOffline_v2.1.mlmodelc", scriptName,
                         test::sortformerDescription());
  // Each regular file is added to the test hub under its path relative to `published`, as a
  // repository listing.
  for (const auto& entry : fs::recursive_directory_iterator(published))
    if (entry.is_regular_file())
      hub.addFile("TessaroInference/diar-streaming-sortformer-coreml",
                  fs::relative(entry.path(), published).generic_string(), read(entry.path()));
  auto config = OfflineSortformerConfig::offlineV2_1();
  // The precision chooses which bundle folder is fetched.
  config.precision = ModelNames::Sortformer::ModelPrecision::palettized;
  const fs::path models = folder / "Models";
  const auto loaded = OfflineSortformerModels::loadFromHuggingFace(config, models, ml::ComputeUnits::cpuOnly);
  // Downloaded files land under Models/sortformer, keeping the repository's layout.
  EXPECT_TRUE(fs::exists(models / "sortformer/v3/palettized/SortformerOffline_v2.1.mlmodelc"));
  EXPECT_EQ(loaded.config, config);
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Downloading offline Sortformer model: v3/palettized/SortformerOffline_v2.1.mlmodelc..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Offline Sortformer model loaded from HuggingFace in "));

  // The fp16 bundle is not published: the hub's error passes through.
  EXPECT_ANY_THROW(OfflineSortformerModels::loadFromHuggingFace(OfflineSortformerConfig::offlineV2_1(), models));
}
