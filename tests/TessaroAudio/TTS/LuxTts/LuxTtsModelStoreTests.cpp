/*
 * Exercises LuxTtsModelStore and LuxTtsResourceDownloader against a fake hub and scripted CoreML
 * models written into a temporary Models folder. The store either finds a complete repository on
 * disk or downloads the requested variant's files. loadIfNeeded then loads the TextEncoder and
 * FmDecoder models and the tokenizer, while each vocoder loads only when first asked for with a
 * frame count. Anything not yet loaded throws the not-initialized error, a failed load keeps what
 * did load, and unload drops the models but keeps the files.
 */
#include "TessaroAudio/TTS/LuxTts/LuxTtsModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsError.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsResourceDownloader.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/LuxTts/ScriptedLuxTts.h"
#include "tests/support/ErrorText.h"

#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using tolvane::test::FakeHub;

constexpr const char* kRepo = "TessaroInference/luxtts-coreml";
const std::string kNotInitialized = "LuxTTS is not initialized. Call initialize() first.";

class LuxTtsModelStoreTest : public HubTest {
protected:
  // The models root the store is given; ensureModels returns its "luxtts" subfolder, the
  // repository.
  fs::path base() const { return folder.path() / "Models"; }
  fs::path repository() const { return base() / "luxtts"; }
  std::vector<ml::ComputeUnits> units(const std::string& file) const {
    std::vector<ml::ComputeUnits> result;
    for (const auto& load : models.script(file)->loads()) result.push_back(load.computeUnits);
    return result;
  }
  // Serves every file of a repository written to a staging folder.
  void serve(const fs::path& staged) {
    for (const auto& entry : fs::recursive_directory_iterator(staged)) {
      // Every regular file under the staging folder is offered under its path relative to that
      // folder, with forward slashes as in hub paths.
      if (entry.is_regular_file()) hub.addFile(kRepo, fs::relative(entry.path(), staged).generic_string(), read(entry.path()));
    }
  }
  ScriptedLuxTts models{"store-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(LuxTtsModelStoreTest, FilesInTheCacheAreUsedWithoutARequest) {
  models.writeRepository(base(), "ane");
  // With a complete repository on disk, ensureModels returns it without a single hub request.
  EXPECT_EQ(LuxTtsResourceDownloader::ensureModels(base(), "ane"), repository());
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "LuxTTS assets found in cache at " + repository().string()));
}

TEST_F(LuxTtsModelStoreTest, OneMissingFileFetchesTheVariant) {
  const fs::path staged = folder.path() / "staged";
  models.writeRepository(staged, "gpu");
  models.writeRepository(staged, "ane");
  serve(staged / "luxtts");
  // Only the gpu variant exists locally, and removing config.json leaves it incomplete, so
  // loadIfNeeded must download.
  models.writeRepository(base(), "gpu");
  fs::remove(repository() / "config.json");
  LuxTtsModelStore store(base(), "gpu");
  store.loadIfNeeded();
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading LuxTTS CoreML assets (gpu/) from HuggingFace\u2026"));
  EXPECT_TRUE(fs::exists(repository() / "config.json"));
  // Fetching one variant brings the shared files and that variant's folder only; no ane file is
  // ever requested.
  EXPECT_FALSE(fs::exists(repository() / "ane")) << "another variant's models";
  EXPECT_TRUE(hub.requestsFor(FakeHub::filePath(kRepo, "ane/FmDecoder.mlmodelc/manifest.json")).empty());
  EXPECT_EQ(store.tokenizer()->padId(), 0);
}

TEST_F(LuxTtsModelStoreTest, ADownloadFailureIsTheVoicesErrorAndLoadsNothing) {
  HFClient::setOfflineMode(true);
  LuxTtsModelStore store(base(), "gpu");
  try {
    store.loadIfNeeded();
    FAIL() << "loaded without files";
  } catch (const LuxTtsError& error) {
    EXPECT_EQ(error.kind(), LuxTtsError::Kind::downloadFailed);
    // rfind from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(std::string(error.what()).rfind("LuxTTS model download failed: ", 0), 0u) << error.what();
  }
  EXPECT_EQ(errorText([&] { store.textEncoder(); }), kNotInitialized);
}

