// The end-of-utterance recognizer obtains its model folder from the loopback
// model hub: download into the preset's folder, a cached folder used without
// requests, the optional fused model, a corrupt folder fetched again, and
// offline mode.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/EOU/EouRecognizerFixture.h"
#include "tests/support/ErrorText.h"

using namespace tessaro;
using namespace tessaro::test;
namespace fs = std::filesystem;
using tolvane::test::errorText;

namespace {

// The loopback hub serves every file of the scripted folder under this repository with a "160ms/"
// prefix, which matches the folder of the 160 ms preset that the recognizer downloads.
const std::string kRepo = "TessaroInference/parakeet-realtime-eou-120m-coreml";

class EouLoadingTest : public HubTest {
protected:
  // The source folder is written with the optional fused model included. Only regular files are
  // mirrored into the hub, with their paths relative to the source, so directories such as the
  // .mlmodelc bundles exist on the hub only through the files inside them.
  void SetUp() override {
    HubTest::SetUp();
    set = registerScriptedEou(uniqueEouPrefix("hub"));
    writeScriptedEouFolder(source.path(), set, true);
    for (const auto& entry : fs::recursive_directory_iterator(source.path()))
      if (entry.is_regular_file())
        hub.addFile(kRepo, "160ms/" + fs::relative(entry.path(), source.path()).generic_string(), read(entry.path()));
  }

  // Only paths containing "/resolve/main/" are counted, so other requests the hub receives do not
  // count as file downloads.
  std::size_t fileRequests() {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find("/resolve/main/") != std::string::npos) ++count;
    return count;
  }

  // This runs the 160 ms stream of the hello frames through process() and finish() and returns the
  // finished text, which shows that a loaded folder works end to end.
  std::string transcribe(StreamingEouAsrManager& eou) {
    eou.process(pcmBuffer(eouStreamAudio(StreamingChunkSize::ms160, helloStreamFrames(12))));
    return eou.finish();
  }

  ScriptedEou set;
  tolvane::test::TemporaryFolder source;
  fs::path base = folder / "eou";
  // This is where a load with `base` is expected to place the 160 ms preset.
  fs::path modelFolder = base / "parakeet-eou-streaming" / "160ms";
};

TEST_F(EouLoadingTest, DownloadsThePresetsFolderAndLoadsItWithTheGivenConfiguration) {
  StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                             environment);
  std::vector<double> progress;
  platform::ml::ModelConfiguration cpu;
  cpu.computeUnits = platform::ml::ComputeUnits::cpuOnly;
  // The progress callback keeps each reported fraction; the check below only needs at least one
  // report.
  eou.loadModels(base, cpu, [&](const DownloadProgress& report) { progress.push_back(report.fractionCompleted); });
  EXPECT_TRUE(fs::exists(modelFolder / "streaming_encoder.mlmodelc"));
  EXPECT_TRUE(fs::exists(modelFolder / "vocab.json"));
  EXPECT_FALSE(fs::exists(modelFolder / "decoder_joint_decision_fused.mlmodelc"));  // not required, not fetched
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(eou.configuration().computeUnits, platform::ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(set.encoder->loads().back().computeUnits, platform::ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(transcribe(eou), kHelloTranscript);

  // A second recognizer finds the folder complete and asks nothing; a fused
  // model put there by hand is used when asked for.
  const std::size_t requests = fileRequests();
  fs::copy(source.path() / "decoder_joint_decision_fused.mlmodelc", modelFolder / "decoder_joint_decision_fused.mlmodelc",
           fs::copy_options::recursive);
  platform::MapEnvironment fusedOn;
  // This variable turns on the fused decoder model, which is used because the file was copied into
  // the complete folder by hand.
  fusedOn.set("TESSARO_EOU_FUSED", "1");
  StreamingEouAsrManager second(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                                fusedOn);
  // No configuration is given, so the default compute units, CPU and Neural Engine, are expected.
  second.loadModels(base, std::nullopt, {});
  EXPECT_EQ(fileRequests(), requests);
  EXPECT_EQ(second.configuration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(transcribe(second), kHelloTranscript);
  EXPECT_GT(set.fused->predictionCount(), 0);
}

TEST_F(EouLoadingTest, ACorruptFolderIsFetchedAgain) {
  fs::create_directories(modelFolder);
  fs::copy(source.path(), modelFolder, fs::copy_options::recursive);
  // The damaged weight file makes the first load fail. The recognizer logs a warning, downloads
  // the folder again, and the second load then transcribes.
  write(modelFolder / "decoder.mlmodelc" / "weights" / "weight.bin", "damaged");
  StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                             environment);
  eou.loadModels(base, std::nullopt, {});
  EXPECT_TRUE(logged(platform::LogLevel::warning, "First load failed"));
  EXPECT_GT(fileRequests(), 0u);
  EXPECT_EQ(transcribe(eou), kHelloTranscript);
}

TEST_F(EouLoadingTest, OfflineAMissingFolderFailsAndLeavesNoModels) {
  // With offline mode on and no folder present, the load must throw before sending any file
  // request.
  HFClient::setOfflineMode(true);
  StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                             environment);
  EXPECT_THROW(eou.loadModels(base, std::nullopt, {}), DownloadError);
  EXPECT_EQ(fileRequests(), 0u);
  // Buffering 0.2 s of silence gives processBufferedAudio() audio to work on, so the call reaches
  // the not-initialized error.
  eou.injectSilence(0.2);
  EXPECT_EQ(errorText([&] { eou.processBufferedAudio(); }), "AsrManager not initialized. Call initialize() first.");
}

TEST_F(EouLoadingTest, TheDefaultPlaceIsBelowApplicationSupport) {
  tolvane::test::PrivateHome home;
  // The expected path is built from XDG_DATA_HOME as the private home leaves it.
  EXPECT_EQ(StreamingEouAsrManager::defaultCacheDirectory(),
            fs::path(std::getenv("XDG_DATA_HOME")) / "TessaroAudio" / "Models" / "parakeet-eou-streaming");
  StreamingEouAsrManager eou(StreamingEouAsrManager::defaultConfiguration(), StreamingChunkSize::ms160, 1280, false,
                             environment);
  // Without arguments, loadModels() uses the default cache directory. The preset's folder then
  // nests a second "parakeet-eou-streaming" below it.
  eou.loadModels();
  EXPECT_TRUE(fs::exists(StreamingEouAsrManager::defaultCacheDirectory() / "parakeet-eou-streaming" / "160ms" /
                         "joint_decision.mlmodelc"));
  EXPECT_EQ(transcribe(eou), kHelloTranscript);
}

}  // namespace
