// The CTC model pair on the loopback hub: download into the cache, forced
// downloads, loading with the hub's recovery, the vocabulary's shapes, and
// loading straight from a folder.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModelsError.h"
#include "platform/ml/MLError.h"
#include "platform/ml/ModelFolderWriter.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/ScriptedCtcModels.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using tolvane::test::errorText;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// The repository the fake hub serves the scripted folder under; the ctc110m download tests count
// their requests against it, so it has to be the repository those downloads ask for.
const std::string ctcRepo = "TessaroInference/parakeet-ctc-110m-coreml";

// Each test starts with a freshly written scripted CTC folder, published file by file on the
// loopback hub. `folder`, `hub`, `log`, `read`, `write` and `logged` come from HubTest.
class CtcModelsTests : public test::HubTest {
protected:
  void SetUp() override {
    // The base fixture is set up first, so its state is ready before any file is published to the
    // hub.
    HubTest::SetUp();
    // The handle is kept so that tests can check how the models were loaded, such as the compute
    // units recorded for the last load.
    published = test::writeScriptedCtcFolder(source.path());
    for (const auto& entry : fs::recursive_directory_iterator(source.path()))
      if (entry.is_regular_file())
        hub.addFile(ctcRepo, fs::relative(entry.path(), source.path()).generic_string(), read(entry.path()));
  }

  // Counts the hub's requests for one file of ctcRepo. Tests take the count before and after an
  // action, so that "+1" proves exactly one refetch.
  std::size_t requestsFor(const std::string& file) {
    return hub.requestsFor(tolvane::test::FakeHub::filePath(ctcRepo, file)).size();
  }

  // Counts entries whose message contains the fragment anywhere, at any level. This lets a test
  // assert that a recovery message appears exactly once, or not at all.
  std::size_t countLogged(const std::string& fragment) const {
    std::size_t count = 0;
    for (const auto& entry : log->entries())
      if (entry.message.find(fragment) != std::string::npos) ++count;
    return count;
  }

  tolvane::test::TemporaryFolder source;
  test::ScriptedCtcModels published;
  fs::path models = folder / "Models";
  // The last component equals the variant's folder name, which is the only name a forced download
  // will remove.
  fs::path target = models / "parakeet-ctc-110m-coreml";
};

// Raw values match exactly, so case and a trailing space both give nullopt. The default cache is
// rooted at the given folders: "/r" becomes
// "/r/share/TessaroAudio/Models/parakeet-ctc-0.6b-coreml".
TEST(CtcModelVariantTests, RawValuesNamesAndRepositories) {
  EXPECT_EQ(allCtcModelVariants()[0], CtcModelVariant::ctc110m);
  EXPECT_EQ(allCtcModelVariants()[1], CtcModelVariant::ctc06b);
  EXPECT_EQ(rawValue(CtcModelVariant::ctc06b), "ctc06b");
  EXPECT_EQ(displayName(CtcModelVariant::ctc110m), "Parakeet CTC 110M (hybrid)");
  EXPECT_EQ(displayName(CtcModelVariant::ctc06b), "Parakeet CTC 0.6B (pure)");
  EXPECT_EQ(tessaro::rawValue(repo(CtcModelVariant::ctc06b)), "TessaroInference/parakeet-ctc-0.6b-coreml");
  EXPECT_EQ(ctcModelVariantFromRawValue("ctc110m"), CtcModelVariant::ctc110m);
  EXPECT_EQ(ctcModelVariantFromRawValue("CTC110M"), std::nullopt);
  EXPECT_EQ(ctcModelVariantFromRawValue("ctc110m "), std::nullopt);
  const platform::RootedFolders folders("/r");
  EXPECT_EQ(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc06b, folders),
            fs::path("/r/share/TessaroAudio/Models/parakeet-ctc-0.6b-coreml"));
}

// A key that is not a plain integer drops only its own entry, so "x", "", "1.0", " 2" and the
// too-large number are skipped, while "+5" and "-3" become 5 and -3. A non-string value, a JSON
// array or a bare string yields an empty vocabulary. Broken JSON throws.
TEST(CtcModelVariantTests, VocabularyShapes) {
  const struct {
    const char* json;
    CtcModels::Vocabulary expected;
  } cases[] = {
      {R"({"0": "a", "1": "b", "x": "c"})", {{0, "a"}, {1, "b"}}},
      {R"(["a", "b"])", {}},
      {R"({"0": "a", "1": 2})", {}},
      {R"("text")", {}},
      {R"({"+5": "p", "-3": "m", "": "e", "1.0": "f", " 2": "s", "99999999999999999999": "o"})", {{5, "p"}, {-3, "m"}}},
      {R"({})", {}},
  };
  // Streaming the JSON into the failure message names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(CtcModels::parseVocabulary(c.json), c.expected) << c.json;
  EXPECT_THROW(CtcModels::parseVocabulary("{\"0\": "), nlohmann::json::parse_error);
}

