/*
 * Checks PocketTtsModelStore, which loads a language pack's models, constants, layer keys and Mimi
 * decoder keys on demand, either from a folder on disk or from a fake hub. The fixture writes
 * scripted packs to disk with offline mode on, or publishes staging folders to the hub, and it
 * counts log lines. The tests cover accessors before a load, files and compute units for each
 * placement, retry after a partial failure, and the runtime check for the stateful placement. They
 * also cover voice caching by name, Mimi encoder choice and speaker projection in cloning, and a
 * second loadIfNeeded waiting on a first.
 */
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"

#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsConstantsLoader.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "platform/core/PlatformVersion.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/ScriptedMimiEncoder.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Pipeline/ScriptedPocketPack.h"
#include "tests/support/ErrorText.h"

#include <latch>
#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using tolvane::test::FakeHub;
using Placement = PocketTtsModelPlacement;
using Precision = PocketTtsPrecision;
using Units = ml::ComputeUnits;

// Repository id under which published files are added to the fake hub and later looked up.
constexpr const char* kRepo = "TessaroInference/pocket-tts-coreml";

// Accessor failures come wrapped in this text, so expected messages are built with it.
std::string notLoaded(const std::string& what) { return "Model " + what + " not found"; }

class PocketTtsModelStoreTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    // Packs are written to disk: any download attempt fails.
    HFClient::setOfflineMode(true);
  }
  // The platform-version override is cleared so that a test forcing an older runtime does not
  // affect later tests.
  void TearDown() override {
    platform::overridePlatformVersion(std::nullopt);
    HubTest::TearDown();
  }
  // Local pack root inside the test folder; pack() appends the per-language subdirectory.
  fs::path repoDir() const { return folder.path() / "Models" / "pocket-tts"; }
  fs::path pack(PocketTtsLanguage language) const { return repoDir() / repoSubdirectory(language); }
  // The layer count comes from the language, so 6- and 24-layer packs get matching scripted
  // transformers.
  void writePack(PocketTtsLanguage language, Placement placement) {
    models.write(pack(language), transformerLayers(language), placement);
  }
  // Each regular file is added under its path relative to staging, so staging/v2.1/english/x
  // becomes v2.1/english/x in the repo.
  void publish(const fs::path& staging) {
    for (const auto& entry : fs::recursive_directory_iterator(staging)) {
      if (entry.is_regular_file()) hub.addFile(kRepo, fs::relative(entry.path(), staging).string(), read(entry.path()));
    }
  }
  // Counts entries whose level matches and whose message contains the fragment, for cases where
  // repeats matter.
  std::size_t countLogged(platform::LogLevel level, const std::string& fragment) const {
    std::size_t count = 0;
    for (const auto& entry : log->entries())
      if (entry.level == level && entry.message.find(fragment) != std::string::npos) ++count;
    return count;
  }
  // The offset is stored in snapshot layer 0, so a test can tell voices apart by reading it back.
  void writeVoice(PocketTtsLanguage language, const std::string& name, int64_t offset) {
    writeBytes(pack(language) / "constants_bin" / (name + ".safetensors"), safetensorsBytes(snapshotLayer(0, 2, offset)));
  }
  // Sawtooth in [-0.4, 0.6) that repeats every 9600 samples; for example, i = 4800 gives 0.5 - 0.4
  // = 0.1. The same count always yields the same samples, so clones can be compared.
  static std::vector<float> ramp(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i % 9600) / 9600.0f - 0.4f;
    return samples;
  }

  // The pack name includes the current test's name, giving each test its own scripted models.
  ScriptedPocketPack models{"store-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(PocketTtsModelStoreTest, NothingIsAvailableBeforeALoad) {
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_EQ(store.language(), PocketTtsLanguage::english);
  EXPECT_EQ(store.precision(), Precision::fp16);
  EXPECT_EQ(store.placement(), Placement::gpu);
  const std::vector<std::pair<std::function<void()>, std::string>> accessors = {
      {[&] { store.condStep(); }, "PocketTTS cond_step model not loaded"},
      {[&] { store.condPrefill(); }, "PocketTTS cond_prefill model not loaded"},
      {[&] { store.flowlmStep(); }, "PocketTTS flowlm_step model not loaded"},
      {[&] { store.flowDecoder(); }, "PocketTTS flow_decoder model not loaded"},
      {[&] { store.mimiDecoder(); }, "PocketTTS mimi_decoder model not loaded"},
      {[&] { store.constants(); }, "PocketTTS constants not loaded"},
      {[&] { store.repoDir(); }, "PocketTTS repository not loaded"},
      {[&] { store.stateModels(); }, "PocketTTS state models not loaded"},
      {[&] { store.condStepLayerKeys(); }, "PocketTTS cond_step layer keys not discovered"},
      {[&] { store.flowLMStepLayerKeys(); }, "PocketTTS flowlm_step layer keys not discovered"},
      {[&] { store.mimiDecoderKeys(); }, "PocketTTS mimi_decoder keys not discovered"},
      {[&] { store.mimiEncoder(); }, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first."},
      {[&] { store.voiceData("alba"); }, "PocketTTS repository not loaded"},
      {[&] { store.cloneVoice(ramp(24000)); }, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first."},
      {[&] { store.cloneVoice(folder / "absent.wav"); }, "Mimi encoder not loaded. Call loadMimiEncoderIfNeeded() first."},
  };
  // Every accessor throws before any load, including voiceData and both cloneVoice overloads.
  for (const auto& [call, message] : accessors) EXPECT_EQ(errorText(call), notLoaded(message));
  EXPECT_FALSE(store.hasCondPrefill());
  // Before a load these report absence instead of throwing.
  EXPECT_FALSE(store.condPrefillStepLayerKeys());
  EXPECT_FALSE(store.isMimiEncoderAvailable());
  // Construction and the failed accessors made no hub requests.
  EXPECT_EQ(hub.requestCount(), 0u);
}

TEST_F(PocketTtsModelStoreTest, EachPlacementLoadsItsFilesOnItsUnitsFromTheHub) {
  // Files come from the hub here, so offline mode is turned off.
  HFClient::setOfflineMode(false);
  struct Load {
    std::string file;
    Units units;
    std::optional<std::string> function;
  };
  struct Case {
    PocketTtsLanguage language;
    Precision precision;
    Placement placement;
    std::vector<Load> loads;
    std::vector<std::string> notLoaded;
  };
  // Each case lists its expected loads in order with compute units and function name. notLoaded
  // holds the flowlm variant of the other precision: fp16 uses flowlm_step and int8 uses
  // flowlm_stepv2. The aneState case loads pocket_state twice, once per function.
  const std::vector<Case> cases = {
      {PocketTtsLanguage::english, Precision::fp16, Placement::gpu,
       {{"cond_prefill.mlmodelc", Units::all, {}}, {"flowlm_step.mlmodelc", Units::all, {}},
        {"flow_decoder_fused.mlmodelc", Units::all, {}}, {"mimi_decoder.mlmodelc", Units::cpuOnly, {}}},
       {"flowlm_stepv2.mlmodelc"}},
      {PocketTtsLanguage::german, Precision::int8, Placement::gpu,
       {{"cond_prefill.mlmodelc", Units::all, {}}, {"flowlm_stepv2.mlmodelc", Units::all, {}},
        {"flow_decoder_fused.mlmodelc", Units::all, {}}, {"mimi_decoder.mlmodelc", Units::cpuOnly, {}}},
       {"flowlm_step.mlmodelc"}},
      {PocketTtsLanguage::french24L, Precision::int8, Placement::ane,
       {{"cond_prefill_ane.mlmodelc", Units::all, {}}, {"flowlm_step_ane.mlmodelc", Units::cpuAndNeuralEngine, {}},
        {"flow_decoder_fused.mlmodelc", Units::all, {}}, {"mimi_decoder.mlmodelc", Units::cpuOnly, {}}},
       {}},
      {PocketTtsLanguage::spanish, Precision::fp16, Placement::aneState,
       {{"pocket_state.mlmodelc", Units::cpuAndNeuralEngine, "prefill"},
        {"pocket_state.mlmodelc", Units::cpuAndNeuralEngine, "generate"},
        {"mimi_decoder.mlmodelc", Units::cpuOnly, {}}},
       {}},
  };
  // 131072 bytes at the repo root, the size later shown for a valid encoder_recover_pinv.bin.
  hub.addFile(kRepo, "encoder_recover_pinv.bin", pattern(131072));
  for (const auto& c : cases) {
    const std::string raw(rawValue(c.language));
    const fs::path staging = folder.path() / ("staging-" + raw);
    // Writing under v2.1/<raw> makes publish place files at the repo paths the store asks for.
    models.write(staging / "v2.1" / raw, transformerLayers(c.language), c.placement);
    publish(staging);
    PocketTtsModelStore store(c.language, folder.path(), c.precision, c.placement);
    store.loadIfNeeded();
    // Although the files came from the hub, repoDir names the local pack folder.
    EXPECT_EQ(store.repoDir(), pack(c.language));

    std::map<std::string, std::vector<ml::ModelConfiguration>> seen;
    // All recorded configurations for each file are captured before comparing them in order.
    for (const auto& load : c.loads) seen[load.file] = models.loads(load.file);
    std::map<std::string, std::size_t> next;
    for (const auto& load : c.loads) {
      const auto& configurations = seen[load.file];
      // next counts how many loads of a file have been checked, so a file listed twice is matched
      // against its first and then its second load.
      const std::size_t index = next[load.file]++;
      ASSERT_LT(index, configurations.size()) << raw << " " << load.file;
      EXPECT_EQ(configurations[index].computeUnits, load.units) << raw << " " << load.file;
      EXPECT_EQ(configurations[index].functionName, load.function) << raw << " " << load.file;
    }
    // No file was loaded more often than listed.
    for (const auto& [file, configurations] : seen) EXPECT_EQ(configurations.size(), next[file]) << raw << " " << file;
    for (const auto& file : c.notLoaded) {
      EXPECT_TRUE(models.loads(file).empty()) << raw << " " << file;
      // The unused precision variant is neither loaded nor downloaded.
      EXPECT_FALSE(fs::exists(pack(c.language) / file)) << raw << " " << file;
    }
    EXPECT_NE(store.constants(), nullptr);
    EXPECT_EQ(store.mimiDecoderKeys().audioOutput, "audio");
    EXPECT_EQ(store.mimiDecoderKeys().stateMapping,
              (std::vector<PocketTtsMimiKeys::StatePair>{{"attn0_cache", "attn0_cache"}, {"conv0_prev", "var_7"}}));
    EXPECT_TRUE(logged(platform::LogLevel::info, "Loading PocketTTS models (language=" + raw + ", precision=" +
                                                     (c.precision == Precision::int8 ? "int8" : "fp16") + ")..."));
    EXPECT_TRUE(logged(platform::LogLevel::info, "PocketTTS constants loaded"));

    // The stateful placement loads only pocket_state and the Mimi decoder, so the cond_step
    // accessors stay unavailable.
    if (c.placement == Placement::aneState) {
      const auto state = store.stateModels();
      EXPECT_NE(state.prefill, state.generate);
      EXPECT_NE(store.mimiDecoder(), nullptr);
      EXPECT_EQ(errorText([&] { store.condStep(); }), notLoaded("PocketTTS cond_step model not loaded"));
      EXPECT_EQ(errorText([&] { store.condStepLayerKeys(); }),
                notLoaded("PocketTTS cond_step layer keys not discovered"));
      EXPECT_FALSE(store.hasCondPrefill());
      EXPECT_TRUE(logged(platform::LogLevel::info,
                         "Loaded pocket_state.mlmodelc (functions: prefill, generate; computeUnits=cpuAndNeuralEngine)"));
      EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded mimi_decoder.mlmodelc (computeUnits=cpuOnly)"));
      EXPECT_TRUE(logged(platform::LogLevel::info, "PocketTTS state-pipeline models loaded in "));
    } else {
      // Outside the stateful placement, condStep and condPrefill return the same model.
      EXPECT_EQ(store.condStep(), store.condPrefill());
      EXPECT_TRUE(store.hasCondPrefill());
      EXPECT_EQ(store.condPrefillStepLayerKeys(), store.condStepLayerKeys());
      EXPECT_EQ(errorText([&] { store.stateModels(); }), notLoaded("PocketTTS state models not loaded"));
      const auto cond = store.condStepLayerKeys();
      const auto flowlm = store.flowLMStepLayerKeys();
      const auto layers = static_cast<std::size_t>(transformerLayers(c.language));
      ASSERT_EQ(cond.cacheKeys.size(), layers);
      if (c.placement == Placement::ane) {
        EXPECT_EQ(cond, PocketTtsLayerKeys::aneKeys(24, PocketTtsLayerKeys::ModelKind::cond));
        EXPECT_EQ(flowlm.transformerOut, "transformer_out");
        EXPECT_EQ(flowlm.eosLogit, "is_eos");
        // This log gives compute units as a number: 3 for cpuAndNeuralEngine here, 2 for all and 0
        // for cpuOnly below. The state-pipeline lines above use names instead.
        EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded flowlm_step_ane.mlmodelc (computeUnits=3)"));
      } else {
        EXPECT_EQ(cond.cacheKeys.front(), "new_cache_1_k");
        EXPECT_EQ(cond.positionKeys.back(), "pos_5");
        EXPECT_FALSE(cond.transformerOut);
        EXPECT_EQ(flowlm.eosLogit, "eos");
        EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded cond_prefill.mlmodelc (computeUnits=2)"));
      }
      EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded mimi_decoder.mlmodelc (computeUnits=0)"));
      EXPECT_TRUE(logged(platform::LogLevel::info, "All PocketTTS models loaded in "));
    }

    // Loaded: the next call touches neither the hub nor the models.
    const auto requests = hub.requestCount();
    // Counting decoder loads before and after shows whether the second loadIfNeeded reloaded
    // anything.
    const auto loadsBefore = models.loads("mimi_decoder.mlmodelc").size();
    store.loadIfNeeded();
    EXPECT_EQ(hub.requestCount(), requests);
    EXPECT_EQ(models.loads("mimi_decoder.mlmodelc").size(), loadsBefore);
  }
}

TEST_F(PocketTtsModelStoreTest, Int8KeysAreDiscoveredUnderTheFlowlmStepName) {
  writePack(PocketTtsLanguage::english, Placement::gpu);
  // int8 loads flowlm_stepv2, and this one is replaced by a transformer whose outputs the error
  // reports as transformer=true, eos=false.
  models.writeModel(pack(PocketTtsLanguage::english), "flowlm_stepv2.mlmodelc", ScriptedPocketPack::transformer(6, true, false));
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::int8, Placement::gpu);
  // The error uses the flowlm_step name even though the file is flowlm_stepv2.
  EXPECT_EQ(errorText([&] { store.loadIfNeeded(); }),
            "PocketTTS flowlm_step missing flowlm outputs (transformer=true, eos=false)");
}

TEST_F(PocketTtsModelStoreTest, TheNextLoadFinishesAFailedDiscoveryOrConstantsLoad) {
  writePack(PocketTtsLanguage::english, Placement::gpu);
  const fs::path root = pack(PocketTtsLanguage::english);
  // A decoder without the [1, 1, 1920] audio output makes key discovery fail after the models are
  // loaded.
  models.writeModel(root, "mimi_decoder.mlmodelc", ScriptedPocketPack::mimiDecoder(false));
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_EQ(errorText([&] { store.loadIfNeeded(); }), "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
  // The models stay; what discovery did not give is missing, and so are the constants.
  EXPECT_NE(store.condStep(), nullptr);
  EXPECT_EQ(store.flowLMStepLayerKeys().eosLogit, "eos");
  EXPECT_EQ(errorText([&] { store.mimiDecoderKeys(); }), notLoaded("PocketTTS mimi_decoder keys not discovered"));
  EXPECT_EQ(errorText([&] { store.constants(); }), notLoaded("PocketTTS constants not loaded"));

  // The decoder is mended on disk: the next load reads the models again and finishes.
  models.writeModel(root, "mimi_decoder.mlmodelc", ScriptedPocketPack::mimiDecoder());
  // Removing the tokenizer lets the decoder keys be discovered this time, while the constants load
  // fails with fileNotFound.
  fs::remove(root / "constants_bin" / "tokenizer.model");
  try {
    store.loadIfNeeded();
    FAIL();
  } catch (const PocketTtsConstantsLoader::LoadError& error) {
    EXPECT_EQ(error.kind(), PocketTtsConstantsLoader::LoadError::Kind::fileNotFound);
  }
  EXPECT_EQ(store.mimiDecoderKeys().audioOutput, "audio");
  EXPECT_EQ(errorText([&] { store.constants(); }), notLoaded("PocketTTS constants not loaded"));
  // Recorded so the next load can be shown not to reload the models.
  const auto condLoads = models.loads("cond_prefill.mlmodelc").size();

  // Only the constants are left to load.
  ScriptedPocketPack::writeConstants(root);
  store.loadIfNeeded();
  EXPECT_NE(store.constants(), nullptr);
  // Only the constants were loaded this time; cond_prefill was not loaded again.
  EXPECT_EQ(models.loads("cond_prefill.mlmodelc").size(), condLoads);
}

TEST_F(PocketTtsModelStoreTest, AModelThatFailsToLoadStoresNone) {
  writePack(PocketTtsLanguage::english, Placement::ane);
  // flow_decoder_fused gets an unreadable coremldata.bin, so its load throws MLError.
  fs::remove_all(pack(PocketTtsLanguage::english) / "flow_decoder_fused.mlmodelc" / "coremldata.bin");
  std::ofstream(pack(PocketTtsLanguage::english) / "flow_decoder_fused.mlmodelc" / "coremldata.bin") << "damaged";
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::ane);
  EXPECT_THROW(store.loadIfNeeded(), ml::MLError);
  // After the failure no model is stored, yet repoDir is already set.
  EXPECT_EQ(errorText([&] { store.condStep(); }), notLoaded("PocketTTS cond_step model not loaded"));
  EXPECT_EQ(store.repoDir(), pack(PocketTtsLanguage::english));
}

TEST_F(PocketTtsModelStoreTest, TheStatefulPlacementNeedsARuntimeWithModelState) {
  writePack(PocketTtsLanguage::english, Placement::aneState);
  // This override makes the store see a runtime without model state or multifunction models.
  platform::overridePlatformVersion(platform::PlatformVersion{std::nullopt, false});
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::aneState);
  EXPECT_EQ(errorText([&] { store.loadIfNeeded(); }),
            "Processing failed: PocketTTS `.aneState` placement requires a machine-learning runtime with model state "
            "and multifunction models.");
  // The pack is resolved before the runtime check, and pocket_state is never loaded.
  EXPECT_EQ(store.repoDir(), pack(PocketTtsLanguage::english)) << "the pack was made present first";
  EXPECT_TRUE(models.loads("pocket_state.mlmodelc").empty());
  platform::overridePlatformVersion(std::nullopt);
  // Once the override is cleared, the same store loads without being rebuilt.
  store.loadIfNeeded();
  EXPECT_NE(store.stateModels().generate, nullptr);
}

