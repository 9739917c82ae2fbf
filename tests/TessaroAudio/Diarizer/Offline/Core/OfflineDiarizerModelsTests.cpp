// The offline model set: the PLDA parameter file in its four places and its
// malformed forms, and loading the scripted set from the loopback hub.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerModels.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "platform/ml/MLError.h"
#include "tests/support/ErrorText.h"

#include <nlohmann/json.hpp>

using namespace tessaro;
namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;

namespace {

// Repository name the hub tests publish under; the loader stores it locally as
// "speaker-diarization".
const std::string diarizerRepo = "TessaroInference/speaker-diarization-coreml";

// Copies the raw float memory, four bytes per value; for example, {1.5f, -0.25f} becomes 8 bytes,
// ready to be base64-encoded into the file.
std::string floatBytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());  // little-endian machine
  return bytes;
}

class PLDAParameterFileTests : public testing::Test {
protected:
  // Creates parent folders so each case can live in its own subfolder; writes in binary so the
  // text is written byte for byte.
  void put(const std::string& relative, const std::string& text) {
    fs::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative, std::ios::binary) << text;
  }
  tolvane::test::TemporaryFolder folder;
};

// Each later copy goes to a place with higher priority, so every new result proves the order:
// "speaker-diarization-offline" lowest, then "-coreml", then "speaker-diarization", and the
// top-level file wins.
TEST_F(PLDAParameterFileTests, TopLevelCopyWinsAndSubFoldersAreSearchedInOrder) {
  put("speaker-diarization-offline/plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(floatBytes({4})));
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder.path()), std::vector<double>{4});
  put("speaker-diarization-coreml/plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(floatBytes({3})));
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder.path()), std::vector<double>{3});
  put("speaker-diarization/plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(floatBytes({2})));
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder.path()), std::vector<double>{2});
  put("plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(floatBytes({1.5f, -0.25f})));
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder.path()), (std::vector<double>{1.5, -0.25}));
}

TEST_F(PLDAParameterFileTests, FloatsAreWidenedExactlyAndTrailingBytesIgnored) {
  std::vector<float> values(128);
  // Values from -3.3 upward in steps of 0.1; exact equality holds because widening a float to
  // double never rounds.
  for (int i = 0; i < 128; ++i) values[i] = 0.1f * static_cast<float>(i) - 3.3f;
  // Two extra bytes give 514 in all: 128 whole floats plus 2 bytes, which the loader drops.
  put("plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(floatBytes(values) + "\x7f\x01"));
  const auto psi = OfflineDiarizerModels::loadPLDAPsi(folder.path());
  ASSERT_EQ(psi.size(), 128u);  // 514 bytes
  for (int i = 0; i < 128; ++i) EXPECT_EQ(psi[i], static_cast<double>(values[i])) << i;
}

TEST_F(PLDAParameterFileTests, LineBreaksInsideTheBase64AreSkipped) {
  // 40 floats make 160 bytes. The second argument chooses whether escaped line breaks go into the
  // base64 text; the check after it makes sure they were really inserted.
  const std::string bytes = floatBytes(std::vector<float>(40, 0.75f));
  put("a/plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(bytes, false));
  put("b/plda-parameters.json", test::ScriptedDiarizer::pldaParametersJson(bytes, true));
  ASSERT_NE(test::ScriptedDiarizer::pldaParametersJson(bytes, true).find("\\n"), std::string::npos);
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder / "a"), OfflineDiarizerModels::loadPLDAPsi(folder / "b"));
  EXPECT_EQ(OfflineDiarizerModels::loadPLDAPsi(folder / "b"), std::vector<double>(40, 0.75));
}

TEST_F(PLDAParameterFileTests, UnusableFilesFailWithTheirReason) {
  const std::string decodeFailure = "Processing failed: Failed to decode PLDA psi parameters";
  const std::string empty = "Processing failed: PLDA psi tensor is empty";
  const struct {
    std::string name;
    std::string json;
    std::string expected;
  } cases[] = {
      {"three bytes", test::ScriptedDiarizer::pldaParametersJson("abc"), empty},
      {"empty text", test::ScriptedDiarizer::pldaParametersJson(""), empty},
      {"number for the text", R"({"tensors": {"psi": {"data_base64": 12}}})", decodeFailure},
      {"no psi", R"({"tensors": {"phi": {"data_base64": "AAAAAA=="}}})", decodeFailure},
      {"tensors not an object", R"({"tensors": [1, 2]})", decodeFailure},
      {"not an object", R"([1, 2])", decodeFailure},
      {"broken base64", R"({"tensors": {"psi": {"data_base64": "AAAAA"}}})", decodeFailure},
      {"data after padding", R"({"tensors": {"psi": {"data_base64": "AA==AAAA"}}})", decodeFailure},
  };
  for (const auto& c : cases) {
    // Each case has its own folder named after it, so no case can see another's file.
    put(c.name + "/plda-parameters.json", c.json);
    EXPECT_EQ(errorText([&] { OfflineDiarizerModels::loadPLDAPsi(folder / c.name); }), c.expected) << c.name;
  }
}

