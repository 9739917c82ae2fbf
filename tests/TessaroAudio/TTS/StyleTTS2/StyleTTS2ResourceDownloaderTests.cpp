/*
 * Exercises StyleTTS2ResourceDownloader against the fake hub from HubTest, whose request count
 * shows whether anything was fetched. The default models are checked under root/styletts2 and
 * fetched only when one is missing. A bucket fetches only its own missing bundles for one T into
 * the folder it is given. The G2P assets and the lexicon land in a kokoro folder, and every
 * failure surfaces as a StyleTTS2Error download message naming what was being fetched.
 */
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2ResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/Shared/TtsCacheDirectory.h"
#include "TessaroAudio/TTS/StyleTTS2/StyleTTS2Error.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStyleRepo = "TessaroInference/StyleTTS-2-coreml";
constexpr const char* kKokoroRepo = "TessaroInference/kokoro-82m-coreml";

class StyleTTS2ResourceDownloaderTest : public HubTest {
protected:
  void addStyleModel(const std::string& name) {
    // Bundles sit under iteration_3/compiled on the hub but are stored straight under the local
    // folder, as the read of bert_fp16.mlmodelc/coremldata.bin shows.
    hub.addFile(kStyleRepo, "iteration_3/compiled/" + name + "/coremldata.bin", "model " + name);
  }
  // One coremldata.bin file is enough for the downloader to treat a bundle as present.
  static void placeModel(const fs::path& folder, const std::string& name) { write(folder / name / "coremldata.bin", "x"); }
  // Only StyleTTS2Error is caught; any other exception escapes and fails the test.
  std::string failureOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const StyleTTS2Error& error) {
      return error.what();
    }
    return "no failure";
  }
};

TEST_F(StyleTTS2ResourceDownloaderTest, PresentDefaultModelsMakeNoRequest) {
  const fs::path root = folder / "Models";
  for (const auto& name : ModelNames::StyleTTS2::requiredModels()) placeModel(root / "styletts2", name);
  EXPECT_EQ(StyleTTS2ResourceDownloader::ensureDefaultModels(root), root / "styletts2");
  EXPECT_EQ(hub.requestCount(), 0u);
  // The log line names the cache folder that was found, with no request sent.
  EXPECT_TRUE(logged(platform::LogLevel::info, "StyleTTS2 default models found in cache at " + (root / "styletts2").string()));
}

TEST_F(StyleTTS2ResourceDownloaderTest, AMissingDefaultModelFetchesTheDefaultSet) {
  const fs::path root = folder / "Models";
  const auto& required = ModelNames::StyleTTS2::requiredModels();
  for (const auto& name : required) addStyleModel(name);
  // A bucket bundle on the hub that must not come down along with the defaults.
  addStyleModel("bert_fp16_t64.mlmodelc");
  for (const auto& name : required) {
    // Only bert is missing locally, which is enough to trigger the fetch.
    if (name != "bert_fp16.mlmodelc") placeModel(root / "styletts2", name);
  }
  EXPECT_EQ(StyleTTS2ResourceDownloader::ensureDefaultModels(root), root / "styletts2");
  EXPECT_EQ(read(root / "styletts2" / "bert_fp16.mlmodelc" / "coremldata.bin"), "model bert_fp16.mlmodelc");
  EXPECT_FALSE(fs::exists(root / "styletts2" / "bert_fp16_t64.mlmodelc")) << "bucket models are not default";
}

TEST_F(StyleTTS2ResourceDownloaderTest, BucketsFetchOnlyTheirVariantIntoTheGivenFolder) {
  const fs::path styleFolder = folder / "Models" / "styletts2";
  // ensureBucket takes a bucket size, and 100 is not one, so it fails before the folder is even
  // created.
  EXPECT_EQ(failureOf([&] { StyleTTS2ResourceDownloader::ensureBucket(100, styleFolder); }),
            "No StyleTTS2 token-axis bucket fits 100 tokens (max bucket = 256).");
  EXPECT_FALSE(fs::exists(styleFolder));
  addStyleModel("bert_fp16_t128.mlmodelc");
  addStyleModel("fused_diffusion_sampler_fp16_t128.mlmodelc");
  addStyleModel("bert_fp16_t64.mlmodelc");
  // bert_t128 is already on disk, so only the sampler bundle is fetched, which is the "1 bundles"
  // in the log, and the t64 file on the hub is left alone.
  placeModel(styleFolder, "bert_fp16_t128.mlmodelc");
  StyleTTS2ResourceDownloader::ensureBucket(128, styleFolder);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Fetching StyleTTS2 bucket T=128 (1 bundles)"));
  EXPECT_TRUE(fs::exists(styleFolder / "fused_diffusion_sampler_fp16_t128.mlmodelc" / "coremldata.bin"));
  EXPECT_FALSE(fs::exists(styleFolder / "bert_fp16_t64.mlmodelc"));
  const auto before = hub.requestCount();
  // Both t128 bundles are now present, so a second call sends no request.
  StyleTTS2ResourceDownloader::ensureBucket(128, styleFolder);
  EXPECT_EQ(hub.requestCount(), before);
}