// With no folder given, download uses the variant's default cache and returns that path.
TEST_F(CtcModelsTests, DownloadFetchesOnceThenFindsTheFolderComplete) {
  const fs::path defaultFolder = CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m);
  EXPECT_EQ(CtcModels::download(std::nullopt, CtcModelVariant::ctc110m), defaultFolder);
  EXPECT_TRUE(CtcModels::modelsExist(defaultFolder));
  EXPECT_TRUE(fs::exists(defaultFolder / "tokenizer.json"));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Preparing CTC models (Parakeet CTC 110M (hybrid)) at: " + defaultFolder.string()));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully downloaded CTC models (Parakeet CTC 110M (hybrid))"));

  const std::size_t requests = hub.requestCount();
  EXPECT_EQ(CtcModels::download(std::nullopt, CtcModelVariant::ctc110m), defaultFolder);
  // An unchanged request count shows that the second call found the folder complete and made no
  // requests at all.
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_TRUE(logged(platform::LogLevel::info, "CTC models already present at: " + defaultFolder.string()));
  // The default folder is not built from the fixture's folder, so the test removes it itself.
  fs::remove_all(defaultFolder);
}

TEST_F(CtcModelsTests, ForcedDownloadReplacesTheVariantFolder) {
  CtcModels::download(target, CtcModelVariant::ctc110m);
  write(target / "stale.bin", "left over");
  const std::size_t before = requestsFor("vocab.json");
  // The trailing slash still names the variant folder: the call returns target without the slash.
  // A file left in the folder is gone afterwards, so the folder was replaced rather than merged,
  // and vocab.json is requested exactly once more.
  EXPECT_EQ(CtcModels::download(fs::path(target.string() + "/"), CtcModelVariant::ctc110m, true), target);
  EXPECT_FALSE(fs::exists(target / "stale.bin"));
  EXPECT_TRUE(CtcModels::modelsExist(target));
  EXPECT_EQ(requestsFor("vocab.json"), before + 1);
}

TEST_F(CtcModelsTests, ForcedDownloadRefusesAForeignFolderAndNeverFollowsALink) {
  const fs::path custom = models / "my-notes";
  write(custom / "notes.txt", "keep me");
  // A folder not named after the variant is refused before anything is removed, and its contents
  // survive.
  EXPECT_EQ(errorText([&] { CtcModels::download(custom, CtcModelVariant::ctc110m, true); }),
            "Failed to download ASR models: a forced download removes only a folder named parakeet-ctc-110m-coreml; "
            "refusing to remove " +
                custom.string());
  EXPECT_EQ(read(custom / "notes.txt"), "keep me");

  // The variant's name on a link to the user's folder: the link goes, the folder stays.
  fs::create_directories(models);
  // The variant's name on a symlink: the forced download removes the link and writes a real folder
  // in its place. The linked folder keeps its file and gets no vocab.json.
  fs::create_directory_symlink(custom, target);
  EXPECT_EQ(CtcModels::download(target, CtcModelVariant::ctc110m, true), target);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_TRUE(CtcModels::modelsExist(target));
  EXPECT_EQ(read(custom / "notes.txt"), "keep me");
  EXPECT_FALSE(fs::exists(custom / "vocab.json"));
}

