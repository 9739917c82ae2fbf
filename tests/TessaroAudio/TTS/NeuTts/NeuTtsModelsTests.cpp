/*
 * Checks that NeuTtsModels::load takes the NeuTTS-2E assets from a cached repository folder when
 * they are all there. Otherwise it fetches only the missing speaker samples from the fake hub.
 * Errors from the hub, from model loading and from tokenizer parsing must reach the caller
 * unchanged. The fixture writes the repository layout: three model bundles through
 * ScriptedModelFolders, a tiny BPE tokenizer and one JSON sample per speaker. It can also publish
 * a staged copy of that layout on the hub. Each test sets up disk and hub, calls load, then checks
 * hub request counts, log lines and the model loads ScriptedModelFolders recorded.
 */
#include "TessaroAudio/TTS/NeuTts/NeuTtsModels.h"

#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/TTS/NeuTts/NeuTtsConstants.h"
#include "platform/ml/MLError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Shared/ScriptedModelFolders.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using tolvane::test::errorText;
using tolvane::test::FakeHub;

constexpr const char* kRepo = "TessaroInference/neutts-2e-coreml";
const std::string kPrefill = "LM-Prefill-T768-M2048-fp16.mlmodelc";
const std::string kDecode = "LM-Decode-M2048-fp16-stateful.mlmodelc";
const std::string kCodec = "NeuCodec-Decoder-fp16.mlmodelc";
// A three-entry vocabulary with the single merge "h i", so "hi" encodes as id 3 rather than as 1
// and 2.
const std::string kTokenizer = R"({"model": {"vocab": {"h": 1, "i": 2, "hi": 3}, "merges": ["h i"]}})";

class NeuTtsModelsTest : public HubTest {
protected:
  fs::path base() const { return folder.path() / "Models"; }
  // load is given base(); the cache log line and repoDir show that it looks for the assets in this
  // subfolder.
  fs::path repository() const { return base() / "neutts-2e"; }

  // The repository's files below `root`, leaving out the listed samples.
  void writeRepository(const fs::path& root, const std::vector<std::string>& withoutSamples = {}) {
    for (const auto& file : {kPrefill, kDecode, kCodec}) models.write(root, file);
    write(root / "tokenizer.json", kTokenizer);
    // Each sample's content names its speaker, so a downloaded file can be compared byte for byte
    // with what the hub served.
    for (const auto speaker : NeuTtsConstants::speakers) {
      const std::string name(speaker);
      if (std::find(withoutSamples.begin(), withoutSamples.end(), name) == withoutSamples.end()) {
        write(root / "samples" / (name + ".json"), "{\"speaker\": \"" + name + "\"}");
      }
    }
  }
  // Serves every file written below `root`.
  void serve(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) hub.addFile(kRepo, fs::relative(entry.path(), root).generic_string(), read(entry.path()));
    }
  }
  std::size_t requestsFor(const std::string& path) const { return hub.requestsFor(FakeHub::filePath(kRepo, path)).size(); }

  // Named after the running test, so each test gets its own model folders.
  ScriptedModelFolders models{"neutts-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(NeuTtsModelsTest, ACompleteCacheLoadsWithoutARequest) {
  writeRepository(repository());
  const auto loaded = NeuTtsModels::load(base());
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "NeuTTS-2E assets found in cache at " + repository().string()));
  EXPECT_EQ(loaded.repoDir, repository());
  ASSERT_NE(loaded.prefill, nullptr);
  ASSERT_NE(loaded.decode, nullptr);
  ASSERT_NE(loaded.codec, nullptr);
  // ScriptedModelFolders records each load; the three models go to different compute units.
  EXPECT_EQ(models.loads(kPrefill).at(0).computeUnits, ml::ComputeUnits::all);
  EXPECT_EQ(models.loads(kDecode).at(0).computeUnits, ml::ComputeUnits::cpuAndGPU);
  EXPECT_EQ(models.loads(kCodec).at(0).computeUnits, ml::ComputeUnits::cpuAndNeuralEngine);
  // " hi" keeps "hi"; the blank's substitute has no id and is dropped.
  EXPECT_EQ(loaded.tokenizer->encode("hi hi"), (std::vector<int64_t>{3, 3}));
}

