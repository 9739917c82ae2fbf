/*
 * Checks ParakeetLanguageModels against folders of scripted compiled models under a temporary
 * root. It covers the presence check, loading of the chosen encoder and joint, both vocabulary
 * layouts, and download's early return or forced wipe. The fixture routes the system log into a
 * capturing sink, so messages can be asserted. It turns the hub's offline mode back off after each
 * test. Every model file is written from the decoder script, so the cases test file names and
 * loadability, not model behavior.
 */
#include "TessaroAudio/ASR/Parakeet/ParakeetLanguageModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "platform/log/SystemLog.h"
#include "platform/ml/ModelFolderWriter.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// A Japanese-style bundle in the files its repository requires.
ParakeetLanguageModelConfig japanese() {
  // A Japanese bundle with blank id 3072 and a joint file; cases copy it and change single fields.
  ParakeetLanguageModelConfig config;
  config.blankId = 3072;
  config.repo = Repo::parakeetJa;
  config.displayName = "Japanese";
  config.loggerCategory = "JaModels";
  config.preprocessorFile = "Preprocessor.mlmodelc";
  config.encoderFile = "Encoder.mlmodelc";
  config.decoderFile = "Decoderv2.mlmodelc";
  config.vocabularyFile = "vocab.json";
  config.jointFile = "Jointerv2.mlmodelc";
  return config;
}

// Creates the parent folders first, so a vocabulary can be written into a folder that does not
// exist yet.
void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class ParakeetLanguageModelsTests : public testing::Test {
protected:
  void SetUp() override { platform::setSystemLog(log); }
  // Offline mode is set through a static call, so it is reset here rather than left on for later
  // tests.
  void TearDown() override {
    ModelHub::setOfflineMode(false);
    platform::setSystemLog(nullptr);
  }

  // The repository folder below the temporary folder, holding `files` as
  // scripted compiled models and the vocabulary when given.
  fs::path writeFolder(const std::vector<std::string>& files, std::optional<std::string> vocabulary) {
    // The counter gives every call fresh script names, even across tests.
    static std::atomic<int> counter{0};
    scripts = test::registerScriptedParakeet("language-models-" + std::to_string(counter++));
    const fs::path folder = root.path() / std::string(folderName(Repo::parakeetJa));
    for (const auto& file : files)
      platform::ml::writeScriptedModel(folder / file, scripts.decoder->name(), scripts.decoder->model().description,
                                       {{"weights/weight.bin", std::string(64, 'w'), {}}});
    if (vocabulary) writeText(folder / "vocab.json", *vocabulary);
    // Ensures the folder exists even when no files and no vocabulary are written.
    fs::create_directories(folder);
    return folder;
  }

  std::shared_ptr<platform::CapturingLogSink> log = std::make_shared<platform::CapturingLogSink>();
  tolvane::test::TemporaryFolder root;
  test::ScriptedParakeet scripts;
};

// Each case rebuilds the folder from scratch and compares modelsExist with the expected result.
TEST_F(ParakeetLanguageModelsTests, PresenceNeedsEveryFileAndEitherEncoderWhenTwoAreOffered) {
  ParakeetLanguageModelConfig both = japanese();
  both.supportsInt8Encoder = true;
  both.fp32EncoderFile = "EncoderFp32.mlmodelc";
  ParakeetLanguageModelConfig int8Only = japanese();
  int8Only.supportsInt8Encoder = true;  // no full-precision file: encoderFile is required
  ParakeetLanguageModelConfig noJoint = japanese();
  noJoint.jointFile.reset();

  const std::vector<std::string> base{"Preprocessor.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> files = base;
    files.insert(files.end(), extra.begin(), extra.end());
    return files;
  };
  // With both encoders offered, either file suffices. int8 support alone, without fp32EncoderFile,
  // still requires Encoder.mlmodelc. Without a configured joint, the joint file is not required.
  struct Case {
    const char* name;
    ParakeetLanguageModelConfig config;
    std::vector<std::string> files;
    bool vocabulary;
    bool expected;
  } cases[] = {
      {"everything", japanese(), with({"Encoder.mlmodelc"}), true, true},
      {"no vocabulary", japanese(), with({"Encoder.mlmodelc"}), false, false},
      {"no encoder", japanese(), base, true, false},
      {"full precision only, two offered", both, with({"EncoderFp32.mlmodelc"}), true, true},
      {"int8 only, two offered", both, with({"Encoder.mlmodelc"}), true, true},
      {"neither of two", both, base, true, false},
      {"int8 support without a second file", int8Only, with({"EncoderFp32.mlmodelc"}), true, false},
      {"no joint configured", noJoint, {"Preprocessor.mlmodelc", "Decoderv2.mlmodelc", "Encoder.mlmodelc"}, true,
       true},
  };
  for (const Case& c : cases) {
    // Removing the folder first keeps files from one case out of the next.
    fs::remove_all(root.path() / std::string(folderName(Repo::parakeetJa)));
    const fs::path folder = writeFolder(c.files, c.vocabulary ? std::optional<std::string>("[]") : std::nullopt);
    EXPECT_EQ(ParakeetLanguageModels::modelsExist(c.config, folder), c.expected) << c.name;
  }
}

