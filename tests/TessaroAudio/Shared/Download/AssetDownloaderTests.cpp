/*
 * Exercises AssetDownloader::ensure and fetchData against the fixture's fake hub. A descriptor
 * bundles a label, the file URL, a destination in the fixture folder, a skip-if-exists flag and a
 * transfer mode. Data mode hands the body to defaultDataWriter, while File mode hands a downloaded
 * file to defaultFileMover. The tests check that an existing file is kept or replaced, that an
 * error status writes nothing, and that a mover which throws leaves the old file in place.
 */
#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/AssetDownloader.h"

using namespace tessaro;
using tolvane::test::FakeHub;
namespace fs = std::filesystem;

namespace {

class AssetDownloaderTests : public test::HubTest {
protected:
  // The label appears inside the log lines and error text checked below, such as "Downloading
  // English lexicon…".
  AssetDownloader::Descriptor lexicon(bool skipIfExists, AssetDownloader::TransferMode mode) {
    return {"English lexicon", hub.baseUrl() + FakeHub::filePath("org/kokoro", "us_lexicon_cache.json"),
            folder / "cache" / "us_lexicon_cache.json", skipIfExists, std::move(mode)};
  }
  // The two modes are looped over so that each check holds for both the data path and the file
  // path.
  AssetDownloader::TransferMode dataMode{AssetDownloader::TransferMode::Data{AssetDownloader::defaultDataWriter}};
  AssetDownloader::TransferMode fileMode{AssetDownloader::TransferMode::File{AssetDownloader::defaultFileMover}};
  AppLogger logger{"TtsResources"};
};

}  // namespace

TEST_F(AssetDownloaderTests, AnExistingFileIsUsedOrReplaced) {
  hub.addFile("org/kokoro", "us_lexicon_cache.json", "{\"new\":1}");
  write(folder / "cache" / "us_lexicon_cache.json", "{\"old\":1}");
  // With skipIfExists set and a file present, ensure returns its path without any request and
  // without a log entry.
  EXPECT_EQ(AssetDownloader::ensure(lexicon(true, dataMode), HFClient::session(), logger),
            folder / "cache" / "us_lexicon_cache.json");
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(log->entries().empty());
  // Without skipping, both modes must overwrite the old content with the hub's body.
  for (const auto& mode : {dataMode, fileMode}) {
    write(folder / "cache" / "us_lexicon_cache.json", "{\"old\":1}");
    AssetDownloader::ensure(lexicon(false, mode), HFClient::session(), logger);
    EXPECT_EQ(read(folder / "cache" / "us_lexicon_cache.json"), "{\"new\":1}");
  }
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading English lexicon\u2026"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Cached English lexicon at " + (folder / "cache" / "us_lexicon_cache.json").string()));
  // The cache folder's first listed entry must be the lexicon file itself.
  EXPECT_EQ(fs::directory_iterator(folder / "cache")->path().filename(), "us_lexicon_cache.json");
}

// The hub has no such file, so it answers 404. The error carries the status code and the label,
// and the cache folder stays empty in both modes.
TEST_F(AssetDownloaderTests, AnErrorStatusWritesNothing) {
  for (const auto& mode : {dataMode, fileMode}) {
    try {
      AssetDownloader::ensure(lexicon(false, mode), HFClient::session(), logger);
      FAIL();
    } catch (const AssetDownloader::Error& error) {
      EXPECT_STREQ(error.what(), "Unexpected response (status 404) while downloading English lexicon");
      EXPECT_EQ(error.statusCode(), 404);
    }
    EXPECT_TRUE(fs::is_empty(folder / "cache"));
  }
  // fetchData reports a missing URL with the same error type.
  EXPECT_THROW(AssetDownloader::fetchData(hub.baseUrl() + "/nothing", "thing", HFClient::session(), logger),
               AssetDownloader::Error);
}

// The mover's own exception propagates unchanged and the earlier bytes survive. fetchData then
// proves that the hub really was serving the new body.
TEST_F(AssetDownloaderTests, AFailingMoverKeepsTheOldFile) {
  hub.addFile("org/kokoro", "us_lexicon_cache.json", "{\"new\":1}");
  write(folder / "cache" / "us_lexicon_cache.json", "{\"old\":1}");
  AssetDownloader::TransferMode refusing{AssetDownloader::TransferMode::File{
      [](const fs::path&, const fs::path&) { throw std::runtime_error("cannot replace"); }}};
  EXPECT_THROW(AssetDownloader::ensure(lexicon(false, refusing), HFClient::session(), logger), std::runtime_error);
  EXPECT_EQ(read(folder / "cache" / "us_lexicon_cache.json"), "{\"old\":1}");
  EXPECT_EQ(AssetDownloader::fetchData(hub.baseUrl() + FakeHub::filePath("org/kokoro", "us_lexicon_cache.json"), "lexicon",
                                       HFClient::session(), logger),
            "{\"new\":1}");
}