TEST_F(NeuTtsModelsTest, AMissingSampleRunsTheDownloadAndFetchesOnlyWhatItLeftOut) {
  const fs::path staged = folder.path() / "staged";
  writeRepository(staged, {"paul"});
  serve(staged);
  // paul is absent from the staged copy, so the hub can answer for it only through this scripted
  // response.
  hub.script(FakeHub::filePath(kRepo, "samples/paul.json"), FakeHub::status(200, {}, "{\"speaker\": \"paul\"}"));
  // The cache lacks the same sample, which is what makes load start a download.
  writeRepository(repository(), {"paul"});
  // Counted before load, so the check below sees only the requests load itself made.
  const auto emilyBefore = requestsFor("samples/emily.json");

  const auto loaded = NeuTtsModels::load(base());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading NeuTTS-2E CoreML assets from HuggingFace\u2026"));
  EXPECT_TRUE(logged(platform::LogLevel::debug, "Fetching neutts samples/paul.json from " + hub.baseUrl() + "/" + kRepo +
                                                    "/resolve/main/samples/paul.json"));
  EXPECT_EQ(read(repository() / "samples" / "paul.json"), "{\"speaker\": \"paul\"}");
  EXPECT_EQ(requestsFor("samples/paul.json"), 1u);
  EXPECT_LE(requestsFor("samples/emily.json") - emilyBefore, 1u) << "only the hub download may touch emily";
  EXPECT_EQ(loaded.tokenizer->vocab().size(), 3u);
}

TEST_F(NeuTtsModelsTest, ASampleAnsweredWithAnErrorStatusEndsTheLoad) {
  const fs::path staged = folder.path() / "staged";
  writeRepository(staged, {"emily", "paul"});
  serve(staged);
  // Here the cache is empty and emily's sample gets 404, so the download must stop with the hub's
  // status.
  hub.script(FakeHub::filePath(kRepo, "samples/emily.json"), FakeHub::status(404));
  try {
    NeuTtsModels::load(base());
    FAIL() << "loaded without emily's sample";
  } catch (const AssetDownloader::Error& error) {
    EXPECT_EQ(std::string(error.what()), "Unexpected response (status 404) while downloading neutts samples/emily.json");
    EXPECT_EQ(error.statusCode(), 404);
  }
  EXPECT_FALSE(fs::exists(repository() / "samples" / "emily.json"));
  EXPECT_EQ(requestsFor("samples/paul.json"), 0u) << "speakers are fetched in order and the first failure ends it";
  // No model is loaded once the download has failed.
  EXPECT_TRUE(models.loads(kPrefill).empty());
}

TEST_F(NeuTtsModelsTest, FailuresOfOtherComponentsPassThroughUnchanged) {
  // With the network off and no cache, load must report some error, and not one that names another
  // engine.
  HFClient::setOfflineMode(true);
  const auto offline = errorText([&] { NeuTtsModels::load(base()); });
  EXPECT_EQ(offline.find("LuxTTS"), std::string::npos);
  EXPECT_NE(offline, "(no error)");

  writeRepository(repository());
  // The decode bundle becomes an empty folder, so the failure has to come from model loading.
  fs::remove_all(repository() / kDecode);
  fs::create_directories(repository() / kDecode);
  // A complete-looking cache whose decode model is an empty folder.
  EXPECT_THROW(NeuTtsModels::load(base()), ml::MLError);
  // Rewriting the repository restores the decode bundle, leaving the malformed tokenizer as the
  // fault that load reaches.
  writeRepository(repository());
  write(repository() / "tokenizer.json", "[]");
  EXPECT_EQ(errorText([&] { NeuTtsModels::load(base()); }), "Malformed tokenizer.json: root is not an object");
}

TEST(NeuTtsConstantsTest, CodesDivideTheSampleRate) {
  EXPECT_EQ(NeuTtsConstants::sampleRate % NeuTtsConstants::hopLength, 0);
  // Each code spans a whole number of samples, and there are exactly 50 codes per second of audio.
  EXPECT_EQ(NeuTtsConstants::sampleRate / NeuTtsConstants::hopLength, 50);
  EXPECT_EQ(NeuTtsConstants::speakers.front(), NeuTtsConstants::defaultSpeaker);
  EXPECT_NE(std::find(NeuTtsConstants::emotions.begin(), NeuTtsConstants::emotions.end(), NeuTtsConstants::defaultEmotion),
            NeuTtsConstants::emotions.end());
}

}  // namespace
}  // namespace tessaro::test
