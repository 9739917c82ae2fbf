/*
 * Exercises InflectModelStore against scripted model folders with the hub offline. loadIfNeeded
 * loads the encoder, and synthesizer(frames) picks the smallest bucket that fits and loads it on
 * first use. After unload the encoder is gone but the folder stays known. The fixture writes every
 * required model into the micro repository before each test, and ScriptedModelFolders records each
 * load so tests can count them.
 */
#include "TessaroAudio/TTS/Dizezed/InflectModelStore.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/Dizezed/InflectError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Shared/ScriptedModelFolders.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;

class InflectModelStoreTest : public HubTest {
protected:
  // Offline mode keeps the store off the network, so every model must come from the files written
  // here.
  void SetUp() override {
    HubTest::SetUp();
    HFClient::setOfflineMode(true);
    for (const auto& file : ModelNames::Dizezed::requiredModels()) models.write(repository(), file);
  }
  fs::path base() const { return folder.path() / "Models"; }
  fs::path repository() const { return base() / "inflect-v2-coreml" / "micro"; }
  // Counts matching log entries, so a test can prove a bucket was logged exactly once rather than
  // merely logged.
  std::size_t logCount(const std::string& fragment) const {
    std::size_t count = 0;
    for (const auto& entry : log->entries()) count += entry.message.find(fragment) != std::string::npos;
    return count;
  }
  // Naming the scripts after the running test keeps different tests' registrations apart.
  ScriptedModelFolders models{"inflect-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(InflectModelStoreTest, FramesPickTheSmallestBucketLoadedOnce) {
  InflectModelStore store(InflectVariant::micro, base(), ml::ComputeUnits::cpuAndGPU);
  store.loadIfNeeded();
  EXPECT_TRUE(logged(platform::LogLevel::info, "Dizezed micro encoder loaded from " + repository().string()));
  EXPECT_EQ(store.encoder()->configuration().computeUnits, ml::ComputeUnits::cpuAndGPU);
  struct Case {
    int64_t frames;
    int bucket;
  };
  // Pairs of frames and expected bucket: 257 rounds up to 384 and 1025 to 2048. Zero and negative
  // counts fall to the smallest bucket, 256.
  for (const Case& c : std::vector<Case>{{1, 256}, {256, 256}, {257, 384}, {1000, 1024}, {1024, 1024},
                                         {1025, 2048}, {2048, 2048}, {0, 256}, {-3, 256}}) {
    const auto choice = store.synthesizer(c.frames);
    EXPECT_EQ(choice.bucket, c.bucket) << c.frames;
    EXPECT_EQ(choice.model->configuration().computeUnits, ml::ComputeUnits::cpuAndGPU);
  }
  EXPECT_EQ(errorText([&] { store.synthesizer(2049); }),
            "Predicted duration 2049 frames exceeds the largest bucket (2048); shorten the input chunk.");
  // Repeated requests reuse a loaded bucket, so each of the four buckets used is loaded and logged
  // once. Bucket 512 is never asked for and never loaded.
  for (int bucket : {256, 384, 1024, 2048}) {
    EXPECT_EQ(models.loads(ModelNames::Dizezed::synthesizerFile(bucket)).size(), 1u) << bucket;
    EXPECT_EQ(logCount("Dizezed micro synthesizer bucket f" + std::to_string(bucket) + " loaded"), 1u) << bucket;
  }
  EXPECT_TRUE(models.loads("synthesizer_f512.mlmodelc").empty());
}

// Before a load, encoder and synthesizer report notInitialized, except that more than 2048 frames
// fails the overflow check first. After unload the encoder is gone, but synthesizer still works
// from the remembered folder and loads its bucket again, so bucket 384 ends with two loads.
TEST_F(InflectModelStoreTest, NothingBeforeALoadAndBucketsAfterAnUnload) {
  InflectModelStore store(InflectVariant::micro, base(), ml::ComputeUnits::all);
  const std::string notInitialized = "Dizezed backend is not initialized; call initialize() first.";
  EXPECT_EQ(errorText([&] { store.encoder(); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.synthesizer(2048); }), notInitialized);
  EXPECT_EQ(errorText([&] { store.synthesizer(3000); }),
            "Predicted duration 3000 frames exceeds the largest bucket (2048); shorten the input chunk.");
  store.loadIfNeeded();
  store.synthesizer(300);
  store.unload();
  EXPECT_EQ(errorText([&] { store.encoder(); }), notInitialized);
  EXPECT_NE(store.synthesizer(300).model, nullptr) << "the folder is still known";
  EXPECT_EQ(models.loads("synthesizer_f384.mlmodelc").size(), 2u);
  // Deleting a bucket folder after the store learned the folder makes a request for 600 frames,
  // which needs bucket 640, fail with that file's name.
  fs::remove_all(repository() / "synthesizer_f640.mlmodelc");
  EXPECT_EQ(errorText([&] { store.synthesizer(600); }), "Dizezed model file not found: synthesizer_f640.mlmodelc");
}

// A load that fails at the encoder still records the folder, so synthesizer works at once. The
// next loadIfNeeded tries the encoder again rather than keeping the failure.
TEST_F(InflectModelStoreTest, ARefusedEncoderIsTriedAgainByTheNextLoad) {
  models.rescript("encoder.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure = "bad weights"; });
  InflectModelStore store(InflectVariant::micro, base(), ml::ComputeUnits::cpuOnly);
  const std::string failure = errorText([&] { store.loadIfNeeded(); });
  // rfind at position 0 checks that the message starts with this prefix.
  EXPECT_EQ(failure.rfind("Dizezed model encoder.mlmodelc failed to load: ", 0), 0u) << failure;
  EXPECT_NE(failure.find("bad weights"), std::string::npos);
  EXPECT_NE(store.synthesizer(10).model, nullptr) << "the folder was known before the encoder failed";
  models.rescript("encoder.mlmodelc", [](ml::ScriptedModel& model) { model.loadFailure.reset(); });
  store.loadIfNeeded();
  EXPECT_EQ(store.encoder()->configuration().computeUnits, ml::ComputeUnits::cpuOnly);
}

}  // namespace
}  // namespace tessaro::test