TEST_F(StyleTTS2ResourceDownloaderTest, ADownloadFailureBecomesTheVoicesError) {
  const fs::path styleFolder = folder / "Models" / "styletts2";
  // Offline, every fetch fails, which lets each entry point show its own error prefix.
  HFClient::setOfflineMode(true);
  const std::string bucket = failureOf([&] { StyleTTS2ResourceDownloader::ensureBucket(64, styleFolder); });
  EXPECT_EQ(bucket.rfind("StyleTTS2 download failed: bucket T=64 \u2014 ", 0), 0u) << bucket;
  const std::string defaults = failureOf([&] { StyleTTS2ResourceDownloader::ensureDefaultModels(folder / "Models"); });
  EXPECT_EQ(defaults.rfind("StyleTTS2 download failed: ", 0), 0u) << defaults;
  // The G2P failure is prefixed with "kokoro G2P assets" so it can be told apart from a StyleTTS2
  // model failure.
  const std::string g2p = failureOf([&] { StyleTTS2ResourceDownloader::ensureG2PAssets(folder / "Models"); });
  EXPECT_EQ(g2p.rfind("StyleTTS2 download failed: kokoro G2P assets: ", 0), 0u) << g2p;
}

TEST_F(StyleTTS2ResourceDownloaderTest, G2PAssetsLandInTheKokoroFolder) {
  const fs::path root = folder / "Models";
  hub.addFile(kKokoroRepo, "G2PEncoder.mlmodelc/coremldata.bin", "enc");
  hub.addFile(kKokoroRepo, "G2PDecoder.mlmodelc/coremldata.bin", "dec");
  hub.addFile(kKokoroRepo, "g2p_vocab.json", "{}");
  StyleTTS2ResourceDownloader::ensureG2PAssets(root);
  EXPECT_EQ(read(root / "kokoro" / "g2p_vocab.json"), "{}");
  EXPECT_EQ(read(root / "kokoro" / "G2PDecoder.mlmodelc" / "coremldata.bin"), "dec");
  const auto before = hub.requestCount();
  StyleTTS2ResourceDownloader::ensureG2PAssets(root);
  EXPECT_EQ(hub.requestCount(), before);
}

TEST_F(StyleTTS2ResourceDownloaderTest, TheLexiconIsFetchedIntoTheKokoroFolderWhichIsReturned) {
  // The lexicon goes under defaultCacheRoot() rather than a root that is passed in, so the test
  // clears that folder first.
  const fs::path kokoro = defaultCacheRoot() / "kokoro";
  fs::remove_all(kokoro);
  hub.addFile(kKokoroRepo, "us_lexicon_cache.json", R"({"lower":{},"caseSensitive":{}})");
  EXPECT_EQ(StyleTTS2ResourceDownloader::ensureLexiconCache(), kokoro);
  EXPECT_EQ(read(kokoro / "us_lexicon_cache.json"), R"({"lower":{},"caseSensitive":{}})");
  const auto before = hub.requestCount();
  // Once the file exists, the call returns the same folder without a request.
  EXPECT_EQ(StyleTTS2ResourceDownloader::ensureLexiconCache(), kokoro);
  EXPECT_EQ(hub.requestCount(), before);
  fs::remove_all(kokoro);
  tolvane::test::FakeHub emptyHub;
  // Pointing the registry at an empty hub makes the lexicon fetch fail.
  ModelRegistry::setBaseURL(emptyHub.baseUrl());
  const std::string failure = failureOf([&] { StyleTTS2ResourceDownloader::ensureLexiconCache(); });
  EXPECT_EQ(failure.rfind("StyleTTS2 download failed: us_lexicon_cache.json: ", 0), 0u) << failure;
  // The kokoro folder is created before the fetch and stays after the failure, but no lexicon file
  // is left in it.
  EXPECT_TRUE(fs::is_directory(kokoro));
  EXPECT_FALSE(fs::exists(kokoro / "us_lexicon_cache.json"));
}

}  // namespace
}  // namespace tessaro::test
