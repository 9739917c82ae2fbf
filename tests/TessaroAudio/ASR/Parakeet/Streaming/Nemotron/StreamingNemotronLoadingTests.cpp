// The English Nemotron recognizer obtains its model folder from the loopback
// model hub: the 2240 ms repository when no chunk size was requested, the
// requested preset's otherwise, under the default models folder or a given
// one, and a folder whose encoder answers only zeros fetched again.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronAsrManager.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronRecognizerFixture.h"

using namespace tessaro;
using namespace tessaro::test;
namespace fs = std::filesystem;

namespace {

const std::string kRepo = "TessaroInference/nemotron-speech-streaming-en-0.6b-coreml";

class NemotronLoadingTest : public HubTest {
protected:
  // Puts a scripted folder on the hub under `variant`. The repository's
  // file set names the preprocessor and the fused model as well.
  ScriptedNemotron publish(const std::string& variant, NemotronScriptOptions options = {},
                           NemotronFolderContents contents = {}) {
    auto set = registerScriptedNemotron(uniqueNemotronPrefix("hub"), std::move(options));
    tolvane::test::TemporaryFolder source;
    writeScriptedNemotronFolder(source.path(), set, contents);
    for (const auto& entry : fs::recursive_directory_iterator(source.path()))
      if (entry.is_regular_file())
        hub.addFile(kRepo, variant + "/" + fs::relative(entry.path(), source.path()).generic_string(),
                    read(entry.path()));
    return set;
  }

  static std::string transcribe(StreamingNemotronAsrManager& nemotron, std::size_t frames) {
    nemotron.process(pcmBuffer(nemotronStreamAudio(helloNemotronFrames(frames))));
    return nemotron.finish();
  }
};

TEST_F(NemotronLoadingTest, WithoutARequestedSizeTheDefaultPlaceGetsThe2240msSet) {
  // The test program runs in a private home, so the default place is its own.
  NemotronScriptOptions options;
  options.chunkMelFrames = 224;
  options.encoderFrames = 28;
  auto set = publish("nemotron_coreml_2240ms", options, {true, nemotronMetadataJson(224, 2240)});
  publish("nemotron_coreml_1120ms");
  StreamingNemotronAsrManager nemotron;
  nemotron.loadModels();
  const fs::path folder = StreamingNemotronAsrManager::defaultModelsDirectory() / "nemotron-streaming" / "2240ms";
  EXPECT_EQ(StreamingNemotronAsrManager::defaultModelsDirectory(),
            fs::path(std::getenv("XDG_DATA_HOME")) / "TessaroAudio" / "Models");
  EXPECT_TRUE(fs::exists(folder / "encoder" / "encoder_int8.mlmodelc"));
  EXPECT_TRUE(fs::exists(folder / "tokenizer.json"));
  EXPECT_FALSE(fs::exists(StreamingNemotronAsrManager::defaultModelsDirectory() / "nemotron-streaming" / "1120ms"));
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (2240ms)");
  EXPECT_EQ(transcribe(nemotron, 28), kHelloNemotronTranscript);
  EXPECT_GT(set.encoder->predictionCount(), 1);
}

TEST_F(NemotronLoadingTest, ARequestedSizeLoadsItsPresetWithTheGivenConfiguration) {
  auto set = publish("nemotron_coreml_1120ms", {}, {true});
  StreamingNemotronAsrManager nemotron(std::nullopt, NemotronChunkSize::ms1120);
  EXPECT_EQ(nemotron.mlConfiguration().computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
  platform::ml::ModelConfiguration cpu;
  cpu.computeUnits = platform::ml::ComputeUnits::cpuOnly;
  std::vector<double> progress;
  const fs::path base = folder / "models";
  nemotron.loadModels(base, cpu, [&](const DownloadProgress& report) { progress.push_back(report.fractionCompleted); });
  EXPECT_TRUE(fs::exists(base / "nemotron-streaming" / "1120ms" / "joint.mlmodelc"));
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(nemotron.mlConfiguration().computeUnits, platform::ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(set.fused->loads().back().computeUnits, platform::ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(transcribe(nemotron, 14), kHelloNemotronTranscript);
}

TEST_F(NemotronLoadingTest, AnEncoderThatAnswersZerosIsFetchedAgain) {
  auto good = publish("nemotron_coreml_560ms", {}, {true, nemotronMetadataJson(112, 560)});
  // A cached copy whose encoder answers only zeros: the probe fails, the hub's
  // recovery removes the folder, fetches it again and loads the good set.
  NemotronScriptOptions zeros;
  zeros.zeroEncoder = true;
  const auto broken = registerScriptedNemotron(uniqueNemotronPrefix("zeros"), zeros);
  const fs::path base = folder / "models";
  writeScriptedNemotronFolder(base / "nemotron-streaming" / "560ms", broken, {true});
  StreamingNemotronAsrManager nemotron(std::nullopt, NemotronChunkSize::ms560);
  nemotron.loadModels(base, std::nullopt, {});
  EXPECT_TRUE(logged(platform::LogLevel::warning, "First load failed"));
  EXPECT_EQ(broken.encoder->predictionCount(), 1);
  EXPECT_EQ(nemotron.displayName(), "Nemotron 0.6B (560ms)");
  EXPECT_EQ(transcribe(nemotron, 14), kHelloNemotronTranscript);
  EXPECT_GT(good.fused->predictionCount(), 0);
}

}  // namespace