TEST_F(PocketTtsModelStoreTest, VoicesAreKeptByTheNameAsGiven) {
  writePack(PocketTtsLanguage::german, Placement::gpu);
  writeVoice(PocketTtsLanguage::german, "alba", 4);
  PocketTtsModelStore store(PocketTtsLanguage::german, folder.path(), Precision::fp16, Placement::gpu);
  store.loadIfNeeded();
  const auto voice = store.voiceData("alba");
  // The offset written by writeVoice shows which file was read.
  EXPECT_EQ(voice->cacheSnapshot->layers.at(0).offset, 4);
  // Kept: the file may go, the same name gives the same voice.
  fs::remove(pack(PocketTtsLanguage::german) / "constants_bin" / "alba.safetensors");
  // Removing the file does not matter: the cached entry for "alba" is returned as the same
  // pointer.
  EXPECT_EQ(store.voiceData("alba"), voice);
  // Another spelling of the file name is another entry, fetched on its own.
  hub.addFile(kRepo, "v2.1/german/constants_bin/alba.safetensors",
              [] {
                const auto bytes = safetensorsBytes(snapshotLayer(0, 2, 8));
                return std::string(bytes.begin(), bytes.end());
              }());
  // "al-ba" is a separate cache key, but it is fetched from the hub at the alba.safetensors path,
  // once, as the next check shows.
  const auto other = store.voiceData("al-ba");
  EXPECT_EQ(other->cacheSnapshot->layers.at(0).offset, 8);
  EXPECT_EQ(hub.requestsFor(FakeHub::filePath(kRepo, "v2.1/german/constants_bin/alba.safetensors")).size(), 1u);
  // The new entry did not replace the "alba" entry.
  EXPECT_EQ(store.voiceData("alba"), voice);
}