TEST_F(LuxTtsModelStoreTest, ComputeUnitsFollowTheVariantUnlessOverridden) {
  HFClient::setOfflineMode(true);
  struct Case {
    std::string variant;
    std::optional<ml::ComputeUnits> override;
    ml::ComputeUnits upFront, vocoder;
  };
  // In these cases, gpu puts every model on CPU and GPU. ane puts the encoder and decoder on the
  // neural engine but the vocoder on CPU and GPU. An override applies to all three.
  for (const Case& c : std::vector<Case>{
           {"gpu", std::nullopt, ml::ComputeUnits::cpuAndGPU, ml::ComputeUnits::cpuAndGPU},
           {"ane", std::nullopt, ml::ComputeUnits::cpuAndNeuralEngine, ml::ComputeUnits::cpuAndGPU},
           {"ane", ml::ComputeUnits::cpuOnly, ml::ComputeUnits::cpuOnly, ml::ComputeUnits::cpuOnly}}) {
    fs::remove_all(base());
    ScriptedLuxTts set("units-" + c.variant + (c.override ? "-override" : ""));
    set.writeRepository(base(), c.variant);
    LuxTtsModelStore store(base(), c.variant, c.override);
    store.loadIfNeeded();
    // Vocoders load only on request, so one is asked for before its compute units are read.
    store.vocoder(282);
    EXPECT_EQ(set.script(c.variant + "/TextEncoder.mlmodelc")->loads().at(0).computeUnits, c.upFront) << c.variant;
    EXPECT_EQ(set.script(c.variant + "/FmDecoder.mlmodelc")->loads().at(0).computeUnits, c.upFront) << c.variant;
    EXPECT_EQ(set.script("vocoder/Vocoder282.mlmodelc")->loads().at(0).computeUnits, c.vocoder) << c.variant;
  }
}

TEST_F(LuxTtsModelStoreTest, VocodersLoadPerBucketOnFirstRequest) {
  HFClient::setOfflineMode(true);
  LuxTtsModelStore store(base(), "gpu");
  EXPECT_EQ(errorText([&] { store.vocoder(282); }), kNotInitialized);
  models.writeRepository(base(), "gpu");
  store.loadIfNeeded();
  EXPECT_TRUE(models.script("vocoder/Vocoder282.mlmodelc")->loads().empty());
  EXPECT_TRUE(models.script("vocoder/Vocoder555.mlmodelc")->loads().empty());
  const auto short282 = store.vocoder(282);
  const auto long555 = store.vocoder(555);
  // 400 frames exceeds the 282 bucket and is served by the 555 model.
  const auto other = store.vocoder(400);
  EXPECT_EQ(short282->modelDescription().input("mel")->multiArrayConstraint->shape, (std::vector<int64_t>{1, 100, 282}));
  EXPECT_EQ(long555->modelDescription().input("mel")->multiArrayConstraint->shape, (std::vector<int64_t>{1, 100, 555}));
  EXPECT_EQ(other->modelDescription().input("mel")->multiArrayConstraint->shape, (std::vector<int64_t>{1, 100, 555}));
  EXPECT_EQ(store.vocoder(282), short282);
  EXPECT_EQ(store.vocoder(400), other);
  EXPECT_EQ(models.script("vocoder/Vocoder282.mlmodelc")->loads().size(), 1u);
  // Models are cached per requested frame count, not per bucket file. 555 and 400 each load
  // Vocoder555, so it is loaded twice, while a repeated request returns the instance already held.
  EXPECT_EQ(models.script("vocoder/Vocoder555.mlmodelc")->loads().size(), 2u) << "555 and 400 are kept apart";
}

