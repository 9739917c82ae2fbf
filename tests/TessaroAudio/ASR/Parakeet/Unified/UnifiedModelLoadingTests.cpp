// Both Unified recognizers obtain their model folder from the loopback model
// hub: the encoder file by precision and window shape, the prediction network
// and joint on the CPU alone, an int8 encoder never on every unit, and a load
// that fails part-way keeps the set loaded before.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/ASRError.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/StreamingModelVariant.h"
#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"
#include "tests/TessaroAudio/ASR/Parakeet/Unified/ScriptedUnifiedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Unified/UnifiedRecognizerFixture.h"

using namespace tessaro;
using namespace tessaro::test;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

// Files are published under this repository, and loading places them in a folder named
// parakeet-unified-en-0.6b under the base directory.
const std::string kRepo = "TessaroInference/parakeet-unified-en-0.6b-coreml";
// Every encoder file is published, so each test can see which single encoder a recognizer fetched:
// streaming int8 files of two shapes, a streaming fp16 file, and the offline int8 and fp16 files.
const std::vector<std::string> kEncoders{
    "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc", "parakeet_unified_encoder_streaming_70_7_1_int8.mlmodelc",
    "parakeet_unified_encoder_streaming_70_13_13.mlmodelc", "parakeet_unified_encoder_int8.mlmodelc",
    "parakeet_unified_encoder.mlmodelc"};

ml::ModelConfiguration units(ml::ComputeUnits computeUnits) {
  ml::ModelConfiguration configuration;
  configuration.computeUnits = computeUnits;
  return configuration;
}

class UnifiedLoadingTest : public HubTest {
protected:
  // Puts a scripted folder holding every encoder file on the hub.
  ScriptedUnified publish(UnifiedScriptOptions options = {}) {
    // The scripted models are registered under a unique prefix, so each test's set is separate
    // from every other test's set.
    auto set = registerScriptedUnified(uniqueUnifiedPrefix("hub"), options);
    tolvane::test::TemporaryFolder source;
    writeScriptedUnifiedFolder(source.path(), set, kEncoders);
    // An empty metadata.json is published next to the models.
    std::ofstream(source.path() / "metadata.json") << "{}";
    for (const auto& entry : fs::recursive_directory_iterator(source.path()))
      if (entry.is_regular_file())
        hub.addFile(kRepo, fs::relative(entry.path(), source.path()).generic_string(), read(entry.path()));
    return set;
  }

  // The plan decodes as "w4 w6 w7": one token on frame 3 and two tokens on frame 20.
  static std::vector<FrameSymbols> shortPlan() {
    std::vector<FrameSymbols> plan(40);
    plan[3] = {4, 0};
    plan[20] = {6, 7};
    return plan;
  }

  // Lists the encoder files present, each followed by ";", so a single expected name proves that
  // no other encoder was downloaded.
  static std::string encodersIn(const fs::path& modelFolder) {
    std::string found;
    for (const auto& name : kEncoders)
      if (fs::exists(modelFolder / name)) found += name + ";";
    return found;
  }
};