TEST_F(PLDAParameterFileTests, MissingFileNamesTheFolderAndParseErrorsPassThrough) {
  // The missing-file message names the folder searched.
  EXPECT_EQ(errorText([&] { OfflineDiarizerModels::loadPLDAPsi(folder / "nowhere"); }),
            "Processing failed: PLDA parameters file not found in " + (folder / "nowhere").string());
  put("plda-parameters.json", "{not json");
  // Malformed JSON is not wrapped in the diarization error; the JSON library's parse error reaches
  // the caller as it is.
  EXPECT_THROW(OfflineDiarizerModels::loadPLDAPsi(folder.path()), nlohmann::json::parse_error);
}

class OfflineDiarizerModelsHubTests : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // Fills the published source with the scripted set before each test publishes it.
    kit.writeModelFolder(source.path());
  }
  std::shared_ptr<const test::LabelledRecording> recording =
      std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(1.0, {}));
  test::ScriptedDiarizer kit{recording};
  tolvane::test::TemporaryFolder source;
  fs::path models = folder / "Models";
};

TEST_F(OfflineDiarizerModelsHubTests, DownloadsTheSetAndLoadsFilterBankOnTheCpuOnly) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  // Without a configuration, three models load on all units and the filter bank is held to the
  // CPU, as the asserts below check.
  const OfflineDiarizerModels set = OfflineDiarizerModels::load(models);

  EXPECT_TRUE(fs::exists(models / "speaker-diarization" / "plda-parameters.json"));
  EXPECT_EQ(kit.segmentation->loads().back().computeUnits, ml::ComputeUnits::all);
  EXPECT_EQ(kit.embedding->loads().back().computeUnits, ml::ComputeUnits::all);
  EXPECT_EQ(kit.plda->loads().back().computeUnits, ml::ComputeUnits::all);
  EXPECT_EQ(kit.fbank->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  // The file stores floats and the set holds doubles, so the expected values are widened the same
  // way.
  const auto psi = test::ScriptedDiarizer::psi();
  EXPECT_EQ(set.pldaPsi, std::vector<double>(psi.begin(), psi.end()));
  EXPECT_GT(set.compilationDuration, 0.0);
  EXPECT_TRUE(set.segmentationModel->modelDescription().output("segments") != nullptr);
  EXPECT_TRUE(set.fbankModel->modelDescription().output("fbank_features") != nullptr);
  EXPECT_TRUE(set.embeddingModel->modelDescription().output("embedding") != nullptr);
  EXPECT_TRUE(set.pldaRhoModel->modelDescription().output("rho") != nullptr);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading offline diarization models from " + models.string()));
  EXPECT_TRUE(logged(platform::LogLevel::info, "s, computeUnits: segmentation/embedding/plda=.all, fbank=.cpuOnly)"));

  // Loaded again with the caller's units, from the cache.
  const std::size_t requests = hub.requestCount();
  // A caller's units apply to segmentation, embedding and PLDA, but the filter bank stays on the
  // CPU. The unchanged request count shows this load came from the cache.
  ml::ModelConfiguration configuration;
  configuration.computeUnits = ml::ComputeUnits::cpuAndGPU;
  OfflineDiarizerModels::load(models, configuration);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_EQ(kit.segmentation->loads().back().computeUnits, ml::ComputeUnits::cpuAndGPU);
  EXPECT_EQ(kit.fbank->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_TRUE(logged(platform::LogLevel::info, "plda=.cpuAndGPU, fbank=.cpuOnly)"));
}

TEST_F(OfflineDiarizerModelsHubTests, WithoutADirectoryTheSetLivesBelowTheDefaultModelsFolder) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  // Without a directory the set goes to the default models folder, which ends in
  // "TessaroAudio/Models".
  OfflineDiarizerModels::load();
  EXPECT_TRUE(fs::exists(OfflineDiarizerModels::defaultModelsDirectory() / "speaker-diarization" / "FBank.mlmodelc"));
  EXPECT_EQ(OfflineDiarizerModels::defaultModelsDirectory().filename(), "Models");
  EXPECT_EQ(OfflineDiarizerModels::defaultModelsDirectory().parent_path().filename(), "TessaroAudio");
}

TEST_F(OfflineDiarizerModelsHubTests, AModelTheHubLacksFailsTheLoadNamingIt) {
  // The hub lacks one model of the set, and the load error must name that model.
  fs::remove_all(source / "Embedding.mlmodelc");
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  const std::string text = errorText([&] { OfflineDiarizerModels::load(models); });
  EXPECT_NE(text.find("Embedding.mlmodelc"), std::string::npos) << text;
}

TEST_F(OfflineDiarizerModelsHubTests, AModelThatWillNotLoadPassesTheRuntimeErrorOn) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  // Re-registers the filter bank's script under the same name with a load failure, so the
  // runtime's `MLError` reaches the caller unwrapped.
  ml::ScriptedModel refusing = kit.fbank->model();
  refusing.loadFailure = "no filter bank today";
  ml::ScriptedModels::registerScript(kit.fbank->name(), refusing);
  EXPECT_THROW(OfflineDiarizerModels::load(models), ml::MLError);
}

}  // namespace