TEST_F(PocketTtsModelStoreTest, ThePackEncoderIsPreferredAndClonesWithoutProjection) {
  writePack(PocketTtsLanguage::german, Placement::gpu);
  // A pack-local mimi_encoderv3 is present, so the store uses it rather than a shared encoder.
  writeScriptedMimiEncoder(pack(PocketTtsLanguage::german) / "mimi_encoderv3.mlmodelc", "store-encoder-v3");
  // Projection files of the wrong size would be warned about if they were read.
  writeBytes(repoDir() / "encoder_recover_pinv.bin", std::vector<uint8_t>(8));
  PocketTtsModelStore store(PocketTtsLanguage::german, folder.path(), Precision::fp16, Placement::gpu);
  store.loadIfNeeded();
  EXPECT_TRUE(store.isMimiEncoderAvailable());
  store.loadMimiEncoderIfNeeded();
  EXPECT_TRUE(store.mimiEncoderIsPackLocal());
  // The pack-local encoder runs on cpuAndGPU.
  EXPECT_EQ(store.mimiEncoder()->configuration().computeUnits, Units::cpuAndGPU);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading pack-local Mimi encoder (german)..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Mimi encoder loaded in "));
  const auto voice = store.cloneVoice(ramp(48000));
  EXPECT_EQ(voice.promptLength, 25);
  EXPECT_FALSE(logged(platform::LogLevel::warning, "projection"));
  EXPECT_EQ(store.cloneVoice(ramp(48000)).audioPrompt, voice.audioPrompt) << "clones are not kept, but repeat";
  ml::ScriptedModels::unregisterScript("store-encoder-v3");
}