TEST_F(ParakeetLanguageModelsTests, LoadsTheChosenEncoderTheJointAndTheVocabulary) {
  ParakeetLanguageModelConfig config = japanese();
  config.supportsInt8Encoder = true;  // no full-precision file: "fp32" falls back to encoderFile
  const fs::path folder = writeFolder({"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc",
                                       "Jointerv2.mlmodelc"},
                                      R"(["<blk>", "▁a", "b"])");
  ModelHub::setOfflineMode(true);  // everything is on disk
  const ParakeetLanguageModels bundle = ParakeetLanguageModels::load(config, folder, false);
  EXPECT_TRUE(bundle.preprocessor && bundle.encoder && bundle.decoder && bundle.joint);
  // The array layout numbers tokens from 0 in order; the logged count of 3 is the vocabulary size.
  EXPECT_EQ(bundle.vocabulary, (TokenVocabulary{{0, "<blk>"}, {1, "▁a"}, {2, "b"}}));
  EXPECT_EQ(bundle.blankId, 3072);
  // The loaded configuration uses the CPU and Neural Engine and allows low-precision GPU
  // accumulation.
  EXPECT_EQ(bundle.configuration.computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(bundle.configuration.allowLowPrecisionAccumulationOnGPU);
  EXPECT_TRUE(log->contains("Loaded preprocessor, encoder (fp32), decoder, and joint"));
  EXPECT_TRUE(log->contains("Successfully loaded Japanese models with 3 tokens"));

  ParakeetLanguageModelConfig noJoint = japanese();
  noJoint.jointFile.reset();
  // With default arguments and no joint configured, the joint stays null and the log names the
  // default encoder.
  const ParakeetLanguageModels plain = ParakeetLanguageModels::load(noJoint, folder);
  EXPECT_EQ(plain.joint, nullptr);
  EXPECT_TRUE(log->contains("Loaded preprocessor, encoder (default), decoder"));
}

TEST_F(ParakeetLanguageModelsTests, ReadsEitherVocabularyLayoutAndRefusesAnythingElse) {
  struct Case {
    std::string json;
    std::optional<TokenVocabulary> expected;  // nullopt: the parse error
  } cases[] = {
      {R"(["x", "y"])", TokenVocabulary{{0, "x"}, {1, "y"}}},
      {R"({"5": "five", "+6": "six", "k": "skipped", "-2": "minus"})",
       TokenVocabulary{{5, "five"}, {6, "six"}, {-2, "minus"}}},
      {R"({"5": 5})", std::nullopt},
      {R"(["x", 1])", std::nullopt},
      {R"("text")", std::nullopt},
      {"not json", std::nullopt},
  };
  const fs::path folder = root.path() / "vocabularies";
  for (const Case& c : cases) {
    writeText(folder / "vocab.json", c.json);
    if (c.expected) {
      EXPECT_EQ(ParakeetLanguageModels::loadVocabulary(japanese(), folder), *c.expected) << c.json;
      continue;
    }
    try {
      ParakeetLanguageModels::loadVocabulary(japanese(), folder);
      ADD_FAILURE() << c.json << " accepted";
    } catch (const AsrModelsError& error) {
      EXPECT_STREQ(error.what(),
                   "Failed to load ASR models: Failed to parse vocab.json - expected array or dictionary format");
    }
  }

  // A missing file gives modelNotFound. The message names vocab.json, while the path shown is the
  // configured tokens.json.
  ParakeetLanguageModelConfig otherName = japanese();
  otherName.vocabularyFile = "tokens.json";
  try {
    ParakeetLanguageModels::loadVocabulary(otherName, folder);
    ADD_FAILURE() << "missing vocabulary accepted";
  } catch (const AsrModelsError& error) {
    EXPECT_EQ(error.kind(), AsrModelsError::Kind::modelNotFound);
    EXPECT_EQ(std::string(error.what()), "ASR model 'vocab.json' not found at: " + (folder / "tokens.json").string());
  }
}

TEST_F(ParakeetLanguageModelsTests, DownloadReturnsACompleteFolderAtOnceUnlessForced) {
  const std::vector<std::string> files{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc",
                                       "Jointerv2.mlmodelc"};
  const fs::path folder = writeFolder(files, "[]");
  ModelHub::setOfflineMode(true);  // any network use would fail
  // A complete folder is returned unchanged and logged, and no download is attempted.
  EXPECT_EQ(ParakeetLanguageModels::download(japanese(), folder), folder);
  EXPECT_TRUE(log->contains("Japanese models already present at: " + folder.string()));

  // Forced: the folder goes first, so the offline hub has nothing to load.
  EXPECT_THROW(ParakeetLanguageModels::download(japanese(), folder, true, false, true), DownloadError);
  // The encoder file's absence shows the folder was deleted before the failed download.
  EXPECT_FALSE(fs::exists(folder / "Encoder.mlmodelc"));
}

}  // namespace
