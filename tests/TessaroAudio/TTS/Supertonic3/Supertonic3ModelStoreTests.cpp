/*
 * Checks Supertonic3ModelStore over a scripted on-disk repository. The store finds or fetches the
 * assets, loads the shared text encoder, duration predictor and vocoder, and serves a vector
 * estimator per request. Fixed-length estimators load lazily per bucket, and a variable-length one
 * loads up front. The tests cover the compute units chosen per model, reading tts.json with a
 * fallback to defaults, partial load failures that the next load completes, damaged folders, and a
 * second concurrent loader that waits while the accessors keep answering.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ModelStore.h"

#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Supertonic3/ScriptedSupertonic3.h"
#include "tests/support/ErrorText.h"

#include <latch>
#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using Q = Supertonic3Quantization;
using VE = Supertonic3VectorEstimator;

// The hub repository id that serves the files in the concurrent-loader test.
constexpr const char* kRepo = "TessaroInference/supertonic-3-coreml";
// The three fixed-length estimator buckets of the default choice, as paths relative to the
// repository.
const std::string kL128 = "VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc";
const std::string kL256 = "VectorEstimatorVariants/VectorEstimator_L256_int4.mlmodelc";
const std::string kL512 = "VectorEstimatorVariants/VectorEstimator_L512_int4.mlmodelc";

class Supertonic3ModelStoreTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // Everything below is on disk: any download attempt is a failure.
    HFClient::setOfflineMode(true);
  }
  fs::path base() const { return folder.path() / "Models"; }
  // Counts how many times the scripted model for a relative file has been loaded.
  int64_t loadsOf(const std::string& file) const {
    return static_cast<int64_t>(models.script(file)->loads().size());
  }
  // Naming the scripted models after the running test keeps each test's scripts and load records
  // separate.
  ScriptedSupertonic3 models{"store-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// Before loadIfNeeded every model and path accessor throws notInitialized. config() does not
// throw; it returns the defaults.
TEST_F(Supertonic3ModelStoreTest, NothingIsAvailableBeforeALoad) {
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all);
  const std::string notInitialized = "Supertonic3 manager has not been initialized. Call initialize() first.";
  EXPECT_EQ(errorText([&] { store.unicodeIndexerURL(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.repoDir(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.textEncoder(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.durationPredictor(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.vocoder(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.vectorEstimator(1); }), notInitialized);
  EXPECT_EQ(store.config(), Supertonic3Config::defaults());
  // A store built for a dynamic estimator refuses in the same way before loading.
  Supertonic3ModelStore dynamic(base(), ml::ComputeUnits::all, VE::dynamic(Q::int8));
  EXPECT_EQ(errorText([&] { dynamic.vectorEstimator(5); }), notInitialized);
}

TEST_F(Supertonic3ModelStoreTest, BucketsLoadOnFirstRequestAndOnlyTheOneNeeded) {
  // writeRepository returns the folder the store is expected to resolve, so repoDir can be
  // compared with it directly.
  const auto repository = models.writeRepository(base(), VE::defaultChoice());
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all);
  store.loadIfNeeded();
  EXPECT_EQ(store.repoDir(), repository);
  EXPECT_EQ(store.unicodeIndexerURL(), repository / "unicode_indexer.json");
  EXPECT_TRUE(logged(platform::LogLevel::info, "Supertonic-3 assets found in cache at " + repository.string()));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Supertonic-3 models loaded in "));
  // loadIfNeeded loads no bucket for the default choice; buckets wait for the first request that
  // needs them.
  EXPECT_EQ(loadsOf(kL128) + loadsOf(kL256) + loadsOf(kL512), 0);

  struct Case {
    int64_t latentLength;
    int64_t bucket;
  };
  // A length goes to the smallest bucket of 128, 256 or 512 that holds it. Zero and negative
  // lengths fall into 128.
  for (const Case& c : std::vector<Case>{{1, 128}, {128, 128}, {129, 256}, {512, 512}, {0, 128}, {-4, 128}}) {
    const auto choice = store.vectorEstimator(c.latentLength);
    EXPECT_EQ(choice.paddedLength, c.bucket) << c.latentLength;
    ASSERT_NE(choice.model, nullptr);
    // Each bucket model's noisy_latent input is fixed at [1, 144, bucket], which is why callers
    // must pad to paddedLength.
    EXPECT_EQ(choice.model->modelDescription().input("noisy_latent")->multiArrayConstraint->shape,
              (std::vector<int64_t>{1, 144, c.bucket}));
  }
  // Four of the requests hit bucket 128, yet it loaded once, so a loaded bucket is reused.
  EXPECT_EQ(loadsOf(kL128), 1);
  EXPECT_EQ(loadsOf(kL256), 1);
  EXPECT_EQ(loadsOf(kL512), 1);
  // Lengths above 512 cannot use the fixed buckets and are refused, with a message pointing to the
  // dynamic estimator.
  EXPECT_EQ(errorText([&] { store.vectorEstimator(513); }),
            "Supertonic3 vector_estimator inference failed: latent length 513 exceeds largest ANE bucket 512; use a "
            "dynamic VectorEstimator");

  // Unloading forgets the buckets but keeps the folder, so a bucket can load again.
  store.unload();
  // After unload the shared models are gone, but repoDir still answers and a bucket request loads
  // its bucket again without a new loadIfNeeded. The second loadIfNeeded reloads the text encoder,
  // so its load count reaches 2.
  EXPECT_EQ(errorText([&] { store.textEncoder(); }), Supertonic3Error::notInitialized().what());
  EXPECT_EQ(store.repoDir(), repository);
  EXPECT_EQ(store.vectorEstimator(200).paddedLength, 256);
  EXPECT_EQ(loadsOf(kL256), 2);
  store.loadIfNeeded();
  EXPECT_EQ(loadsOf("TextEncoder.mlmodelc"), 2);
}

// A variable-length estimator loads during loadIfNeeded and accepts any length. Its paddedLength
// is the requested length itself, and later requests do not load it again.
TEST_F(Supertonic3ModelStoreTest, VariableLengthEstimatorsLoadUpFrontAndTakeAnyLength) {
  models.writeRepository(base(), VE::dynamic(Q::int8));
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all, VE::dynamic(Q::int8));
  store.loadIfNeeded();
  const std::string file = "VectorEstimatorVariants/VectorEstimator_int8.mlmodelc";
  EXPECT_EQ(loadsOf(file), 1);
  const auto choice = store.vectorEstimator(700);
  EXPECT_EQ(choice.paddedLength, 700);
  EXPECT_EQ(choice.model->configuration().computeUnits, ml::ComputeUnits::cpuAndGPU);
  EXPECT_EQ(loadsOf(file), 1);
}

// The three shared models always take the store's compute units. The estimator takes
// cpuAndNeuralEngine for buckets and cpuAndGPU for the quantized dynamic variants, but cpuOnly
// whenever the store is cpuOnly, and fp16Dynamic keeps cpuAndNeuralEngine in the row shown.
TEST_F(Supertonic3ModelStoreTest, ComputeUnitsPerModel) {
  using U = ml::ComputeUnits;
  struct Case {
    U store;
    VE choice;
    std::string estimatorFile;
    U shared;
    U estimator;
  };
  const std::vector<Case> cases = {
      {U::all, VE::defaultChoice(), kL128, U::all, U::cpuAndNeuralEngine},
      {U::cpuAndGPU, VE::defaultChoice(), kL128, U::cpuAndGPU, U::cpuAndNeuralEngine},
      {U::cpuOnly, VE::defaultChoice(), kL128, U::cpuOnly, U::cpuOnly},
      {U::all, VE::dynamic(Q::int6), "VectorEstimatorVariants/VectorEstimator_int6.mlmodelc", U::all, U::cpuAndGPU},
      {U::cpuOnly, VE::dynamic(Q::int6), "VectorEstimatorVariants/VectorEstimator_int6.mlmodelc", U::cpuOnly, U::cpuOnly},
      {U::cpuAndNeuralEngine, VE::fp16Dynamic(), "VectorEstimator.mlmodelc", U::cpuAndNeuralEngine,
       U::cpuAndNeuralEngine},
  };
  for (const Case& c : cases) {
    // Clearing the folder lets each case write the repository for its own estimator choice.
    fs::remove_all(base());
    models.writeRepository(base(), c.choice);
    Supertonic3ModelStore store(base(), c.store, c.choice);
    store.loadIfNeeded();
    // For bucketed choices the estimator only loads on request, so this call makes sure it has
    // been loaded before its compute units are checked.
    store.vectorEstimator(10);
    for (const char* file : {"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc"}) {
      const auto loads = models.script(file)->loads();
      ASSERT_EQ(loads.size(), 1u) << file;
      EXPECT_EQ(loads[0].computeUnits, c.shared) << file << " " << ml::computeUnitsName(c.store);
    }
    const auto loads = models.script(c.estimatorFile)->loads();
    ASSERT_EQ(loads.size(), 1u) << c.estimatorFile;
    EXPECT_EQ(loads[0].computeUnits, c.estimator) << c.estimatorFile << " " << ml::computeUnitsName(c.store);
  }
}

TEST_F(Supertonic3ModelStoreTest, ConfigurationComesFromTtsJsonUnlessItIsMissingOrBad) {
  const auto repository = models.writeRepository(base(), VE::defaultChoice());
  Supertonic3Config custom;
  custom.ae.sampleRate = 24000;
  custom.ttl.latentDim = 12;
  // A tts.json with non-default values shows that the store reads the file rather than using the
  // defaults.
  std::ofstream(repository / "tts.json") << custom.toJSON().dump();
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all);
  store.loadIfNeeded();
  EXPECT_EQ(store.config(), custom);

  // A tts.json that fails to decode does not stop the load: the store logs a warning with the
  // decode error and keeps the defaults.
  std::ofstream(repository / "tts.json") << R"({"ae":{"sample_rate":44100,"base_chunk_size":512},"ttl":{"chunk_compress_factor":6}})";
  Supertonic3ModelStore bad(base(), ml::ComputeUnits::all);
  bad.loadIfNeeded();
  EXPECT_EQ(bad.config(), Supertonic3Config::defaults());
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Failed to decode tts.json (Supertonic3 tts.json load failed: key \"latent_dim\" is missing); "
                     "using compile-time defaults"));

  // Deleting tts.json removes a required file, so with offline mode on the load fails as a
  // download failure.
  fs::remove(repository / "tts.json");
  Supertonic3ModelStore none(base(), ml::ComputeUnits::all);
  // A missing "tts.json" is a missing required file: the store would fetch it.
  EXPECT_EQ(errorText([&] { none.loadIfNeeded(); }).rfind("Supertonic3 download failed: ", 0), 0u);
}

// The vocoder's load fails. The text encoder and duration predictor that loaded before it stay
// usable, while the vocoder and estimator stay unavailable. The next loadIfNeeded loads only what
// is missing, so the earlier models keep a load count of 1.
TEST_F(Supertonic3ModelStoreTest, AFailedLoadKeepsWhatLoadedAndTheNextLoadsTheRest) {
  models.writeRepository(base(), VE::dynamic(Q::int4));
  const std::string vocoder = "Vocoder.mlmodelc";
  models.rescript(vocoder, [](ml::ScriptedModel& model) { model.loadFailure = "weights do not fit"; });
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all, VE::dynamic(Q::int4));
  const std::string failure = errorText([&] { store.loadIfNeeded(); });
  EXPECT_EQ(failure.rfind("Supertonic3 model appears corrupted: Vocoder.mlmodelc (", 0), 0u) << failure;
  EXPECT_NE(failure.find("weights do not fit"), std::string::npos) << failure;
  EXPECT_NE(store.textEncoder(), nullptr);
  EXPECT_NE(store.durationPredictor(), nullptr);
  EXPECT_EQ(errorText([&] { store.vocoder(); }), Supertonic3Error::notInitialized().what());
  EXPECT_EQ(errorText([&] { store.vectorEstimator(3); }), Supertonic3Error::notInitialized().what());

  models.rescript(vocoder, [](ml::ScriptedModel& model) { model.loadFailure.reset(); });
  store.loadIfNeeded();
  EXPECT_NE(store.vocoder(), nullptr);
  EXPECT_EQ(store.vectorEstimator(3).paddedLength, 3);
  EXPECT_EQ(loadsOf("TextEncoder.mlmodelc"), 1);
  EXPECT_EQ(loadsOf("DurationPredictor.mlmodelc"), 1);
  EXPECT_EQ(loadsOf(vocoder), 1) << "the mended script's one load";
}

TEST_F(Supertonic3ModelStoreTest, MissingAndDamagedModelFolders) {
  const auto repository = models.writeRepository(base(), VE::defaultChoice());
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all);
  store.loadIfNeeded();
  // A bucket folder deleted after loadIfNeeded is only noticed when that bucket is first
  // requested, and it is reported as a missing model file.
  fs::remove_all(repository / kL256);
  EXPECT_EQ(errorText([&] { store.vectorEstimator(200); }),
            "Supertonic3 model file not found: VectorEstimatorVariants/VectorEstimator_L256_int4.mlmodelc");
  // A manifest overwritten with junk is reported as a corrupted model, naming the bucket file.
  std::ofstream(repository / kL512 / "coremldata.bin", std::ios::trunc) << "not a manifest";
  const std::string damaged = errorText([&] { store.vectorEstimator(300); });
  EXPECT_EQ(damaged.rfind("Supertonic3 model appears corrupted: " + kL512 + " (", 0), 0u) << damaged;
}

// Offline mode is turned off because this test fetches from the fake hub. The first loader blocks
// inside the repository listing. Meanwhile config() and the model accessors answer at once, and a
// second loadIfNeeded waits; when both finish, the listing was requested once and each model was
// loaded once.
TEST_F(Supertonic3ModelStoreTest, ASecondLoaderWaitsForTheFirstWhileAccessorsAnswer) {
  HFClient::setOfflineMode(false);
  // The repository is served by the hub; the first listing of its root waits
  // until the test lets it go.
  const fs::path staging = models.writeRepository(folder.path() / "staging", VE::dynamic(Q::int8));
  for (const auto& entry : fs::recursive_directory_iterator(staging)) {
    if (entry.is_regular_file()) hub.addFile(kRepo, fs::relative(entry.path(), staging).string(), read(entry.path()));
  }
  // listingEntered signals that the first loader is blocked, secondStarted that the second thread
  // is running, and release frees the blocked listing.
  std::latch listingEntered(1), secondStarted(1), release(1);
  hub.script(tolvane::test::FakeHub::treePath(kRepo), [&](const auto&, auto&) {
    listingEntered.count_down();
    release.wait();
  });
  Supertonic3ModelStore store(base(), ml::ComputeUnits::all, VE::dynamic(Q::int8));
  std::string firstError = "(no error)", secondError = "(no error)";
  std::thread first([&] { firstError = errorText([&] { store.loadIfNeeded(); }); });
  listingEntered.wait();
  // The download is under way: the accessors answer at once.
  EXPECT_EQ(store.config(), Supertonic3Config::defaults());
  EXPECT_EQ(errorText([&] { store.textEncoder(); }), Supertonic3Error::notInitialized().what());
  std::thread second([&] {
    secondStarted.count_down();
    secondError = errorText([&] { store.loadIfNeeded(); });
  });
  // This only shows that the second thread has started. The single listing request and the single
  // load counts below show that it did not load a second time.
  secondStarted.wait();
  release.count_down();
  first.join();
  second.join();
  EXPECT_EQ(firstError, "(no error)");
  EXPECT_EQ(secondError, "(no error)");
  EXPECT_EQ(hub.requestsFor(tolvane::test::FakeHub::treePath(kRepo)).size(), 1u);
  EXPECT_EQ(loadsOf("TextEncoder.mlmodelc"), 1);
  EXPECT_EQ(loadsOf("VectorEstimatorVariants/VectorEstimator_int8.mlmodelc"), 1);
  EXPECT_NE(store.vocoder(), nullptr);
}

}  // namespace
}  // namespace tessaro::test
