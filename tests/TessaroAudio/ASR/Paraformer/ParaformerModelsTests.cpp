// The Paraformer model set: required entries and completeness, the two
// vocabulary shapes, loading (compute units, packages, missing models), and
// downloads against the loopback hub, forced ones and with recovery.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Paraformer/ParaformerModels.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "tests/TessaroAudio/ASR/Paraformer/ScriptedParaformerModels.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using tolvane::test::errorText;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// The repository the loopback hub serves, and the one downloads ask for.
const std::string paraformerRepo = "TessaroInference/paraformer-large-zh-coreml";

class ParaformerModelsTests : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // Clears the shared model folder before and after each test, so no download finds files left
    // by another test.
    fs::remove_all(ParaformerModels::modelFolder());
    scripted = test::registerScriptedParaformer();
    // Writing with false gives only the fp16 set (see RequiredEntriesAndCompleteness), so the hub
    // source gets both sets by writing twice.
    test::writeScriptedParaformerFolder(source.path(), scripted, false);
    test::writeScriptedParaformerFolder(source.path(), scripted, true);
    // Every file is served under its path relative to the source, written with forward slashes.
    for (const auto& entry : fs::recursive_directory_iterator(source.path()))
      if (entry.is_regular_file())
        hub.addFile(paraformerRepo, fs::relative(entry.path(), source.path()).generic_string(), read(entry.path()));
  }
  void TearDown() override {
    fs::remove_all(ParaformerModels::modelFolder());
    HubTest::TearDown();
  }

  // Counts only file downloads (paths containing "/resolve/main/"), not other requests to the hub.
  std::size_t fileRequests() {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find("/resolve/main/") != std::string::npos) ++count;
    return count;
  }

  tolvane::test::TemporaryFolder source;
  test::ScriptedParaformer scripted;
  const fs::path target = ParaformerModels::modelFolder();
};

TEST_F(ParaformerModelsTests, RequiredEntriesAndCompleteness) {
  EXPECT_EQ(ParaformerModels::requiredFiles(ParaformerPrecision::int8),
            (ModelFileSet{"ParaformerPreprocessor.mlmodelc", "ParaformerEncoder_int8.mlmodelc",
                          "ParaformerCifAlphas.mlmodelc", "ParaformerDecoder_int8.mlmodelc", "vocab.json"}));
  EXPECT_EQ(target.filename(), "paraformer-large-zh");

  test::writeScriptedParaformerFolder(folder.path(), scripted, false);
  EXPECT_TRUE(ParaformerModels::modelsExist(folder.path(), ParaformerPrecision::fp16));
  EXPECT_FALSE(ParaformerModels::modelsExist(folder.path(), ParaformerPrecision::int8));

  // A leftover ".partial" file inside a model makes the set count as incomplete even though the
  // model's folder exists.
  write(folder / "ParaformerEncoder.mlmodelc/weights/weight.bin.partial", "half");
  EXPECT_FALSE(ParaformerModels::modelsExist(folder.path(), ParaformerPrecision::fp16));
  fs::remove(folder / "ParaformerEncoder.mlmodelc/weights/weight.bin.partial");
  // The vocabulary is required too: without vocab.json the fp16 set is no longer complete.
  fs::remove(folder / "vocab.json");
  EXPECT_FALSE(ParaformerModels::modelsExist(folder.path(), ParaformerPrecision::fp16));
}

// An array maps positions to strings. An object keeps keys that parse as integers ("+8" as 8, "09"
// as 9, "-2" as -2). It drops keys that do not parse, are empty or overflow ("x", "", the 20-digit
// key).
TEST_F(ParaformerModelsTests, VocabularyIsAnArrayOrAnObjectOfStrings) {
  const struct {
    const char* json;
    ParaformerModels::Vocabulary expected;
  } cases[] = {
      {R"(["A", "B", "C", "D"])", {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}}},
      {R"({"7": "a", "+8": "b", "x": "c", "09": "d"})", {{7, "a"}, {8, "b"}, {9, "d"}}},
      {R"({"-2": "m", "99999999999999999999": "o", "": "e"})", {{-2, "m"}}},
      {"[]", {}},
      {"{}", {}},
  };
  for (const auto& c : cases) {
    write(folder / "vocab.json", c.json);
    EXPECT_EQ(ParaformerModels::loadVocabulary(folder.path()), c.expected) << c.json;
  }
  // Non-string values and JSON that is neither an array nor an object all give the same parse
  // error.
  for (const char* json : {R"({"1": 2})", "[1, 2]", R"(["a", 2])", "not json", R"("text")"}) {
    write(folder / "vocab.json", json);
    EXPECT_EQ(errorText([&] { ParaformerModels::loadVocabulary(folder.path()); }),
              "ASR processing failed: Failed to parse vocab.json (expected array or dict)")
        << json;
  }
  fs::remove(folder / "vocab.json");
  // A missing file raises the filesystem error itself, not the parse message.
  EXPECT_THROW(ParaformerModels::loadVocabulary(folder.path()), fs::filesystem_error);
}

