// A scripted Parakeet model set in compiled model folders, served by the
// loopback hub: download, validation, loading with per-model compute units
// and recovery, the CTC head, and transcription of a recording whose tokens
// the scripted models encode.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "platform/ml/ModelFolderWriter.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedParakeetModels.h"

#include <atomic>

using namespace tessaro;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace asr_models_hub_tests {

// Each test starts from a fixture that registers freshly named scripted v3 models, writes their
// compiled folders and a three-token vocabulary into a source folder, and publishes every file
// under the v3 repo on the fake hub. The tests then call AsrModels to download, check presence,
// validate and load, always into folders under the fixture's Models directory. They check the
// hub's request counts, the captured log lines and the compute units that each scripted model was
// last loaded with. Several tests then hand the loaded set to AsrManager and transcribe the
// scripted recording end to end.
const std::string v3Repo = "TessaroInference/parakeet-tdt-0.6b-v3-coreml";
const std::string fusedRepo = "TessaroInference/parakeet-tdt-ctc-110m-coreml";
const std::string ctcRepo = "TessaroInference/parakeet-ctc-110m-coreml";
const std::string vocabularyJson = R"({"5": "\u2581Hel", "6": "lo", "7": "\u2581world"})";

// The shared atomic counter gives each registration a fresh script name, for example
// "asr-hub-v3-0" and then "asr-hub-v3-1". A later test therefore never picks up a script
// registered by an earlier one.
std::string uniquePrefix(const std::string& name) {
  static std::atomic<int> counter{0};
  return "asr-hub-" + name + "-" + std::to_string(counter++);
}

class AsrModelsHubTests : public test::HubTest {
protected:
  // The base setup runs first, and only after it does the v3 set get written and published.
  void SetUp() override {
    HubTest::SetUp();
    v3 = test::registerScriptedParakeet(uniquePrefix("v3"));
    test::writeScriptedParakeetFolder(v3Source, v3, AsrModelVersion::v3);
    write(v3Source / "parakeet_vocab.json", vocabularyJson);
    publish(v3Repo, v3Source);
  }

  // Only regular files are added, each keyed by its path relative to the source with forward
  // slashes. Nested files such as Decoder.mlmodelc/weights/weight.bin therefore keep their folder
  // layout inside the repo.
  void publish(const std::string& repo, const fs::path& source) {
    for (const auto& entry : fs::recursive_directory_iterator(source))
      if (entry.is_regular_file())
        hub.addFile(repo, fs::relative(entry.path(), source).generic_string(), read(entry.path()));
  }

  // Counts only the hub requests whose path contains "/resolve/main/", so any other request the
  // hub records is left out of the file-download count.
  std::size_t fileRequests() {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find("/resolve/main/") != std::string::npos) ++count;
    return count;
  }

  // Reads the most recent load recorded by the script. The script must have been loaded at least
  // once, because back() on an empty record list is undefined.
  static ml::ComputeUnits lastUnits(const std::shared_ptr<ml::ScriptHandle>& script) {
    return script->loads().back().computeUnits;
  }

  // "▁Hel" at frame 1, "lo" at frame 3, "▁world" at frame 6, in one second.
  static std::vector<float> recording() {
    std::vector<int64_t> frames(13, 0);
    frames[1] = 5;
    frames[3] = 6;
    frames[6] = 7;
    auto samples = test::tokenRecording(frames);
    // Pads the token audio out to 16000 samples, which the recording takes as one second.
    samples.resize(16000);
    return samples;
  }

  // A fused set published and also cached in `models`, with a CTC keyword
  // folder beside it holding files of its own.
  test::ScriptedParakeet prepareFusedSet() {
    // The fused options, hidden size 512 and blank id 1024 match the tdtCtc110m constants checked
    // in the version table (one layer, 512 hidden, blank 1024).
    test::ParakeetScriptOptions options;
    options.fused = true;
    options.hiddenSize = 512;
    options.blankId = 1024;
    auto fused = test::registerScriptedParakeet(uniquePrefix("fused"), options);
    tolvane::test::TemporaryFolder source;
    test::writeScriptedParakeetFolder(source.path(), fused, AsrModelVersion::tdtCtc110m);
    write(source / "parakeet_vocab.json", vocabularyJson);
    publish(fusedRepo, source.path());
    fs::create_directories(models);
    // This local copy is the folder the fused tests load from, so they start with a complete set
    // on disk.
    fs::copy(source.path(), models / "parakeet-tdt-ctc-110m", fs::copy_options::recursive);
    return fused;
  }

  test::ScriptedParakeet v3;
  tolvane::test::TemporaryFolder sourceFolder;
  // Members are initialised in declaration order, so sourceFolder has to be declared before the
  // path that is built from it.
  fs::path v3Source = sourceFolder / "v3";
  // Built from the base fixture's folder. Any other folder under models, such as "custom",
  // resolves to target, the v3 version folder beside it.
  fs::path models = folder / "Models";
  fs::path target = models / "parakeet-tdt-0.6b-v3";
};

