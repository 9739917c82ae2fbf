/*
 * Checks Supertonic3ResourceDownloader against a fake hub and a temporary models folder.
 * ensureModels makes no request when every required file of the chosen variant is cached.
 * Otherwise it fetches that variant's files into the "supertonic-3" folder. Voice styles are
 * fetched one file at a time, cached, and parsed by loadVoiceStyle. Every failure surfaces as a
 * downloadFailed error.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3ResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Error.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/Supertonic3/ScriptedSupertonic3.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
using tolvane::test::errorText;
using tolvane::test::FakeHub;

constexpr const char* kRepo = "TessaroInference/supertonic-3-coreml";

class Supertonic3ResourceDownloaderTest : public HubTest {
protected:
  fs::path base() const { return folder.path() / "Models"; }
  // The folder under the models base where both the downloader and these helpers place the
  // repository.
  fs::path repository() const { return base() / "supertonic-3"; }
  // Every file of the set present locally, as placeholders.
  void placeAll(const std::optional<std::string>& variant) {
    // A compiled model is a folder, so it gets a coremldata.bin placeholder; every other required
    // file gets "[]".
    for (const auto& file : ModelNames::Supertonic3::requiredFiles(variant)) {
      if (file.ends_with(".mlmodelc")) write(repository() / file / "coremldata.bin", "x");
      else write(repository() / file, "[]");
    }
  }
  void serveRepository(const std::optional<std::string>& variant) {
    for (const auto& file : ModelNames::Supertonic3::requiredFiles(variant)) {
      // Each served file's content names its own path, so a test can tell which file was fetched.
      if (file.ends_with(".mlmodelc")) hub.addFile(kRepo, file + "/coremldata.bin", "model " + file);
      else hub.addFile(kRepo, file, "[\"" + file + "\"]");
    }
    // Only F1, M1 and M2 are served, so a request for M3 fails.
    for (const char* voice : {"F1", "M1", "M2"}) hub.addFile(kRepo, std::string("voice_styles/") + voice + ".json", voice);
  }
};

TEST_F(Supertonic3ResourceDownloaderTest, FilesFoundInCacheMakeNoRequest) {
  placeAll("ane-int4");
  // With everything already in place, ensureModels returns the repository without any hub request.
  EXPECT_EQ(Supertonic3ResourceDownloader::ensureModels(base(), "ane-int4"), repository());
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Supertonic-3 assets found in cache at " + repository().string()));
}

TEST_F(Supertonic3ResourceDownloaderTest, AMissingIndexerFetchesTheRepository) {
  placeAll("dyn-int8");
  fs::remove(repository() / "unicode_indexer.json");
  serveRepository("dyn-int8");
  // One missing required file is enough to make ensureModels fetch the repository.
  EXPECT_EQ(Supertonic3ResourceDownloader::ensureModels(base(), "dyn-int8"), repository());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading Supertonic-3 CoreML assets from HuggingFace\u2026"));
  EXPECT_EQ(read(repository() / "unicode_indexer.json"), "[\"unicode_indexer.json\"]");
  // Only the requested variant's files are fetched; the full-precision estimator of another choice
  // is not.
  EXPECT_FALSE(fs::exists(repository() / "VectorEstimator.mlmodelc")) << "another choice's estimator";
}

TEST_F(Supertonic3ResourceDownloaderTest, AVoiceStyleFetchesThatOneFileOnly) {
  serveRepository(std::nullopt);
  // Fetching one voice fetches nothing else from the voice_styles folder.
  const fs::path file = Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::m2, base());
  EXPECT_EQ(file, repository() / "voice_styles" / "M2.json");
  EXPECT_EQ(read(file), "M2");
  EXPECT_FALSE(fs::exists(repository() / "voice_styles" / "M1.json"));
  EXPECT_TRUE(hub.requestsFor(FakeHub::filePath(kRepo, "voice_styles/M1.json")).empty());
  const auto before = hub.requestCount();
  // A second call finds the file cached and makes no new request.
  EXPECT_EQ(Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::m2, base()), file);
  EXPECT_EQ(hub.requestCount(), before);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Supertonic-3 voice M2 found in cache"));
}

TEST_F(Supertonic3ResourceDownloaderTest, LoadVoiceStyleReadsTheFetchedFile) {
  const fs::path staging = folder.path() / "F1.json";
  // writeStyle produces a style file whose duration values start with 0.75, so parsing can be
  // checked after the download.
  ScriptedSupertonic3::writeStyle(staging, 0.75f);
  hub.addFile(kRepo, "voice_styles/F1.json", read(staging));
  const auto style = Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice::f1, base());
  EXPECT_EQ(style.name, "F1");
  EXPECT_EQ(style.dpValues.front(), 0.75f);
}

TEST_F(Supertonic3ResourceDownloaderTest, FailuresBecomeTheVoicesDownloadError) {
  hub.addFile(kRepo, "voice_styles/F1.json", "F1");
  // A voice that the hub does not serve is reported as missing after the download.
  EXPECT_EQ(errorText([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::m3, base()); }),
            "Supertonic3 download failed: voice M3 missing after download");
  HFClient::setOfflineMode(true);
  // Offline with nothing cached, ensureModels fails with the download prefix.
  const std::string models = errorText([&] { Supertonic3ResourceDownloader::ensureModels(base(), std::nullopt); });
  EXPECT_EQ(models.rfind("Supertonic3 download failed: ", 0), 0u) << models;
  const std::string voice = errorText([&] { Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice::m3, base()); });
  // The voice error also carries "voice M3: " ahead of the underlying cause.
  EXPECT_EQ(voice.rfind("Supertonic3 download failed: voice M3: ", 0), 0u) << voice;
}

}  // namespace
}  // namespace tessaro::test
