/*
 * Exercises StyleTTS2ModelStore against scripted model folders that the HubTest fixture places
 * under its temporary root, with the hub client in offline mode so any file not on disk fails as a
 * download error. Nothing may be used before loadIfNeeded. That call loads the default models in a
 * fixed order, and the token-count accessors map a count to a bucket of 64, 128 or 256, loading
 * the bucket's bert and sampler on first use and keeping them until unload. ScriptedModelFolders
 * records every load with its compute units, so the tests count loads and check which units each
 * model received.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2ModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Shared/ScriptedModelFolders.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using U = ml::ComputeUnits;

// Listed in the order the ComputeUnitsPerModel cases give their units: Case::defaults[i] belongs
// to kDefaults[i].
const std::vector<std::string> kDefaults{
    "text_encoder_fp16.mlmodelc",          "bert_fp16.mlmodelc",           "ref_encoder_fp16.mlmodelc",
    "fused_diffusion_sampler_fp16.mlmodelc", "duration_predictor_fp16.mlmodelc", "fused_f0n_har_source.mlmodelc",
    "decoder_pre_fp16.mlmodelc",           "decoder_upsample_fp16.mlmodelc"};

class StyleTTS2ModelStoreTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // Offline mode turns any missing file into a download failure instead of a fetch, which the
    // refetch and missing-model tests depend on.
    HFClient::setOfflineMode(true);
    // Defaults and bucket variants alike are written, so bucket loads find their folders on disk.
    for (const auto& file : ModelNames::StyleTTS2::allModels()) models.write(folder(), file);
  }
  fs::path root() const { return HubTest::folder.path() / "Models"; }
  fs::path folder() const { return root() / "styletts2"; }
  // The prefix includes the running test's name, which gives each test its own set of script
  // names.
  ScriptedModelFolders models{"styletts2-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(StyleTTS2ModelStoreTest, TokenCountsPickTheDefaultModelOrTheSmallestBucket) {
  StyleTTS2ModelStore store(root(), U::all);
  store.loadIfNeeded();
  EXPECT_TRUE(logged(platform::LogLevel::info, "StyleTTS2 default models loaded in "));
  // Counts up to 57, including zero, are served by the default bert and sampler rather than a
  // bucket model.
  EXPECT_EQ(store.bertModel(57), store.bert());
  EXPECT_EQ(store.bertModel(0), store.bert());
  EXPECT_EQ(store.samplerModel(57), store.fusedDiffusionSampler());
  struct Case {
    int64_t tokens;
    int bucket;
  };
  // Each count picks the smallest bucket that holds it: 58 and 64 both give 64, 65 gives 128, and
  // 256 exactly fills the largest bucket.
  for (const Case& c : std::vector<Case>{{58, 64}, {64, 64}, {65, 128}, {256, 256}}) {
    const auto bert = store.bertModel(c.tokens);
    const auto sampler = store.samplerModel(c.tokens);
    EXPECT_NE(bert, store.bert());
    // One load per bucket file, even after 64 follows 58 in the same bucket, shows a bucket is
    // loaded once and then reused.
    EXPECT_EQ(models.loads("bert_fp16_t" + std::to_string(c.bucket) + ".mlmodelc").size(), 1u) << c.tokens;
    EXPECT_EQ(models.loads("fused_diffusion_sampler_fp16_t" + std::to_string(c.bucket) + ".mlmodelc").size(), 1u);
    EXPECT_NE(bert, sampler);
  }
  EXPECT_EQ(store.bertModel(58), store.bertModel(64));
  // 257 is one past the largest bucket, so both accessors throw noBucketAvailable.
  EXPECT_EQ(errorText([&] { store.bertModel(257); }), "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");
  EXPECT_EQ(errorText([&] { store.samplerModel(257); }), "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");
  // resolveBucket has no lower cutoff: 0 and 10 still round up to 64, although the model accessors
  // use the defaults for such counts, and 129 skips past 128 to 256.
  EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(0), 64);
  EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(10), 64);
  EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(129), 256);
}

TEST_F(StyleTTS2ModelStoreTest, ComputeUnitsPerModel) {
  struct Case {
    U store;
    std::vector<U> defaults;
    U buckets;
  };
  // With all or cpuAndGPU requested, each default model gets the same fixed units in both cases
  // and the buckets get all; cpuOnly puts every model on the CPU.
  const std::vector<Case> cases = {
      {U::all, {U::cpuOnly, U::all, U::cpuAndGPU, U::all, U::cpuOnly, U::cpuOnly, U::cpuAndNeuralEngine, U::cpuOnly}, U::all},
      {U::cpuAndGPU, {U::cpuOnly, U::all, U::cpuAndGPU, U::all, U::cpuOnly, U::cpuOnly, U::cpuAndNeuralEngine, U::cpuOnly}, U::all},
      {U::cpuOnly, std::vector<U>(8, U::cpuOnly), U::cpuOnly},
  };
  // Every round builds a fresh store over the same folders, so after round r each default has r
  // recorded loads and the last of them holds this round's units.
  std::size_t round = 0;
  for (const Case& c : cases) {
    StyleTTS2ModelStore store(root(), c.store);
    store.loadIfNeeded();
    // 100 tokens falls in the 128 bucket, so these two calls load the t128 files.
    store.bertModel(100);
    store.samplerModel(100);
    ++round;
    for (std::size_t i = 0; i < kDefaults.size(); ++i) {
      const auto loads = models.loads(kDefaults[i]);
      ASSERT_EQ(loads.size(), round) << kDefaults[i];
      EXPECT_EQ(loads.back().computeUnits, c.defaults[i]) << kDefaults[i] << " " << ml::computeUnitsName(c.store);
    }
    EXPECT_EQ(models.loads("bert_fp16_t128.mlmodelc").back().computeUnits, c.buckets);
    EXPECT_EQ(models.loads("fused_diffusion_sampler_fp16_t128.mlmodelc").back().computeUnits, c.buckets);
  }
}

TEST_F(StyleTTS2ModelStoreTest, BucketsNeedADefaultLoadAndAreKeptOnceLoaded) {
  StyleTTS2ModelStore store(root(), U::all);
  const std::string notInitialized = "StyleTTS2 manager has not been initialized. Call initialize() first.";
  // Before loadIfNeeded every accessor throws notInitialized, even repoDir and a count small
  // enough for the defaults, and no bucket gets loaded.
  EXPECT_EQ(errorText([&] { store.bertModel(100); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.bertModel(3); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.repoDir(); }), notInitialized);
  EXPECT_TRUE(models.loads("bert_fp16_t128.mlmodelc").empty());
  store.loadIfNeeded();
  const auto first = store.bertModel(100);
  // Deleting the bucket folder after its load shows the held model is returned without looking at
  // the disk.
  fs::remove_all(folder() / "bert_fp16_t128.mlmodelc");
  EXPECT_EQ(store.bertModel(100), first) << "a loaded bucket is not looked for on disk again";

  // unload keeps the repository folder but drops every model, so accessors throw until the next
  // load.
  store.unload();
  EXPECT_EQ(store.repoDir(), folder());
  EXPECT_EQ(errorText([&] { store.decoderUpsample(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.textEncoder(); }), notInitialized);
  store.loadIfNeeded();
  // Two loads of the text encoder: the one before unload and the reload.
  EXPECT_EQ(models.loads("text_encoder_fp16.mlmodelc").size(), 2u);
  // The bucket was forgotten with the rest, and its folder is gone: it must be fetched.
  const std::string refetch = errorText([&] { store.bertModel(100); });
  // rfind(prefix, 0) == 0 is a starts-with test, leaving the cause after the dash unchecked.
  EXPECT_EQ(refetch.rfind("StyleTTS2 download failed: bucket T=128 \u2014 ", 0), 0u) << refetch;
}

TEST_F(StyleTTS2ModelStoreTest, AFailedLoadKeepsTheModelsBeforeItAndTheNextLoadsTheRest) {
  // The duration predictor is fifth of the eight defaults, so its failure should leave the four
  // before it loaded and the three after it untouched.
  models.rescript("duration_predictor_fp16.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure = "truncated"; });
  StyleTTS2ModelStore store(root(), U::all);
  const std::string failure = errorText([&] { store.loadIfNeeded(); });
  EXPECT_EQ(failure.rfind("StyleTTS2 model appears corrupted: duration_predictor_fp16.mlmodelc (", 0), 0u) << failure;
  EXPECT_NE(failure.find("truncated"), std::string::npos);
  EXPECT_NE(store.textEncoder(), nullptr);
  EXPECT_NE(store.bert(), nullptr);
  EXPECT_NE(store.refEncoder(), nullptr);
  EXPECT_NE(store.fusedDiffusionSampler(), nullptr);
  // Models from the failed one onward were never loaded, so their accessors still report
  // notInitialized.
  EXPECT_EQ(errorText([&] { store.durationPredictor(); }), StyleTTS2Error::notInitialized().what());
  EXPECT_EQ(errorText([&] { store.decoderPre(); }), StyleTTS2Error::notInitialized().what());

  models.rescript("duration_predictor_fp16.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure.reset(); });
  // The retry loads only what is missing: the text encoder keeps its single earlier load and
  // decoder_pre is loaded for the first time.
  store.loadIfNeeded();
  EXPECT_NE(store.durationPredictor(), nullptr);
  EXPECT_NE(store.fusedF0nHarSource(), nullptr);
  EXPECT_NE(store.decoderUpsample(), nullptr);
  EXPECT_EQ(models.loads("text_encoder_fp16.mlmodelc").size(), 1u);
  EXPECT_EQ(models.loads("decoder_pre_fp16.mlmodelc").size(), 1u);

  fs::remove_all(folder() / "bert_fp16_t64.mlmodelc");
  // An empty bucket folder counts as present, so no fetch is tried; its load fails and is reported
  // as a corrupted model.
  fs::create_directories(folder() / "bert_fp16_t64.mlmodelc");
  const std::string missing = errorText([&] { store.bertModel(60); });
  EXPECT_EQ(missing.rfind("StyleTTS2 model appears corrupted: bert_fp16_t64.mlmodelc (", 0), 0u) << missing;
}

TEST_F(StyleTTS2ModelStoreTest, AMissingDefaultModelIsFetchedFirst) {
  fs::remove_all(folder() / "duration_predictor_fp16.mlmodelc");
  StyleTTS2ModelStore store(root(), U::all);
  const std::string failure = errorText([&] { store.loadIfNeeded(); });
  // The missing default is fetched before anything loads; offline, that fails and the store stays
  // uninitialized.
  EXPECT_EQ(failure.rfind("StyleTTS2 download failed: ", 0), 0u) << failure;
  EXPECT_EQ(errorText([&] { store.repoDir(); }), StyleTTS2Error::notInitialized().what());
}

}  // namespace
}  // namespace tessaro::test