TEST_F(LuxTtsModelStoreTest, ALoadedStoreLoadsOnceAndUnloadKeepsTheFolder) {
  HFClient::setOfflineMode(true);
  models.writeRepository(base(), "gpu");
  LuxTtsModelStore store(base(), "gpu");
  std::vector<std::thread> threads;
  // Four concurrent calls still load the encoder only once.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { store.loadIfNeeded(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(models.script("gpu/TextEncoder.mlmodelc")->loads().size(), 1u);
  const auto entries = log->entries().size();
  store.loadIfNeeded();
  EXPECT_EQ(log->entries().size(), entries) << "a loaded store neither logs nor looks at files";
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded gpu/FmDecoder.mlmodelc"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "LuxTTS models loaded in "));

  store.unload();
  EXPECT_EQ(errorText([&] { store.tokenizer(); }), kNotInitialized);
  EXPECT_EQ(errorText([&] { store.fmDecoder(); }), kNotInitialized);
  // A vocoder is still returned after unload. The folder stays in place, and the next load loads
  // the encoder again, a second load in all.
  EXPECT_NE(store.vocoder(282), nullptr);
  EXPECT_TRUE(fs::exists(repository()));
  store.loadIfNeeded();
  EXPECT_EQ(models.script("gpu/TextEncoder.mlmodelc")->loads().size(), 2u);
}

TEST_F(LuxTtsModelStoreTest, APartialLoadKeepsWhatLoadedAndTheNextCallLoadsTheRest) {
  HFClient::setOfflineMode(true);
  models.writeRepository(base(), "gpu");
  // Only FmDecoder fails. The encoder loaded before it stays available, while the tokenizer stays
  // unavailable.
  models.rescript("gpu/FmDecoder.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure = "weights damaged"; });
  LuxTtsModelStore store(base(), "gpu");
  EXPECT_EQ(errorText([&] { store.loadIfNeeded(); }),
            "LuxTTS model gpu/FmDecoder.mlmodelc failed to load: weights damaged");
  EXPECT_NE(store.textEncoder(), nullptr);
  EXPECT_EQ(errorText([&] { store.tokenizer(); }), kNotInitialized);

  models.rescript("gpu/FmDecoder.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure.reset(); });
  // The retry loads the decoder and the tokenizer but not the encoder, whose load count stays at
  // one.
  store.loadIfNeeded();
  EXPECT_NE(store.fmDecoder(), nullptr);
  EXPECT_EQ(store.tokenizer()->tokenToId().size(), 3u);
  EXPECT_EQ(models.script("gpu/TextEncoder.mlmodelc")->loads().size(), 1u);

  // A missing folder and a bad vocabulary.
  store.unload();
  // Empty model folders exist but cannot be loaded; this is reported as a TextEncoder load
  // failure, not as a missing file.
  fs::remove_all(repository() / "gpu" / "TextEncoder.mlmodelc");
  fs::create_directories(repository() / "gpu" / "TextEncoder.mlmodelc");
  fs::remove_all(repository() / "gpu" / "FmDecoder.mlmodelc");
  fs::create_directories(repository() / "gpu" / "FmDecoder.mlmodelc");
  EXPECT_NE(errorText([&] { store.loadIfNeeded(); }).find("LuxTTS model gpu/TextEncoder.mlmodelc failed to load: "),
            std::string::npos);
  LuxTtsModelStore other(base(), "ane");
  models.writeRepository(base(), "ane");
  // A second store on the ane variant meets the vocabulary line "a 1" and rejects it, quoting the
  // line.
  std::ofstream(repository() / "tokens.txt") << "a 1\n";
  EXPECT_EQ(errorText([&] { other.loadIfNeeded(); }), "LuxTTS tokenizer failure: malformed tokens.txt line: a 1");
  fs::remove_all(repository() / "vocoder");
  // With the vocoder folder gone, the missing file is reported only when that bucket is first
  // requested.
  EXPECT_EQ(errorText([&] { other.vocoder(282); }), "LuxTTS model file not found: vocoder/Vocoder282.mlmodelc");
}

}  // namespace
}  // namespace tessaro::test