TEST_F(ParaformerModelsTests, LoadsEachModelOnItsUnitsAndCompilesAPackage) {
  // The fourth argument writes packages instead of compiled folders, and the assertion confirms
  // that no compiled encoder is present before loading.
  test::writeScriptedParaformerFolder(folder.path(), scripted, false, true);
  ASSERT_FALSE(fs::exists(folder / "ParaformerEncoder.mlmodelc"));
  const auto models = ParaformerModels::load(folder.path(), ParaformerPrecision::fp16);
  EXPECT_EQ(models.vocabulary.size(), 100u);
  EXPECT_EQ(models.vocabulary.at(3), "你");
  // The preprocessor loads on the CPU only, and the other three models load on the CPU with the
  // Neural Engine.
  EXPECT_EQ(scripted.preprocessor->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  for (const auto& script : {scripted.encoder, scripted.cifAlphas, scripted.decoder})
    EXPECT_EQ(script->loads().back().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_FALSE(fs::exists(folder / "ParaformerEncoder.mlmodelc"));  // nothing written back
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Paraformer (encoder/decoder: fp16, vocab: 100)"));

  // With one model removed, loading fails and names that model.
  fs::remove_all(folder / "ParaformerCifAlphas.mlmodelc");
  EXPECT_EQ(errorText([&] { ParaformerModels::load(folder.path(), ParaformerPrecision::fp16); }),
            "ASR processing failed: Paraformer model not found: ParaformerCifAlphas");
}

TEST_F(ParaformerModelsTests, DownloadFetchesOnceAndThenFindsTheFolderComplete) {
  // Asking for int8 fetches the whole repository, so the fp16 set is complete afterwards as well.
  EXPECT_EQ(ParaformerModels::download(ParaformerPrecision::int8), target);
  EXPECT_TRUE(ParaformerModels::modelsExist(target, ParaformerPrecision::int8));
  EXPECT_TRUE(ParaformerModels::modelsExist(target, ParaformerPrecision::fp16));  // both precisions come
  const std::size_t requests = hub.requestCount();
  EXPECT_EQ(ParaformerModels::download(ParaformerPrecision::fp16), target);
  // The second call finds the folder complete and sends no request at all.
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Paraformer models already present at: " + target.string()));
}

TEST_F(ParaformerModelsTests, ForcedDownloadReplacesFilesOnlyOnceTheNewOnesAreComplete) {
  ParaformerModels::download(ParaformerPrecision::fp16);
  write(target / "vocab.json", "[\"stale\"]");
  write(target / "notes.txt", "kept");

  // A failing forced download leaves everything as it was.
  hub.script(tolvane::test::FakeHub::filePath(paraformerRepo, "ParaformerDecoder.mlmodelc/coremldata.bin"),
             tolvane::test::FakeHub::status(404));
  // The 404 on one decoder file makes the forced download fail partway through.
  EXPECT_ANY_THROW(ParaformerModels::download(ParaformerPrecision::fp16, true));
  EXPECT_EQ(read(target / "vocab.json"), "[\"stale\"]");
  EXPECT_TRUE(ParaformerModels::modelsExist(target, ParaformerPrecision::fp16));
  // The failed attempt leaves no staging folder beside the model folders.
  for (const auto& entry : fs::directory_iterator(target.parent_path().parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("staging"), std::string::npos) << entry.path();

  // A successful forced download replaces vocab.json with the hub's copy and keeps files the hub
  // does not serve, such as notes.txt.
  EXPECT_EQ(ParaformerModels::download(ParaformerPrecision::fp16, true), target);
  EXPECT_EQ(read(target / "vocab.json"), read(source / "vocab.json"));
  EXPECT_EQ(read(target / "notes.txt"), "kept");
  EXPECT_TRUE(ParaformerModels::modelsExist(target, ParaformerPrecision::int8));
}

TEST_F(ParaformerModelsTests, DownloadAndLoadRepairsADamagedCache) {
  ParaformerModels::download(ParaformerPrecision::fp16);
  // The file keeps its name and only its contents change, so catching it depends on content checks
  // and not on whether the file exists.
  write(target / "ParaformerEncoder.mlmodelc/weights/weight.bin", std::string(32, 'x'));  // checksum now wrong
  const std::size_t before = fileRequests();
  const auto models = ParaformerModels::downloadAndLoad(ParaformerPrecision::fp16);
  EXPECT_EQ(models.vocabulary.size(), 100u);
  // More file requests than before show the damaged file was fetched again, and its contents match
  // the hub's copy once more.
  EXPECT_GT(fileRequests(), before);
  EXPECT_EQ(read(target / "ParaformerEncoder.mlmodelc/weights/weight.bin"), std::string(32, 'w'));
}

TEST_F(ParaformerModelsTests, OfflineWithMissingFilesNamesThem) {
  ModelHub::setOfflineMode(true);
  const std::string text = errorText([] { ParaformerModels::downloadAndLoad(ParaformerPrecision::int8); });
  // Offline mode is switched back off before any check, so a failed assertion cannot leave it on
  // for later tests.
  ModelHub::setOfflineMode(false);
  EXPECT_EQ(text.rfind("TessaroAudio offline mode: required models missing for paraformer-large-zh: ", 0), 0u) << text;
  EXPECT_NE(text.find("ParaformerEncoder_int8.mlmodelc"), std::string::npos);
  // In offline mode nothing is requested, and the error lists the missing int8 files.
  EXPECT_EQ(hub.requestCount(), 0u);
}

}  // namespace