TEST_F(PocketTtsModelStoreTest, TheSharedEncoderClonesWithTheProjectionWhenItsFilesAreThere) {
  writePack(PocketTtsLanguage::french24L, Placement::ane);
  // Only the shared v2 encoder sits at the repo root; offline mode keeps the pack encoder from
  // being downloaded.
  writeScriptedMimiEncoder(repoDir() / "mimi_encoderv2.mlmodelc", "store-encoder-v2");
  PocketTtsModelStore store(PocketTtsLanguage::french24L, folder.path(), Precision::fp16, Placement::ane);
  store.loadIfNeeded();
  EXPECT_TRUE(store.isMimiEncoderAvailable());
  store.loadMimiEncoderIfNeeded();  // offline: the pack encoder cannot be had, a warning
  EXPECT_FALSE(store.mimiEncoderIsPackLocal());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading Mimi encoder for voice cloning..."));

  // Without the files: a warning on every clone, and no projection.
  const auto plain = store.cloneVoice(ramp(30000));
  store.cloneVoice(ramp(30000));
  EXPECT_EQ(countLogged(platform::LogLevel::warning,
                        "PocketTTS speaker projection assets missing for french_24l (need encoder_recover_pinv.bin at "
                        "repo root and speaker_proj_weight.bin in constants_bin). Live voice cloning will not place "
                        "the voice correctly until they are available."),
            2u);

  // A file four bytes short is ignored with its size named.
  std::vector<float> recover(32768), target(32768);
  for (std::size_t i = 0; i < recover.size(); ++i) {
    recover[i] = static_cast<float>(i % 7) * 0.01f;
    target[i] = static_cast<float>(i % 5) * -0.02f;
  }
  auto shortBytes = floatBytes(recover);
  shortBytes.resize(shortBytes.size() - 4);
  writeBytes(repoDir() / "encoder_recover_pinv.bin", shortBytes);
  writeBytes(pack(PocketTtsLanguage::french24L) / "constants_bin" / "speaker_proj_weight.bin", floatBytes(target));
  // With the short file ignored, the clone matches the unprojected one.
  EXPECT_EQ(store.cloneVoice(ramp(30000)).audioPrompt, plain.audioPrompt);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "PocketTTS projection file encoder_recover_pinv.bin has 131068 bytes, expected 131072; ignoring."));

  // Both files whole: the clone is re-projected, and the projection is kept.
  writeBytes(repoDir() / "encoder_recover_pinv.bin", floatBytes(recover));
  const auto projected = store.cloneVoice(ramp(30000));
  // The expected result comes from calling the cloner directly with the same encoder and a
  // projection built from both vectors.
  const auto expected = PocketTtsVoiceCloner::cloneVoice(ramp(30000), *store.mimiEncoder(),
                                                         PocketTtsVoiceCloner::SpeakerProjection(recover, target));
  EXPECT_EQ(projected.audioPrompt, expected.audioPrompt);
  EXPECT_NE(projected.audioPrompt, plain.audioPrompt);
  // The projection is kept once loaded, so deleting its file does not change later clones.
  fs::remove(repoDir() / "encoder_recover_pinv.bin");
  EXPECT_EQ(store.cloneVoice(ramp(30000)).audioPrompt, projected.audioPrompt);
  ml::ScriptedModels::unregisterScript("store-encoder-v2");
}

