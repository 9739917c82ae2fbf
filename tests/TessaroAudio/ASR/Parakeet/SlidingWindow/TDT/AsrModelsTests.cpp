// The model set's versions, files, errors, configuration, folder rule,
// presence check and vocabulary reader; no network.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"
#include "platform/log/SystemLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tessaro;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Checks the parts of AsrModels that need neither the hub nor a manager: per-version constants and
// file names, error texts, the optimized configuration under a supplied environment, the
// constructor's refusal of null models, how a path maps to a version folder and a version, the
// presence check, and vocabulary parsing with its failures. touch creates the parent folders and
// writes a one-byte file, which the presence test shows is enough for modelsExist. The vocabulary
// tests install a capturing log sink before each test and remove it afterwards, so their log
// checks see only their own lines.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(AsrModelVersionTests, ConstantsOfEachGeneration) {
  struct Row {
    AsrModelVersion version;
    int64_t layers, hidden, blank;
    bool fused;
    std::string folder;
  };
  // One row per version gives its decoder layers, encoder hidden size, blank id, whether the
  // encoder is fused, and the name of its folder under the default models directory.
  const Row rows[] = {
      {AsrModelVersion::v2, 2, 1024, 1024, false, "parakeet-tdt-0.6b-v2"},
      {AsrModelVersion::v3, 2, 1024, 8192, false, "parakeet-tdt-0.6b-v3"},
      {AsrModelVersion::tdtCtc110m, 1, 512, 1024, true, "parakeet-tdt-ctc-110m"},
      {AsrModelVersion::tdtJa, 2, 1024, 3072, false, "parakeet-ja"},
  };
  for (const auto& row : rows) {
    // Labels any failure with the version's case name, so a mismatch points to its row.
    SCOPED_TRACE(std::string(caseName(row.version)));
    EXPECT_EQ(decoderLayers(row.version), row.layers);
    EXPECT_EQ(encoderHiddenSize(row.version), row.hidden);
    EXPECT_EQ(blankId(row.version), row.blank);
    EXPECT_EQ(hasFusedEncoder(row.version), row.fused);
    EXPECT_EQ(AsrModels::defaultCacheDirectory(row.version),
              MLModelConfigurationUtils::defaultModelsDirectory() / row.folder);
  }
}

TEST(AsrModelVersionTests, FilesOfEachGenerationAndPrecision) {
  using P = ParakeetEncoderPrecision;
  EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::v3, P::int8), "Encoder.mlmodelc");
  EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::v3, P::int8V2), "Encoder_v2.mlmodelc");
  EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::v3, P::int4), "EncoderInt4.mlmodelc");
  // Only v3 picks its encoder file by precision. v2 and tdtJa always use Encoder.mlmodelc, and the
  // fused tdtCtc110m has no separate encoder file.
  for (auto precision : allParakeetEncoderPrecisions) {
    EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::v2, precision), "Encoder.mlmodelc");
    EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::tdtJa, precision), "Encoder.mlmodelc");
    EXPECT_EQ(AsrModelFiles::encoder(AsrModelVersion::tdtCtc110m, precision), std::nullopt);
    EXPECT_EQ(AsrModelFiles::variant(AsrModelVersion::v2, precision), std::nullopt);
  }
  EXPECT_EQ(AsrModelFiles::variant(AsrModelVersion::v3, P::int8V2), "int8-v2");
  EXPECT_EQ(AsrModelFiles::joint(AsrModelVersion::v3), "JointDecisionv3.mlmodelc");
  EXPECT_EQ(AsrModelFiles::joint(AsrModelVersion::v2), "JointDecision.mlmodelc");
  EXPECT_EQ(AsrModelFiles::decoder(AsrModelVersion::tdtJa), "Decoderv2.mlmodelc");
  EXPECT_EQ(AsrModelFiles::joint(AsrModelVersion::tdtJa), "Jointerv2.mlmodelc");
  EXPECT_EQ(AsrModelFiles::vocabulary(AsrModelVersion::tdtJa), "vocab.json");
  EXPECT_EQ(AsrModelFiles::vocabulary(AsrModelVersion::tdtCtc110m), "parakeet_vocab.json");
  // The required names are the generic ones, with JointDecision.mlmodelc and not v3's
  // JointDecisionv3.mlmodelc.
  EXPECT_EQ(AsrModels::requiredModelNames(),
            (ModelFileSet{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}));
}