TEST_F(AsrModelsHubTests, DownloadedSetLoadsWithItsComputeUnitsAndTranscribes) {
  std::vector<double> progress;
  // A download that is not forced, for v3 at int8 precision, whose callback keeps every reported
  // completion fraction.
  const fs::path returned = AsrModels::download(target, false, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                                                [&](const DownloadProgress& report) {
                                                  progress.push_back(report.fractionCompleted);
                                                });
  EXPECT_EQ(returned, target);
  EXPECT_TRUE(AsrModels::modelsExist(target, AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  EXPECT_FALSE(progress.empty());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading ASR models to: " + target.string()));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully downloaded ASR models"));

  const AsrModels set = AsrModels::load(target);
  // The preprocessor is pinned to the CPU, while the encoder, decoder and joint take the optimized
  // configuration's cpuAndNeuralEngine.
  EXPECT_EQ(lastUnits(v3.preprocessor), ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(lastUnits(v3.encoder), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(lastUnits(v3.decoder), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(lastUnits(v3.joint), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_EQ(set.configuration().computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(set.configuration().allowLowPrecisionAccumulationOnGPU);
  // A v3 set comes without a CTC head.
  EXPECT_EQ(set.ctcHead(), nullptr);
  EXPECT_EQ(set.vocabulary().size(), 3u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Preprocessor.mlmodelc with compute units: cpuOnly"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Encoder.mlmodelc with compute units: cpuAndNeuralEngine"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded JointDecisionv3.mlmodelc"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully loaded all ASR models with optimized compute units"));

  // What the application does next: a manager with the set, one dictation.
  AsrManager manager;
  manager.loadModels(set);
  // The decoder state is sized by the loaded version's layer count, which is 2 for v3.
  TdtDecoderState state(manager.decoderLayerCount());
  const ASRResult result =
      manager.transcribeSinglePass(recording(), state, std::nullopt, std::chrono::steady_clock::now());
  EXPECT_EQ(result.text, "Hello world");
  EXPECT_NEAR(result.confidence, 0.8f, 1e-6);
  ASSERT_TRUE(result.tokenTimings.has_value());
  ASSERT_EQ(result.tokenTimings->size(), 3u);
  EXPECT_EQ((*result.tokenTimings)[2].token, " world");
  EXPECT_NEAR((*result.tokenTimings)[2].startTime, 0.40, 1e-9);
  EXPECT_NEAR((*result.tokenTimings)[2].endTime, 0.48, 1e-9);
}

TEST_F(AsrModelsHubTests, CompleteFolderIsNotFetchedAgain) {
  // After the first download the folder is complete. The second call therefore returns target
  // without sending a single hub request.
  AsrModels::download(target);
  const std::size_t requests = hub.requestCount();
  EXPECT_EQ(AsrModels::download(target), target);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_TRUE(logged(platform::LogLevel::info, "ASR models already present at: " + target.string()));
}

TEST_F(AsrModelsHubTests, ForcedDownloadReplacesOnlyTheModelFolder) {
  // A folder the caller names beside the model folder: its contents are the
  // user's and must survive a forced download.
  const fs::path custom = models / "custom";
  write(custom / "notes.txt", "keep me");
  AsrModels::download(custom);
  write(target / "stale.bin", "left over");
  const std::size_t before = fileRequests();

  // The custom path resolves to target beside it. Forcing the download clears target, so stale.bin
  // disappears, and the files are fetched again, so the file requests grow. The user's notes in
  // custom stay as they were.
  EXPECT_EQ(AsrModels::download(custom, true), custom);
  EXPECT_EQ(read(custom / "notes.txt"), "keep me");
  EXPECT_FALSE(fs::exists(target / "stale.bin"));
  EXPECT_TRUE(AsrModels::modelsExist(target, AsrModelVersion::v3, ParakeetEncoderPrecision::int8));
  EXPECT_GT(fileRequests(), before);
}

TEST_F(AsrModelsHubTests, MissingVocabularyIsFetchedOnItsOwn) {
  fs::create_directories(models);
  // The whole set is copied except the vocabulary, which alone is enough for modelsExist to report
  // false.
  fs::copy(v3Source, target, fs::copy_options::recursive);
  fs::remove(target / "parakeet_vocab.json");
  EXPECT_FALSE(AsrModels::modelsExist(target));

  AsrModels::download(target);
  EXPECT_EQ(read(target / "parakeet_vocab.json"), vocabularyJson);
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Vocabulary parakeet_vocab.json missing after model download; fetching directly"));
  // The vocabulary is a few dozen bytes, so its logged size rounds down to 0 KB.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded vocabulary parakeet_vocab.json (0 KB)"));
  // The vocabulary file is requested from the hub exactly once.
  EXPECT_EQ(hub.requestsFor(tolvane::test::FakeHub::filePath(v3Repo, "parakeet_vocab.json")).size(), 1u);
}

TEST_F(AsrModelsHubTests, CorruptSetIsPurgedFetchedAgainAndLoaded) {
  AsrModels::download(target);
  const fs::path weights = target / "Decoder.mlmodelc" / "weights" / "weight.bin";
  const std::string good = read(weights);
  std::string damaged = good;
  // XOR with 0x55 always changes the byte, so the weights no longer match what was published.
  damaged[0] = static_cast<char>(damaged[0] ^ 0x55);
  write(weights, damaged);

  // The first load fails on the damaged decoder. The set is then purged and downloaded again,
  // which restores the original bytes, and the load that follows succeeds.
  const AsrModels set = AsrModels::load(target);
  EXPECT_EQ(read(weights), good);
  EXPECT_TRUE(log->contains("First load failed: "));
  AsrManager manager(ASRConfig::defaultConfig(), set);
  // Two layers, the decoder layer count of v3.
  TdtDecoderState state(2);
  EXPECT_EQ(manager.transcribeSinglePass(recording(), state, std::nullopt, std::chrono::steady_clock::now()).text,
            "Hello world");
}

TEST_F(AsrModelsHubTests, CancelledLoadKeepsTheCache) {
  AsrModels::download(target);
  platform::CancellationSource source;
  source.cancel();
  // The token is cancelled before load starts, so load throws CancellationError. Unlike the
  // corrupt case, the cached files stay in place.
  EXPECT_THROW(AsrModels::load(target, std::nullopt, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                               std::nullopt, {}, source.token()),
               platform::CancellationError);
  EXPECT_TRUE(AsrModels::modelsExist(target));
}

TEST_F(AsrModelsHubTests, EncoderUnitsAndConfigurationChooseEachModelsUnits) {
  AsrModels::download(target);
  ml::ModelConfiguration configuration;
  configuration.computeUnits = ml::ComputeUnits::all;
  // The explicit cpuAndGPU applies only to the encoder. The decoder and joint take the
  // configuration's units, and the preprocessor stays on cpuOnly.
  const AsrModels set = AsrModels::load(target, configuration, AsrModelVersion::v3, ParakeetEncoderPrecision::int8,
                                        ml::ComputeUnits::cpuAndGPU);
  EXPECT_EQ(lastUnits(v3.preprocessor), ml::ComputeUnits::cpuOnly);
  EXPECT_EQ(lastUnits(v3.encoder), ml::ComputeUnits::cpuAndGPU);
  EXPECT_EQ(lastUnits(v3.decoder), ml::ComputeUnits::all);
  EXPECT_EQ(lastUnits(v3.joint), ml::ComputeUnits::all);
  EXPECT_EQ(set.configuration().computeUnits, ml::ComputeUnits::all);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Encoder.mlmodelc with compute units: cpuAndGPU"));
}

TEST_F(AsrModelsHubTests, LoadWithoutVocabularyFailsAfterOpeningTheModels) {
  fs::create_directories(models);
  fs::copy(v3Source, target, fs::copy_options::recursive);
  fs::remove(target / "parakeet_vocab.json");
  // Clears the joint's load history so that the count below reflects this load alone.
  v3.joint->clearRecords();
  try {
    AsrModels::load(target);
    FAIL();
  } catch (const AsrModelsError& error) {
    EXPECT_EQ(error.kind(), AsrModelsError::Kind::modelNotFound);
  }
  // The joint was opened once before the missing vocabulary made the load fail with modelNotFound.
  EXPECT_EQ(v3.joint->loads().size(), 1u);
}

TEST_F(AsrModelsHubTests, DownloadAndLoadUseTheSameFolder) {
  const AsrModels set = AsrModels::downloadAndLoad(target);
  EXPECT_EQ(set.version(), AsrModelVersion::v3);
  EXPECT_NE(set.encoder(), nullptr);
  // A v3 set has a separate encoder, so it uses the split frontend.
  EXPECT_TRUE(set.usesSplitFrontend());
}

TEST_F(AsrModelsHubTests, ValidityOpensEveryModelOfTheDefaultFolder) {
  const fs::path defaultFolder = AsrModels::defaultCacheDirectory(AsrModelVersion::v3);
  // Nothing has been written to the default folder yet, so validation reports missing files.
  EXPECT_FALSE(AsrModels::isModelValid(AsrModelVersion::v3));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Model validation failed: model files not found"));

  fs::create_directories(defaultFolder.parent_path());
  fs::copy(v3Source, defaultFolder, fs::copy_options::recursive);
  EXPECT_TRUE(AsrModels::isModelValid(AsrModelVersion::v3));
  // During validation the decoder is opened on cpuOnly.
  EXPECT_EQ(lastUnits(v3.decoder), ml::ComputeUnits::cpuOnly);

  // Replacing the decoder weights with a few bytes makes validation fail and name Decoder in the
  // log.
  write(defaultFolder / "Decoder.mlmodelc" / "weights" / "weight.bin", "short");
  EXPECT_FALSE(AsrModels::isModelValid(AsrModelVersion::v3));
  EXPECT_TRUE(log->contains("Model validation failed: Decoder - "));
  // Removes the default folder so that tests sharing it start without it.
  fs::remove_all(defaultFolder);
}

TEST_F(AsrModelsHubTests, FusedSetLoadsWithoutEncoderAndWithoutAHeadOffline) {
  auto fused = prepareFusedSet();
  // In offline mode the absent CTC head cannot be fetched, so the set loads without one.
  HFClient::setOfflineMode(true);
  const AsrModels set =
      AsrModels::load(models / "parakeet-tdt-ctc-110m", std::nullopt, AsrModelVersion::tdtCtc110m);
  EXPECT_EQ(set.encoder(), nullptr);
  EXPECT_FALSE(set.usesSplitFrontend());
  EXPECT_EQ(set.ctcHead(), nullptr);
  // The fused preprocessor runs on the configuration's units.
  EXPECT_EQ(lastUnits(fused.preprocessor), ml::ComputeUnits::cpuAndNeuralEngine);
  EXPECT_TRUE(log->contains("CTC head model not available: "));

  AsrManager manager(ASRConfig::defaultConfig(), set);
  TdtDecoderState state(manager.decoderLayerCount());
  // A tdtCtc110m decoder has one layer, so the hidden state's first dimension is 1.
  EXPECT_EQ(state.hiddenState.shape()[0], 1);
  EXPECT_EQ(manager.transcribeSinglePass(recording(), state, std::nullopt, std::chrono::steady_clock::now()).text,
            "Hello world");
}

TEST_F(AsrModelsHubTests, CtcHeadComesFromTheLocalFolderOrTheHub) {
  prepareFusedSet();
  ml::ScriptedModel head;
  head.description.inputs.push_back(ml::ModelDescription::arrayFeature("encoder", ml::DataType::float32, {}));
  head.description.outputs.push_back(ml::ModelDescription::arrayFeature("ctc_logits", ml::DataType::float32, {}));
  // The head passes its "encoder" input straight through as "ctc_logits".
  head.predict = [](const ml::ScriptedCall& call) {
    return ml::DictionaryFeatureProvider{{"ctc_logits", call.input("encoder")}};
  };
  const std::string headScript = uniquePrefix("ctc-head");
  ml::ScriptedModels::registerScript(headScript, head);

  // Published beside the CTC keyword models.
  tolvane::test::TemporaryFolder ctcSource;
  for (auto name : {"CtcHead.mlmodelc", "MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"})
    ml::writeScriptedModel(ctcSource / name, headScript, head.description, {{"weights/weight.bin", pattern(64), {}}});
  publish(ctcRepo, ctcSource.path());
  // The set's own folder has no head yet, so the head is fetched from the CTC keyword repo.
  const AsrModels fromHub = AsrModels::load(models / "parakeet-tdt-ctc-110m", std::nullopt, AsrModelVersion::tdtCtc110m);
  EXPECT_NE(fromHub.ctcHead(), nullptr);
  EXPECT_TRUE(logged(platform::LogLevel::info, "[Beta] Loaded CTC head model from HF repo"));

  // A head in the set's own folder wins.
  fs::copy(ctcSource / "CtcHead.mlmodelc", models / "parakeet-tdt-ctc-110m" / "CtcHead.mlmodelc",
           fs::copy_options::recursive);
  const AsrModels local = AsrModels::load(models / "parakeet-tdt-ctc-110m", std::nullopt, AsrModelVersion::tdtCtc110m);
  EXPECT_NE(local.ctcHead(), nullptr);
  EXPECT_TRUE(logged(platform::LogLevel::info, "[Beta] Loaded CTC head model from local directory"));
}

TEST_F(AsrModelsHubTests, BrokenCtcHeadNeverPurgesTheKeywordModels) {
  prepareFusedSet();
  // The CTC keyword models' folder, complete, with a head that cannot open;
  // the set's own folder has a broken head too.
  const fs::path keywordFolder = models / "parakeet-ctc-110m-coreml";
  ml::ScriptedModel any;
  any.predict = [](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{}; };
  const std::string script = uniquePrefix("keyword");
  ml::ScriptedModels::registerScript(script, any);
  for (auto name : {"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc", "CtcHead.mlmodelc"})
    ml::writeScriptedModel(keywordFolder / name, script, any.description, {{"weights/weight.bin", pattern(64), {}}});
  write(keywordFolder / "CtcHead.mlmodelc" / "weights" / "weight.bin", "truncated");
  fs::copy(keywordFolder / "CtcHead.mlmodelc", models / "parakeet-tdt-ctc-110m" / "CtcHead.mlmodelc",
           fs::copy_options::recursive);

  // The local head fails to open, so the set loads without a head. The keyword folder's models,
  // including its truncated head, are left exactly as they were.
  const AsrModels set = AsrModels::load(models / "parakeet-tdt-ctc-110m", std::nullopt, AsrModelVersion::tdtCtc110m);
  EXPECT_EQ(set.ctcHead(), nullptr);
  EXPECT_TRUE(log->contains("CTC head model found but failed to load: " +
                            (models / "parakeet-tdt-ctc-110m" / "CtcHead.mlmodelc").string()));
  EXPECT_TRUE(log->contains("CTC head model not available: "));
  EXPECT_TRUE(fs::exists(keywordFolder / "MelSpectrogram.mlmodelc" / "coremldata.bin"));
  EXPECT_TRUE(fs::exists(keywordFolder / "AudioEncoder.mlmodelc" / "coremldata.bin"));
  EXPECT_EQ(read(keywordFolder / "CtcHead.mlmodelc" / "weights" / "weight.bin"), "truncated");
}

TEST_F(AsrModelsHubTests, EntryPointsLoadFromTheDefaultFolders) {
  const fs::path defaultFolder = AsrModels::defaultCacheDirectory(AsrModelVersion::v3);
  // With nothing in the default folder, this call downloads v3 there and then loads it.
  // loadFromCache afterwards reads the same folder.
  const AsrModels fromDefault = AsrModels::loadWithAutoRecovery();
  EXPECT_EQ(fromDefault.version(), AsrModelVersion::v3);
  EXPECT_TRUE(AsrModels::modelsExist(defaultFolder));
  const AsrModels fromCache = AsrModels::loadFromCache();
  EXPECT_EQ(fromCache.vocabulary().size(), 3u);
  fs::remove_all(defaultFolder);
}

}  // namespace asr_models_hub_tests