TEST_F(PocketTtsModelStoreTest, ProjectionWarningsDependOnThePack) {
  writeScriptedMimiEncoder(repoDir() / "mimi_encoderv2.mlmodelc", "store-encoder-shared");
  // Both packs use the shared encoder; only the 6-layer italian pack produces a warning.
  for (auto language : {PocketTtsLanguage::english, PocketTtsLanguage::italian}) {
    writePack(language, Placement::gpu);
    PocketTtsModelStore store(language, folder.path(), Precision::fp16, Placement::gpu);
    store.loadIfNeeded();
    store.loadMimiEncoderIfNeeded();
    store.cloneVoice(ramp(24000));
  }
  // The english pack gives no warning at all, and italian warns exactly once for its one clone.
  EXPECT_EQ(countLogged(platform::LogLevel::warning, "PocketTTS live voice cloning for the english"), 0u);
  EXPECT_EQ(countLogged(platform::LogLevel::warning,
                        "PocketTTS live voice cloning for the italian (6-layer) pack requires the pack-local "
                        "mimi_encoderv3.mlmodelc, which is unavailable \u2014 the shared-encoder fallback produces "
                        "garbled/truncated output for this pack. Retry once the encoder can be downloaded, or use the "
                        "24-layer variant (italian_24l)."),
            1u);
  ml::ScriptedModels::unregisterScript("store-encoder-shared");
}