TEST_F(CtcModelsTests, LoadReadsModelsAndVocabulary) {
  // Downloads into the empty target, then loads from it.
  const CtcModels loaded = CtcModels::downloadAndLoad(target, CtcModelVariant::ctc110m);
  EXPECT_NE(loaded.melSpectrogram, nullptr);
  EXPECT_NE(loaded.encoder, nullptr);
  EXPECT_EQ(loaded.variant, CtcModelVariant::ctc110m);
  EXPECT_EQ(loaded.configuration.computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(loaded.configuration.allowLowPrecisionAccumulationOnGPU);
  // The script records each load, so the last one shows which compute units actually reached the
  // model.
  EXPECT_EQ(published.script->loads().back().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(loaded.vocabulary, (CtcModels::Vocabulary{{0, "\u2581"}, {1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Loading CTC models (Parakeet CTC 110M (hybrid)) from: " + target.string()));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Loaded CTC vocabulary with 4 tokens from " + (target / "vocab.json").string()));
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Successfully loaded CTC models (Parakeet CTC 110M (hybrid)) and vocabulary"));
}

TEST_F(CtcModelsTests, MissingVocabularyFailsTheLoadByName) {
  test::writeScriptedCtcFolder(target, false);
  // modelsExist also requires vocab.json, so two models alone do not count as complete.
  EXPECT_FALSE(CtcModels::modelsExist(target));
  // Both models are there, so the hub has nothing to fetch.
  EXPECT_EQ(CtcModels::download(target, CtcModelVariant::ctc110m), target);
  // The load names the missing file and gives its full path.
  EXPECT_EQ(errorText([&] { CtcModels::load(target, CtcModelVariant::ctc110m); }),
            "ASR model 'vocab.json' not found at: " + (target / "vocab.json").string());
}

TEST_F(CtcModelsTests, VocabularyComesFromTheFolderTheModelsCameFrom) {
  CtcModels::download(target, CtcModelVariant::ctc110m);
  const fs::path other = models / "elsewhere";
  write(other / "vocab.json", R"({"7": "z"})");
  // `other` holds only a one-entry vocab.json ({"7": "z"}). The loaded vocabulary is still the
  // four-token one, not that file.
  const CtcModels loaded = CtcModels::load(other, CtcModelVariant::ctc110m);
  EXPECT_EQ(loaded.vocabulary.size(), 4u);
  EXPECT_EQ(loaded.vocabulary.at(1), "a");
}

TEST_F(CtcModelsTests, CancelledFirstLoadKeepsTheCache) {
  CtcModels::download(target, CtcModelVariant::ctc110m);
  platform::CancellationSource cancel;
  cancel.cancel();
  // The token is cancelled before the call, so the load throws CancellationError.
  EXPECT_THROW(CtcModels::load(target, CtcModelVariant::ctc110m, cancel.token()), platform::CancellationError);
  // Cancellation is not treated as a broken model: the cache stays and no recovery is logged.
  EXPECT_TRUE(CtcModels::modelsExist(target));
  EXPECT_EQ(countLogged("First load failed"), 0u);
}

TEST_F(CtcModelsTests, CorruptModelIsPurgedAndFetchedExactlyOnce) {
  CtcModels::download(target, CtcModelVariant::ctc110m);
  const fs::path weights = target / "AudioEncoder.mlmodelc" / "weights" / "weight.bin";
  const std::string good = read(weights);
  // Same size, different bytes, so only the contents are wrong.
  write(weights, std::string(good.size(), 'x'));
  const std::size_t before = requestsFor("AudioEncoder.mlmodelc/weights/weight.bin");

  // The load recovers: one failure log, one purge log, exactly one new request for the weight
  // file, and the original bytes are restored.
  const CtcModels loaded = CtcModels::load(target, CtcModelVariant::ctc110m);
  EXPECT_NE(loaded.encoder, nullptr);
  EXPECT_EQ(read(weights), good);
  EXPECT_EQ(countLogged("First load failed: "), 1u);
  EXPECT_EQ(countLogged("Deleting cache and re-downloading"), 1u);
  EXPECT_EQ(requestsFor("AudioEncoder.mlmodelc/weights/weight.bin"), before + 1);
}

TEST_F(CtcModelsTests, DirectLoadNeedsNoHubAndCompilesWhatDoesNotLoad) {
  const fs::path direct = folder / "direct";
  test::writeScriptedCtcFolder(direct);
  const std::size_t requests = hub.requestCount();
  // loadDirect makes no hub requests and reports the variant it was given, not one it found.
  const CtcModels loaded = CtcModels::loadDirect(direct, CtcModelVariant::ctc06b);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_EQ(loaded.variant, CtcModelVariant::ctc06b);
  EXPECT_EQ(loaded.vocabulary.size(), 4u);
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Loaded MelSpectrogram directly from: " + (direct / "MelSpectrogram.mlmodelc").string()));
  EXPECT_TRUE(logged(platform::LogLevel::info, "CTC models loaded with computeUnits: cpuAndNeuralEngine"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully loaded CTC models directly (4 vocab tokens)"));

  // An uncompiled package under the compiled name is compiled, then loaded.
  ml::ScriptedModel any;
  // Predictions return nothing. Only loading is exercised.
  any.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  ml::ScriptedModels::registerScript("ctc-direct-package", any);
  fs::remove_all(direct / "AudioEncoder.mlmodelc");
  // An uncompiled package under the compiled name fails the direct load; it is compiled, then
  // loaded.
  ml::writeModelPackage(direct / "AudioEncoder.mlmodelc", ml::scriptedManifest("ctc-direct-package", any.description),
                        {{"weights/weight.bin", "package weights", {}}});
  EXPECT_NE(CtcModels::loadDirect(direct, CtcModelVariant::ctc06b).encoder, nullptr);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Direct load failed, attempting compilation..."));

  // Neither loadable nor compilable: the compiler's error.
  write(direct / "AudioEncoder.mlmodelc" / "Manifest.json", "{");
  // A broken manifest fails both the load and the compile, and the compiler's MLError propagates.
  EXPECT_THROW(CtcModels::loadDirect(direct, CtcModelVariant::ctc06b), ml::MLError);

  fs::remove_all(direct / "MelSpectrogram.mlmodelc");
  // A missing model is reported by its name with the full .mlmodelc path.
  EXPECT_EQ(errorText([&] { CtcModels::loadDirect(direct, CtcModelVariant::ctc06b); }),
            "ASR model 'MelSpectrogram' not found at: " + (direct / "MelSpectrogram.mlmodelc").string());
}

}  // namespace
