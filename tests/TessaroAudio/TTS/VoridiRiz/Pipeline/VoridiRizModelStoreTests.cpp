/*
 * Tests VoridiRizModelStore, which loads a variant's seven stage bundles, vocabulary and default
 * voice from a local cache, and for Mandarin builds a G2P pipeline on demand. Each test uses the
 * fixture to lay out a complete cache under root(). The models are scripted ones registered under
 * per-test names, so tests never share them. The tests then drive loadIfNeeded, cleanup, voicePack
 * and mandarinG2PPipeline, and check load counts, log lines and error texts.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizModelStore.h"

#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Shared/ScriptedModelFolders.h"
#include "tests/TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinBinaryWriter.h"
#include "tests/support/ErrorText.h"

#include <thread>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tessaro::testing::MandarinBinaryWriter;
using tolvane::test::errorText;
using U = ml::ComputeUnits;

// "行" reads xíng by default; the polyphone model (class order ㄏㄤˊ, ㄒㄧㄥˊ) prefers háng.
constexpr const char* kCatalog = "行\tㄒㄧㄥˊ\n行\tㄏㄤˊ\n";

class VoridiRizModelStoreTest : public HubTest {
 protected:
  // Offline mode makes any attempt to reach the hub visible; one test later asserts zero requests.
  void SetUp() override {
    HubTest::SetUp();
    HFClient::setOfflineMode(true);
  }
  void TearDown() override {
    // The g2pW script is registered globally, so it must be removed or the next test registering
    // the same name would collide.
    if (g2pwScript) ml::ScriptedModels::unregisterScript(g2pwScript->name());
    HubTest::TearDown();
  }
  fs::path root() const { return HubTest::folder.path() / "Models"; }
  fs::path repo(VoridiRizVariant variant) const {
    // The store is expected to find each variant under its repository's folder name inside Models.
    return root() / std::string(folderName(VoridiRizVariants::repo(variant)));
  }

  // The variant's stages, vocabulary and default voice, as a complete cache.
  fs::path placeVariant(VoridiRizVariant variant) {
    const fs::path folder = repo(variant);
    for (const VoridiRizStage stage : VoridiRizStages::allCases) {
      const std::string bundle(VoridiRizStages::bundleName(stage));
      models.write(folder, bundle);
      // Each bundle also gets a model.mil declaring flexible shapes beside the scripted model.
      write(folder / bundle / "model.mil", "[FlexibleShapeInformation = 1]");
    }
    // Ten entries, matching the 'Loaded vocab (10 entries)' log. The digits 2 and 3 map to 8 and
    // 9, so tone numbers encode as ids.
    write(folder / "vocab.json", R"({"ㄋ":1,"ㄧ":2,"ㄏ":3,"ㄠ":4,"ㄤ":5,"ㄒ":6,"ㄥ":7,"2":8,"3":9,"a":10})");
    const std::string voice = std::string(VoridiRizVariants::defaultVoice(variant)) + ".bin";
    // English keeps its voice at the repo root; Mandarin and Japanese keep it under voices/.
    writeVoice(VoridiRizVariants::useVoicesSubdir(variant) ? folder / "voices" / voice : folder / voice);
    // Only the Mandarin cache includes the polyphone model; the dictionaries come separately
    // through placeMandarinAssets.
    if (variant == VoridiRizVariant::mandarin) placeG2pw(folder, false);
    return folder;
  }
  // 522240 zero bytes equal 130560 four-byte floats, the exact size a voice pack must have.
  static void writeVoice(const fs::path& file) { write(file, std::string(522240, '\0')); }

  void placeG2pw(const fs::path& folder, bool broken) {
    ml::ScriptedModel scripted;
    // A load failure here makes the store fall back to dictionary-only G2P.
    if (broken) scripted.loadFailure = "damaged weights";
    scripted.predict = [](const ml::ScriptedCall&) {
      ml::DictionaryFeatureProvider outputs;
      // Logits 4.0 versus 1.0 make class 0 win, which in the catalog order below is háng.
      outputs.set("logits", ml::MultiArray::fromValues({1, 2}, ml::DataType::float32, {4.0, 1.0}));
      return outputs;
    };
    // The test name in the script name keeps registrations from different tests apart.
    g2pwScript = ml::ScriptedModels::registerScript(
        std::string("kokoro-g2pw-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), scripted);
    ml::writeScriptedModel(folder / "g2pw" / "g2pw.mlmodelc", g2pwScript->name(), scripted.description);
  }

  // Dictionaries, jieba tables and g2pW text files of the Mandarin pipeline.
  void placeMandarinAssets(const fs::path& folder) {
    // One phrase and three single characters, which is why the pipeline later logs phrases=1 and
    // singles=3; 行 lists xíng before háng.
    write(folder / "g2p" / "pinyin_single.bin", MandarinBinaryWriter()
                                                    .single(U'你', {"nǐ"})
                                                    .single(U'好', {"hǎo"})
                                                    .single(U'行', {"xíng", "háng"})
                                                    .bytes());
    write(folder / "g2p" / "pinyin_phrases.bin", MandarinBinaryWriter().phrase("你好", {"nǐ", "hǎo"}).bytes());
    write(folder / "g2pw" / "vocab.txt", "[PAD]\n[UNK]\n[CLS]\n[SEP]\n行\n");
    write(folder / "g2pw" / "POLYPHONIC_CHARS.txt", kCatalog);
  }

  // Also named per test, so load records from one test never leak into another.
  ScriptedModelFolders models{std::string("kokoro-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::shared_ptr<ml::ScriptHandle> g2pwScript;
};

TEST_F(VoridiRizModelStoreTest, ALoadHoldsEveryStageWithItsUnitsAndHappensOnce) {
  placeVariant(VoridiRizVariant::english);
  VoridiRizComputeUnits units = VoridiRizComputeUnits::aneTailCpu();
  units.prosody = U::all;
  // Prosody is moved to all units so the per-stage check below can tell this assignment apart from
  // the preset.
  VoridiRizModelStore store(root(), units, VoridiRizVariant::english);
  EXPECT_FALSE(store.isLoaded());
  // Before a load, stage and vocabulary access both throw modelNotLoaded naming the missing item.
  EXPECT_EQ(errorText([&] { store.model(VoridiRizStage::albert); }),
            "VoridiRiz model 'KokoroAlbert.mlmodelc' not loaded. Call initialize() first.");
  EXPECT_EQ(errorText([&] { store.vocabulary(); }), "VoridiRiz model 'vocab.json' not loaded. Call initialize() first.");
  store.loadIfNeeded();
  // The second call finds the store loaded and must not reload anything.
  store.loadIfNeeded();
  EXPECT_TRUE(store.isLoaded());
  for (const VoridiRizStage stage : VoridiRizStages::allCases) {
    const auto loads = models.loads(std::string(VoridiRizStages::bundleName(stage)));
    ASSERT_EQ(loads.size(), 1u) << VoridiRizStages::rawValue(stage);
    // Every stage loads with its own unit from the assignment, and with low-precision GPU
    // accumulation allowed.
    EXPECT_EQ(loads[0].computeUnits, units.units(stage));
    EXPECT_TRUE(loads[0].allowLowPrecisionAccumulationOnGPU);
    EXPECT_NE(store.model(stage), nullptr);
  }
  // Offline with a complete cache, loading makes no hub request.
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loading 7 VoridiRiz CoreML models from " +
                                                   repo(VoridiRizVariant::english).string() + "..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "  loaded KokoroTail_v2.mlmodelc in "));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded vocab (10 entries)"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded voice pack 'af_heart'"));
  // 'a' is id 10. Encoding frames the ids with 0 at both ends, giving 0, 10, 10, 0.
  EXPECT_EQ(store.vocabulary().encode("aa"), (std::vector<int32_t>{0, 10, 10, 0}));
  // 130560 floats: the whole voice file.
  EXPECT_EQ(store.voicePack("af_heart").storage().size(), 130560u);
  store.cleanup();
  EXPECT_FALSE(store.isLoaded());
  // After cleanup, voice packs are unavailable, and the message names the repo as not initialized.
  EXPECT_EQ(errorText([&] { store.voicePack("af_heart"); }),
            "VoridiRiz model 'voice pack (repo not initialized)' not loaded. Call initialize() first.");
  // cleanup drops the models, so this load runs the bundles a second time.
  store.loadIfNeeded();
  EXPECT_EQ(models.loads("KokoroAlbert.mlmodelc").size(), 2u) << "a load after cleanup loads again";
}

TEST_F(VoridiRizModelStoreTest, OverlappingLoadsAndVoiceRequestsLoadEachThingOnce) {
  placeVariant(VoridiRizVariant::english);
  // af_bella is written at the repo root because English does not use a voices subfolder.
  writeVoice(repo(VoridiRizVariant::english) / "af_bella.bin");
  VoridiRizModelStore store(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::english);
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    // Six threads race on the first load and on the same voice; each stage and the voice must
    // still load exactly once.
    threads.emplace_back([&store] {
      store.loadIfNeeded();
      store.voicePack("af_bella");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(store.isLoaded());
  for (const VoridiRizStage stage : VoridiRizStages::allCases) {
    EXPECT_EQ(models.loads(std::string(VoridiRizStages::bundleName(stage))).size(), 1u);
  }
  std::size_t bellaLoads = 0;
  // Counts exact log messages, so a second load of the same voice would show up as 2.
  for (const auto& entry : log->entries()) bellaLoads += entry.message == "Loaded voice pack 'af_bella'";
  EXPECT_EQ(bellaLoads, 1u);
}

TEST_F(VoridiRizModelStoreTest, AMissingStageBundleLeavesTheStoreUnloaded) {
  placeVariant(VoridiRizVariant::japanese);
  // Removes one stage bundle so loading must fail.
  fs::remove_all(repo(VoridiRizVariant::japanese) / "KokoroNoise_v2.mlmodelc");
  VoridiRizModelStore store(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::japanese);
  EXPECT_ANY_THROW(store.loadIfNeeded());
  EXPECT_FALSE(store.isLoaded());
  // Albert is the first stage, yet it never loaded, so the missing bundle is detected before any
  // stage is loaded.
  EXPECT_EQ(models.loads("KokoroAlbert.mlmodelc").size(), 0u);
  EXPECT_EQ(errorText([&] { store.model(VoridiRizStage::albert); }),
            "VoridiRiz model 'KokoroAlbert.mlmodelc' not loaded. Call initialize() first.");
}

TEST_F(VoridiRizModelStoreTest, AFailingDefaultVoiceKeepsTheModels) {
  placeVariant(VoridiRizVariant::english);
  writeVoice(repo(VoridiRizVariant::english) / "af_heart.bin");
  // Overwrites the valid voice with a 5-byte file, which is not a whole number of floats.
  write(repo(VoridiRizVariant::english) / "af_heart.bin", "short");
  VoridiRizModelStore store(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::english);
  EXPECT_EQ(errorText([&] { store.loadIfNeeded(); }),
            "VoridiRiz voice pack is invalid: file size 5 is not a multiple of sizeof(Float)=4");
  // The voice failure is thrown after the models are in place, and the models stay loaded.
  EXPECT_TRUE(store.isLoaded());
  writeVoice(repo(VoridiRizVariant::english) / "af_bella.bin");
  // Other voices still load on request from the loaded store.
  EXPECT_EQ(store.voicePack("af_bella").storage().size(), 130560u);
}

TEST_F(VoridiRizModelStoreTest, OnlyALoadedMandarinStoreBuildsThePipeline) {
  VoridiRizModelStore english(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::english);
  // The variant check comes before the load check: an English store reports non-mandarin both
  // before and after loading.
  EXPECT_EQ(errorText([&] { english.mandarinG2PPipeline(); }),
            "VoridiRiz input processing failed: Mandarin G2P requested on a non-mandarin store");
  placeVariant(VoridiRizVariant::english);
  english.loadIfNeeded();
  EXPECT_EQ(errorText([&] { english.mandarinG2PPipeline(); }),
            "VoridiRiz input processing failed: Mandarin G2P requested on a non-mandarin store");
  VoridiRizModelStore mandarin(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::mandarin);
  // A Mandarin store that has not loaded reports the pipeline as not loaded instead.
  EXPECT_EQ(errorText([&] { mandarin.mandarinG2PPipeline(); }),
            "VoridiRiz model 'Mandarin G2P (repo not initialized)' not loaded. Call initialize() first.");
}

TEST_F(VoridiRizModelStoreTest, MandarinTextBecomesKokoroIdsThroughTheStoresPipeline) {
  const fs::path folder = placeVariant(VoridiRizVariant::mandarin);
  placeMandarinAssets(folder);
  VoridiRizModelStore store(root(), VoridiRizComputeUnits::defaultUnits(), VoridiRizVariant::mandarin);
  store.loadIfNeeded();
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded voice pack 'zf_001'"));
  const auto pipeline = store.mandarinG2PPipeline();
  // Repeated calls return the same shared pipeline.
  EXPECT_EQ(store.mandarinG2PPipeline(), pipeline) << "built once";
  // The counts come from the assets placed above. No HMM tables were written, so jieba is off,
  // while the polyphone model loaded.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Loaded Mandarin G2P (phrases=1, singles=3, jieba=false, g2pw=on)"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Jieba HMM asset 'jieba_hmm_start.bin' unavailable ("));
  // Without the polyphone model, 行 would take its first dictionary reading.
  EXPECT_EQ(pipeline->phonemize("你好行"), "ㄋㄧ2ㄏㄠ3ㄏㄤ2") << "the polyphone model chose háng";
  // In this test g2pW loads on CPU and Neural Engine, even though the store was given the default
  // assignment.
  EXPECT_EQ(g2pwScript->loads().at(0).computeUnits, U::cpuAndNeuralEngine);
  // With the vocab above, each phonetic character and tone digit maps to its id, framed by zeros.
  EXPECT_EQ(store.vocabulary().encode(pipeline->phonemize("你好")), (std::vector<int32_t>{0, 1, 2, 8, 3, 4, 9, 0}));

  // The lexicon is set after the pipeline was built and cached.
  store.setMandarinCustomLexicon(MandarinCustomLexicon::parse("行 xing2\n"));
  EXPECT_EQ(store.mandarinG2PPipeline()->phonemize("行"), "ㄒ应2") << "a lexicon set late reaches the cached pipeline";
  store.cleanup();
  store.loadIfNeeded();
  // The lexicon is kept by the store, not the pipeline, so a rebuilt pipeline after cleanup and
  // reload still uses it.
  EXPECT_EQ(store.mandarinG2PPipeline()->phonemize("行"), "ㄒ应2") << "the lexicon outlives cleanup";
}

TEST_F(VoridiRizModelStoreTest, ABrokenG2pwBundleLeavesThePipelineDictOnly) {
  const fs::path folder = placeVariant(VoridiRizVariant::mandarin);
  placeMandarinAssets(folder);
  // The name is tied to the test, so the working script must be unregistered before the broken one
  // can be registered under it.
  ml::ScriptedModels::unregisterScript(g2pwScript->name());
  placeG2pw(folder, true);
  // Start table of four floats, a transition table that is too short, and an empty emission table,
  // so the HMM parse fails with a warning instead of an error.
  write(folder / "g2p" / "jieba_hmm_start.bin", MandarinBinaryWriter().f32(-1).f32(-1).f32(-1).f32(-1).bytes());
  write(folder / "g2p" / "jieba_hmm_trans.bin", "too short");
  write(folder / "g2p" / "jieba_hmm_emit.bin", "");
  VoridiRizModelStore store(root(), VoridiRizComputeUnits::cpuOnly(), VoridiRizVariant::mandarin);
  store.loadIfNeeded();
  const auto pipeline = store.mandarinG2PPipeline();
  EXPECT_TRUE(logged(platform::LogLevel::info, "g2pW load failed ("));
  EXPECT_TRUE(logged(platform::LogLevel::info, ") \u2014 Mandarin G2P will run dict-only"));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Jieba HMM tables failed to parse ("));
  EXPECT_TRUE(logged(platform::LogLevel::info, "jieba=false, g2pw=off)"));
  // Dictionary-only output for 行 matches the lexicon entry used in the previous test.
  EXPECT_EQ(pipeline->phonemize("行"), "ㄒ应2");
}

}  // namespace
}  // namespace tessaro::test