TEST_F(PocketTtsModelStoreTest, ASecondLoaderWaitsWhileAccessorsAnswer) {
  HFClient::setOfflineMode(false);
  const fs::path staging = folder.path() / "staging";
  models.write(staging / "v2.1" / "english", 6, Placement::gpu);
  publish(staging);
  std::latch listingEntered(1), secondStarted(1), release(1);
  // The tree listing for v2.1/english blocks until release, holding the first load in the middle
  // of its download.
  hub.script(FakeHub::treePath(kRepo, "v2.1/english"), [&](const auto&, auto&) {
    listingEntered.count_down();
    release.wait();
  });
  PocketTtsModelStore store(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  std::string firstError, secondError;
  std::thread first([&] { firstError = errorText([&] { store.loadIfNeeded(); }); });
  listingEntered.wait();
  // While the first load is held, accessors still answer at once with their not-loaded errors.
  EXPECT_EQ(errorText([&] { store.condStep(); }), notLoaded("PocketTTS cond_step model not loaded"));
  EXPECT_FALSE(store.isMimiEncoderAvailable());
  // The second loader starts while the first is still held; only release lets the first finish.
  std::thread second([&] {
    secondStarted.count_down();
    secondError = errorText([&] { store.loadIfNeeded(); });
  });
  secondStarted.wait();
  release.count_down();
  first.join();
  second.join();
  // errorText gives "(no error)" when the call throws nothing, so both loads succeeded.
  EXPECT_EQ(firstError, "(no error)");
  EXPECT_EQ(secondError, "(no error)");
  // One listing request and one cond_prefill load show the second call reused the first load's
  // result.
  EXPECT_EQ(hub.requestsFor(FakeHub::treePath(kRepo, "v2.1/english")).size(), 1u);
  EXPECT_EQ(models.loads("cond_prefill.mlmodelc").size(), 1u);
}

}  // namespace
}  // namespace tessaro::test