TEST(AsrModelsErrorTests, MessagesAreTheUserFacingTexts) {
  EXPECT_STREQ(AsrModelsError::modelNotFound("parakeet_vocab.json", "/m/parakeet_vocab.json").what(),
               "ASR model 'parakeet_vocab.json' not found at: /m/parakeet_vocab.json");
  EXPECT_STREQ(AsrModelsError::downloadFailed("x").what(), "Failed to download ASR models: x");
  EXPECT_STREQ(AsrModelsError::loadingFailed("x").what(), "Failed to load ASR models: x");
  EXPECT_STREQ(AsrModelsError::modelCompilationFailed("x").what(),
               "Failed to compile ASR models: x. Try deleting the models and re-downloading.");
}

TEST(AsrModelsTests, OptimizedConfigurationRunsOnTheCpuUnderCI) {
  platform::MapEnvironment ci;
  // Setting a CI variable, here to an empty string, is enough to move the models to the CPU and
  // turn off low-precision accumulation.
  ci.set("CI", "");
  auto onCI = AsrModels::optimizedConfiguration(false, ci);
  EXPECT_EQ(onCI.computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_FALSE(onCI.allowLowPrecisionAccumulationOnGPU);
  platform::MapEnvironment desktop;
  auto elsewhere = AsrModels::optimizedConfiguration(true, desktop);
  EXPECT_EQ(elsewhere.computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(elsewhere.allowLowPrecisionAccumulationOnGPU);
  EXPECT_TRUE(AsrModels::optimizedPredictionOptions().outputBackings.empty());
}

TEST(AsrModelsTests, ASetNeedsItsCoreModels) {
  // A set whose core models are all null is refused with invalid_argument.
  EXPECT_THROW(AsrModels(nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}, AsrModelVersion::v3),
               std::invalid_argument);
}

TEST(AsrModelsTests, FilesLiveInTheVersionFolderBesideTheGivenOne) {
  // The last path component is replaced by the version's folder, and a trailing slash gives the
  // same result. A path that already names the version folder stays as it is.
  EXPECT_EQ(AsrModels::modelFolder("/m/custom", AsrModelVersion::v3), fs::path("/m/parakeet-tdt-0.6b-v3"));
  EXPECT_EQ(AsrModels::modelFolder("/m/custom/", AsrModelVersion::v3), fs::path("/m/parakeet-tdt-0.6b-v3"));
  EXPECT_EQ(AsrModels::modelFolder("/m/parakeet-ja", AsrModelVersion::tdtJa), fs::path("/m/parakeet-ja"));
}

TEST(AsrModelsTests, VersionIsReadFromThePath) {
  // The match ignores case, an unknown folder falls back to v3, and a path that names both v3 and
  // v2 yields v2.
  const std::pair<std::string, AsrModelVersion> cases[] = {
      {"/m/PARAKEET-TDT-CTC-110M", AsrModelVersion::tdtCtc110m},
      {"/m/other", AsrModelVersion::v3},
      {"/m/parakeet-tdt-0.6b-v3/parakeet-tdt-0.6b-v2", AsrModelVersion::v2},
      {"/m/parakeet-ja", AsrModelVersion::tdtJa},
  };
  for (const auto& [path, version] : cases) EXPECT_EQ(AsrModels::versionFromPath(path), version) << path;
}

TEST(AsrModelsTests, PresenceNeedsEveryModelAndTheVocabulary) {
  tolvane::test::TemporaryFolder folder;
  const fs::path models = folder / "parakeet-tdt-0.6b-v3";
  EXPECT_FALSE(AsrModels::modelsExist(models, AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  for (auto name : {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"})
    fs::create_directories(models / name);
  EXPECT_FALSE(AsrModels::modelsExist(models, AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  touch(models / "parakeet_vocab.json");
  EXPECT_TRUE(AsrModels::modelsExist(models, AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  // int4 needs EncoderInt4.mlmodelc, which is absent, so presence fails for that precision.
  EXPECT_FALSE(AsrModels::modelsExist(models, AsrModelVersion::v3, ParakeetEncoderPrecision::int4));
  EXPECT_TRUE(AsrModels::modelsExist(models));
  // Any folder beside the model folder checks the model folder.
  EXPECT_TRUE(AsrModels::modelsExist(folder / "custom", AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  // This path resolves to folder/missing/parakeet-tdt-0.6b-v3, which does not exist.
  EXPECT_FALSE(AsrModels::modelsExist(folder / "missing" / "deeper", AsrModelVersion::v3,
                                      ParakeetEncoderPrecision::int8));
}

class VocabularyTests : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  void TearDown() override { platform::setSystemLog(nullptr); }

  // Each call overwrites the v3 vocabulary file in binary mode and returns the folder that holds
  // it.
  fs::path write(const std::string& text) {
    fs::create_directories(models);
    std::ofstream(models / "parakeet_vocab.json", std::ios::binary) << text;
    return models;
  }

  tolvane::test::TemporaryFolder folder;
  fs::path models = folder / "parakeet-tdt-0.6b-v3";
  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
};

TEST_F(VocabularyTests, ArraysAndObjectsOfStringsGiveTheTokenMap) {
  // Array positions become ids. Object keys are read as integers: "+6" and "-2" are kept, while
  // "k", "99999999999" and "1e3" are dropped. An empty array or object gives an empty map, which
  // logs 0 tokens.
  const std::pair<std::string, TokenVocabulary> cases[] = {
      {R"(["<unk>", "\u2581a"])", {{0, "<unk>"}, {1, "\u2581a"}}},
      {R"({"5": "x", "+6": "y", "k": "z", "-2": "w", "99999999999": "big", "1e3": "e"})",
       {{5, "x"}, {6, "y"}, {-2, "w"}}},
      {"[]", {}},
      {"{}", {}},
  };
  for (const auto& [text, expected] : cases) {
    write(text);
    EXPECT_EQ(AsrModels::loadVocabulary(models, AsrModelVersion::v3), expected) << text;
  }
  EXPECT_TRUE(log->contains("Loaded vocabulary with 0 tokens from " + (models / "parakeet_vocab.json").string()));
}

TEST_F(VocabularyTests, MalformedFilesAreRefusedWithTheirReason) {
  // A non-string value gives an unexpected-format error. Invalid JSON, a bare string and empty
  // text fail parsing. Each failure is loadingFailed, and its detail carries the reason.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"5": 3})", "Vocabulary file has unexpected format"},
      {R"(["a", null])", "Vocabulary file has unexpected format"},
      {"not json", "Vocabulary parsing failed"},
      {R"("bare")", "Vocabulary parsing failed"},
      {"", "Vocabulary parsing failed"},
  };
  for (const auto& [text, detail] : cases) {
    write(text);
    try {
      AsrModels::loadVocabulary(models, AsrModelVersion::v3);
      FAIL() << text;
    } catch (const AsrModelsError& error) {
      EXPECT_EQ(error.kind(), AsrModelsError::Kind::loadingFailed) << text;
      EXPECT_EQ(error.detail(), detail) << text;
    }
  }
  EXPECT_TRUE(log->contains("Failed to load or parse vocabulary file at " + (models / "parakeet_vocab.json").string()));
}

TEST_F(VocabularyTests, MissingFileIsModelNotFound) {
  try {
    // The path is resolved to the tdtJa folder beside custom, where the vocabulary file is
    // vocab.json. The missing file gives modelNotFound with that full path in the message.
    AsrModels::loadVocabulary(folder / "custom", AsrModelVersion::tdtJa);
    FAIL();
  } catch (const AsrModelsError& error) {
    const fs::path file = folder / "parakeet-ja" / "vocab.json";
    EXPECT_EQ(error.kind(), AsrModelsError::Kind::modelNotFound);
    EXPECT_EQ(std::string(error.what()), "ASR model 'vocab.json' not found at: " + file.string());
    EXPECT_TRUE(log->contains("Vocabulary file not found at " + file.string() +
                              ". Please ensure the vocab file is downloaded with the models."));
  }
}

}  // namespace