TEST_F(UnifiedLoadingTest, AStreamingRecognizerFetchesTheEncoderOfItsShapeAndPrecision) {
  auto set = publish();
  StreamingUnifiedAsrManager recognizer(std::nullopt, unifiedPreset(13, 13));
  // A recognizer constructed with an explicit preset defaults to the CPU and Neural Engine and
  // allows low-precision accumulation on the GPU.
  EXPECT_EQ(recognizer.mlConfiguration().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(recognizer.mlConfiguration().allowLowPrecisionAccumulationOnGPU);
  const fs::path base = folder / "models";
  std::vector<double> progress;
  recognizer.loadModels(base, std::nullopt, [&](const DownloadProgress& report) { progress.push_back(report.fractionCompleted); });
  const fs::path modelFolder = base / "parakeet-unified-en-0.6b";
  // Only the int8 encoder of the 70_13_13 shape is fetched, together with vocab.json.
  EXPECT_EQ(encodersIn(modelFolder), "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc;");
  EXPECT_TRUE(fs::exists(modelFolder / "vocab.json"));
  EXPECT_FALSE(progress.empty());
  EXPECT_EQ(set.encoder->loads().back().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  // The prediction network and joint load on the CPU alone, whatever the encoder uses.
  EXPECT_EQ(set.decoder->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(set.joint->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Parakeet Unified models loaded (latency 2080ms)."));
  recognizer.appendSamples(unifiedStreamAudio(shortPlan()));
  EXPECT_EQ(recognizer.finish(), "w4 w6 w7");
}

TEST_F(UnifiedLoadingTest, APresetsPlainConfigurationPutsItsInt8EncoderOnTheCpuAndNeuralEngine) {
  auto set = publish();
  // The default place lies in the test program's private home.
  auto recognizer = StreamingModelVariants::createManager(StreamingModelVariant::parakeetUnified640ms, std::nullopt);
  auto& unified = dynamic_cast<StreamingUnifiedAsrManager&>(*recognizer);
  // The 640 ms variant's plain configuration asks for all units, without low-precision
  // accumulation.
  EXPECT_EQ(unified.mlConfiguration().computeUnits, ml::ComputeUnits::all);
  EXPECT_FALSE(unified.mlConfiguration().allowLowPrecisionAccumulationOnGPU);
  recognizer->loadModels();
  const fs::path modelFolder = UnifiedModelSet::defaultModelsDirectory() / "parakeet-unified-en-0.6b";
  EXPECT_EQ(UnifiedModelSet::defaultModelsDirectory(), fs::path(std::getenv("XDG_DATA_HOME")) / "TessaroAudio" / "Models");
  // 640 ms is (7 + 1) × 80 ms, so the 70_7_1 int8 encoder is fetched.
  EXPECT_EQ(encodersIn(modelFolder), "parakeet_unified_encoder_streaming_70_7_1_int8.mlmodelc;");
  // All units are narrowed to the CPU and Neural Engine for this int8 encoder.
  EXPECT_EQ(set.encoder->loads().back().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(set.decoder->loads().back().computeUnits, ml::ComputeUnits::cpuOnly);
  unified.appendSamples(unifiedStreamAudio(shortPlan()));
  EXPECT_EQ(recognizer->finish(), "w4 w6 w7");
}

TEST_F(UnifiedLoadingTest, TheOfflineFp16RecognizerFetchesTheWholeClipEncoderAndKeepsItsUnits) {
  UnifiedScriptOptions options;
  options.checkCount = false;
  auto set = publish(options);
  UnifiedAsrManager recognizer(std::nullopt, unifiedPreset(13, 13), UnifiedEncoderPrecision::fp16);
  const fs::path base = folder / "models";
  recognizer.loadModels(base, units(ml::ComputeUnits::all), {});
  // The offline fp16 recognizer fetches the whole-clip encoder, which has no shape suffix and no
  // int8 tag.
  EXPECT_EQ(encodersIn(base / "parakeet-unified-en-0.6b"), "parakeet_unified_encoder.mlmodelc;");
  // An fp16 encoder keeps the configured units, here all units.
  EXPECT_EQ(set.encoder->loads().back().computeUnits, ml::ComputeUnits::all);
  EXPECT_EQ(recognizer.mlConfiguration().computeUnits, ml::ComputeUnits::all);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Parakeet Unified offline models loaded (15 s window, 2 s overlap)."));
  EXPECT_EQ(recognizer.transcribe(unifiedStreamAudio(shortPlan())), "w4 w6 w7");
}

TEST_F(UnifiedLoadingTest, EncoderUnitsFollowTheConfigurationExceptAllUnitsForInt8) {
  struct Case {
    UnifiedEncoderPrecision precision;
    ml::ComputeUnits configured, expected;
  };
  // Only the pair int8 with all units is narrowed, to the CPU and Neural Engine; any other units,
  // and fp16 with all units, pass through unchanged.
  for (const Case& c : {Case{UnifiedEncoderPrecision::int8, ml::ComputeUnits::all, ml::ComputeUnits::cpuAndNeuralEngine},
                        Case{UnifiedEncoderPrecision::int8, ml::ComputeUnits::cpuAndGPU, ml::ComputeUnits::cpuAndGPU},
                        Case{UnifiedEncoderPrecision::int8, ml::ComputeUnits::cpuOnly, ml::ComputeUnits::cpuOnly},
                        Case{UnifiedEncoderPrecision::fp16, ml::ComputeUnits::all, ml::ComputeUnits::all}})
    EXPECT_EQ(UnifiedModelSet::encoderConfiguration(units(c.configured), c.precision).computeUnits, c.expected);
}

class UnifiedFolderLoadingTest : public UnifiedRecognizerTest {};

TEST_F(UnifiedFolderLoadingTest, AFailedLoadKeepsThePreviousSet) {
  auto& recognizer = loadStreaming(unifiedPreset(13, 13));
  const fs::path good = modelFolder;
  // A second folder whose prediction network is damaged: the encoder loads,
  // the decoder does not, and the recognizer keeps the whole earlier set.
  const auto other = registerScriptedUnified(uniqueUnifiedPrefix("other"));
  const fs::path broken = folder / "broken";
  // The broken folder holds only the encoder this recognizer uses, plus the damaged decoder.
  writeScriptedUnifiedFolder(broken, other, {recognizer.encoderFile()});
  std::ofstream(broken / "parakeet_unified_decoder.mlmodelc" / "coremldata.bin", std::ios::trunc) << "damaged";
  EXPECT_ANY_THROW(recognizer.loadModels(broken));
  // The other set's encoder did load once, so the load failed after it, at the decoder.
  EXPECT_EQ(other.encoder->loads().size(), 1u);
  recognizer.appendSamples(unifiedStreamAudio(std::vector<FrameSymbols>{{}, {3, 0}, {}, {}}));
  EXPECT_EQ(recognizer.finish(), "w3");
  // The encoder from the failed load is never used; decoding still runs on the earlier set.
  EXPECT_EQ(other.encoder->predictionCount(), 0);
  EXPECT_GT(set.encoder->predictionCount(), 0);

  // A recognizer whose only load failed stays unloaded.
  StreamingUnifiedAsrManager fresh(std::nullopt, unifiedPreset(13, 13));
  EXPECT_ANY_THROW(fresh.loadModels(broken));
  // A recognizer with no loaded set throws ASRError when asked to process audio.
  EXPECT_THROW(fresh.processBufferedAudio(), ASRError);
}

TEST_F(UnifiedFolderLoadingTest, AnInt8EncoderThatFailsToLoadIsLoggedWithItsError) {
  StreamingUnifiedAsrManager recognizer(std::nullopt, unifiedPreset(7, 7));
  // The folder holds no encoder, so the int8 load fails at the encoder.
  writeFolder({});  // no encoder at all
  EXPECT_ANY_THROW(recognizer.loadModels(modelFolder));
  bool found = false;
  for (const auto& entry : log->entries())
    found = found || (entry.level == platform::LogLevel::error &&
                      entry.message.starts_with("int8 unified encoder failed to load. On some A-series chips"));
  EXPECT_TRUE(found);
  // The load announces the folder before it fails.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading Parakeet Unified CoreML models from " + modelFolder.string() + "..."));

  // An fp16 encoder's failure is passed on without that message.
  log->clear();
  StreamingUnifiedAsrManager fp16(std::nullopt, unifiedPreset(7, 7), UnifiedEncoderPrecision::fp16);
  EXPECT_ANY_THROW(fp16.loadModels(modelFolder));
  // No error is logged at all for the fp16 recognizer's failure.
  for (const auto& entry : log->entries()) EXPECT_NE(entry.level, platform::LogLevel::error) << entry.message;
}

}  // namespace
