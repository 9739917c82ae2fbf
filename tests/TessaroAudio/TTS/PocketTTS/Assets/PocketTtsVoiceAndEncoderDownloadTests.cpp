/*
 * Tests PocketTtsResourceDownloader against a FakeHub that records every request by path. Voice
 * prompts are fetched into constants_bin under their filtered name. The shared Mimi encoder bundle
 * is fetched only when its folder is absent. The per-language pack encoder is downloaded, reused
 * when complete, resumed from ".partial" files, or cleared and retried once. When it still fails,
 * the pack call returns nullopt with a warning; only a cancellation is thrown to the caller. The
 * fixture counts file fetches and folder listings, so tests can assert how much network work each
 * call did.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"

#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Assets/SafetensorsWriter.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace pocket_tts_voice_and_encoder_download_tests {

namespace fs = std::filesystem;
namespace downloader = PocketTtsResourceDownloader;
using tolvane::test::errorText;
using tolvane::test::FakeHub;

// Repository id under which every hub file and every counted request path is keyed.
constexpr const char* kRepo = "TessaroInference/pocket-tts-coreml";

// Builds a one-layer voice snapshot (layer 0, two positions) whose offset tensor holds `offset`. A
// loaded voice's layer offset therefore shows which hub file was fetched.
std::string voiceBytes(int64_t offset) {
  auto layer = snapshotLayer(0, 2, offset);
  const auto bytes = safetensorsBytes(layer);
  return std::string(bytes.begin(), bytes.end());
}

class PocketTtsVoiceAndEncoderDownloadTest : public HubTest {
protected:
  // Creates constants_bin inside the pack so voice downloads have a folder to write into. One
  // refusal test removes it on purpose to make the write fail.
  void SetUp() override {
    HubTest::SetUp();
    fs::create_directories(pack / "constants_bin");
  }
  // Folder where the shared encoder bundle lands, beside the language packs rather than inside
  // one.
  fs::path repoDir() const { return folder.path() / "Models" / "pocket-tts"; }
  // Counts fetches of one file path in the repository.
  std::size_t fileRequests(const std::string& path) const {
    return hub.requestsFor(FakeHub::filePath(kRepo, path)).size();
  }
  // Counts tree listings of a repository folder. A bundle download lists its folder before
  // fetching, so this counts download attempts.
  std::size_t listings(const std::string& folder) const { return hub.requestsFor(FakeHub::treePath(kRepo, folder)).size(); }
  // Publishes the two files a bundle is checked for: the coremldata.bin manifest and the weights
  // file.
  void publishEncoder(const std::string& bundle, const std::string& weights) {
    hub.addFile(kRepo, bundle + "/coremldata.bin", "manifest of " + bundle);
    hub.addFile(kRepo, bundle + "/weights/weight.bin", weights);
  }

  // Local pack folder for German v2.1, matching the "v2.1/german" prefix of the hub paths.
  const fs::path pack = folder.path() / "Models" / "pocket-tts" / "v2.1" / "german";
};

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, VoicesAreFetchedByTheirFilteredName) {
  // Two voices with different offsets (7 and 9) so each load shows which file answered.
  hub.addFile(kRepo, "v2.1/german/constants_bin/alba_2.safetensors", voiceBytes(7));
  hub.addFile(kRepo, "v2.1/german/constants_bin/alba.safetensors", voiceBytes(9));

  const auto kept = downloader::ensureVoice("alba_2", PocketTtsLanguage::german, pack);
  EXPECT_EQ(kept.cacheSnapshot->layers.at(0).offset, 7);
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Downloading voice 'alba_2' for german from HuggingFace (v2.1/german/constants_bin/alba_2.safetensors)..."));
  // The size is logged in whole kilobytes, using integer division of the byte count by 1024.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded voice 'alba_2' (" +
                                                   std::to_string(voiceBytes(7).size() / 1024) + " KB)"));

  // "al-ba!" filters to "alba", dropping '-' and '!'. It fetches alba.safetensors (offset 9) and
  // stores it under the filtered name.
  const auto filtered = downloader::ensureVoice("al-ba!", PocketTtsLanguage::german, pack);
  EXPECT_EQ(filtered.cacheSnapshot->layers.at(0).offset, 9);
  EXPECT_EQ(read(pack / "constants_bin" / "alba.safetensors"), voiceBytes(9));

  // Present voices load without a request or a download line.
  const auto requests = hub.requestCount();
  log->clear();
  // Loading an already stored voice reads the local file, so the request count and the log below
  // stay unchanged.
  EXPECT_EQ(downloader::ensureVoice("alba", PocketTtsLanguage::german, pack).cacheSnapshot->layers.at(0).offset, 9);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_FALSE(logged(platform::LogLevel::info, "Downloading voice"));
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, VoiceRefusalsWriteNothing) {
  // A name that filters to nothing is refused before any request is made.
  EXPECT_EQ(errorText([&] { downloader::ensureVoice(" .-!", PocketTtsLanguage::german, pack); }),
            "Processing failed: Invalid voice name:  .-!");
  EXPECT_EQ(hub.requestCount(), 0u);

  // A voice missing from the hub surfaces as an AssetDownloader::Error carrying the 404 status,
  // and leaves constants_bin empty.
  try {
    downloader::ensureVoice("marius", PocketTtsLanguage::german, pack);
    FAIL();
  } catch (const AssetDownloader::Error& error) {
    EXPECT_EQ(error.statusCode(), 404);
    EXPECT_STREQ(error.what(), "Unexpected response (status 404) while downloading marius voice prompt (german)");
  }
  EXPECT_TRUE(fs::is_empty(pack / "constants_bin"));

  // No constants_bin folder: the write fails and nothing is made for it.
  fs::remove_all(pack / "constants_bin");
  // This time the voice exists on the hub, so only the local write can fail.
  hub.addFile(kRepo, "v2.1/german/constants_bin/marius.safetensors", voiceBytes(1));
  EXPECT_THROW(downloader::ensureVoice("marius", PocketTtsLanguage::german, pack), std::exception);
  // The downloader does not recreate the missing folder.
  EXPECT_FALSE(fs::exists(pack / "constants_bin"));
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, TheSharedEncoderIsFetchedOnlyWhenAbsent) {
  // The weights content is read back after the download to show the bundle landed whole.
  publishEncoder("mimi_encoderv2.mlmodelc", pattern(500));
  const fs::path bundle = downloader::ensureMimiEncoder(folder.path());
  EXPECT_EQ(bundle, repoDir() / "mimi_encoderv2.mlmodelc");
  EXPECT_EQ(read(bundle / "weights" / "weight.bin"), pattern(500));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading Mimi encoder for voice cloning..."));

  // A damaged bundle counts as present: returned as found.
  fs::remove(bundle / "coremldata.bin");
  // Requests are counted before the second call so the assertion after it shows no network use.
  const auto requests = hub.requestCount();
  // The shared encoder check treats the bundle folder's presence as enough, even with its manifest
  // removed.
  EXPECT_EQ(downloader::ensureMimiEncoder(folder.path()), bundle);
  EXPECT_EQ(hub.requestCount(), requests);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Mimi encoder found in cache"));

  // A hub without the bundle: the download lists nothing and the call fails.
  fs::remove_all(bundle);
  // The listing is scripted to return an empty array, so nothing is downloaded and the call
  // reports a download failure instead of an empty bundle.
  hub.script(FakeHub::treePath(kRepo, "mimi_encoderv2.mlmodelc"), [](const auto&, auto& response) {
    response.body = "[]";
  });
  EXPECT_EQ(errorText([&] { downloader::ensureMimiEncoder(folder.path()); }),
            "Download failed: Failed to download Mimi encoder model");
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, APackEncoderIsCompleteOrFetchedOrResumed) {
  const std::string relative = "v2.1/german/mimi_encoderv3.mlmodelc";
  hub.addFile(kRepo, relative + "/coremldata.bin", "manifest");
  FakeHub::File weights;
  weights.content = pattern(1000);
  weights.etag = "weights-v1";
  // The weights carry the etag "weights-v1", which the resume step below relies on.
  hub.addFile(kRepo, relative + "/weights/weight.bin", weights);
  // Returns an optional path; a value means the bundle is complete.
  const auto bundle = downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(*bundle, pack / "mimi_encoderv3.mlmodelc");
  EXPECT_EQ(read(*bundle / "weights" / "weight.bin"), pattern(1000));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading per-language Mimi encoder for german voice cloning..."));

  // Complete: no request.
  const auto requests = hub.requestCount();
  EXPECT_EQ(downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path()), bundle);
  EXPECT_EQ(hub.requestCount(), requests);

  // An interrupted transfer left a ".partial" file: the next call resumes it.
  fs::remove(*bundle / "weights" / "weight.bin");
  // A 400-byte partial file plus an etag sidecar holding the quoted etag. Together they let the
  // next call resume from byte 400.
  write(*bundle / "weights" / "weight.bin.partial", pattern(1000).substr(0, 400));
  write(*bundle / "weights" / "weight.bin.partial.etag", "\"weights-v1\"");
  EXPECT_EQ(downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path()), bundle);
  EXPECT_EQ(read(*bundle / "weights" / "weight.bin"), pattern(1000));
  // The weights file was fetched twice: the full first download and the resumed one, whose Range
  // header asks only for the rest.
  const auto transfers = hub.requestsFor(FakeHub::filePath(kRepo, relative + "/weights/weight.bin"));
  ASSERT_EQ(transfers.size(), 2u);
  EXPECT_EQ(transfers.back().headers.value("Range"), "bytes=400-");
  EXPECT_FALSE(fs::exists(*bundle / "weights" / "weight.bin.partial"));
  // Two listings over three calls: one per downloading call, since the call that found a complete
  // bundle made no request.
  EXPECT_EQ(listings(relative), 2u);
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, AStillIncompletePackEncoderIsClearedOnceThenGivenUp) {
  const std::string relative = "v2.1/german/mimi_encoderv3.mlmodelc";
  // Published without its manifest: every download leaves the bundle incomplete.
  hub.addFile(kRepo, relative + "/weights/weight.bin", pattern(100));
  // A stale file left in the bundle folder shows whether the folder is cleared between attempts.
  write(pack / "mimi_encoderv3.mlmodelc" / "stale.bin", "stale");
  // The call gives up after the first download and one clearing retry. The two listings and the
  // removed stale file show both attempts ran.
  EXPECT_EQ(downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path()), std::nullopt);
  EXPECT_EQ(listings(relative), 2u);
  EXPECT_FALSE(fs::exists(pack / "mimi_encoderv3.mlmodelc" / "stale.bin")) << "cleared before the second fetch";
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Per-language Mimi encoder bundle for german is corrupt after resume; clearing and re-downloading "
                     "once..."));
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Per-language Mimi encoder unavailable or incomplete for german; falling back to the shared "
                     "encoder + reprojection."));
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, OnlyACancellationOfThePackEncoderIsThrown) {
  const std::string relative = "v2.1/german/mimi_encoderv3.mlmodelc";
  // A 404 on the listing makes the pack call return nullopt with a warning instead of throwing.
  hub.script(FakeHub::treePath(kRepo, relative), FakeHub::status(404));
  EXPECT_EQ(downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path()), std::nullopt);
  // Finds the fallback warning, whatever error text sits between its fixed start and end.
  const auto warned = [&] {
    for (const auto& entry : log->entries())
      if (entry.level == platform::LogLevel::warning &&
          entry.message.starts_with("Failed to fetch per-language Mimi encoder for german: ") &&
          entry.message.ends_with(". Falling back to the shared encoder + reprojection."))
        return true;
    return false;
  };
  EXPECT_TRUE(warned());

  log->clear();
  // The token is cancelled before the call, so the download is cancelled. That is rethrown rather
  // than turned into nullopt and a warning.
  platform::CancellationSource source;
  source.cancel();
  try {
    downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path(), source.token());
    FAIL() << "a cancellation is thrown";
  } catch (...) {
    // RetryPolicy::isCancellation decides whether the caught exception is a cancellation, whatever
    // its type.
    EXPECT_TRUE(RetryPolicy::isCancellation(std::current_exception()));
  }
  EXPECT_FALSE(warned());
}

TEST_F(PocketTtsVoiceAndEncoderDownloadTest, ClearingAPackEncoderNeverStepsThroughALink) {
  // The pack folder links elsewhere; the stale bundle there must survive.
  const fs::path elsewhere = folder.path() / "elsewhere";
  // The pack folder is replaced by a directory link to `elsewhere`, which already holds a stale
  // bundle.
  fs::remove_all(pack);
  write(elsewhere / "mimi_encoderv3.mlmodelc" / "stale.bin", "stale");
  fs::create_directory_symlink(elsewhere, pack);
  hub.addFile(kRepo, "v2.1/german/mimi_encoderv3.mlmodelc/weights/weight.bin", pattern(10));
  // The published bundle lacks its manifest, which in the earlier test led to clearing the bundle
  // folder. Here the clearing does not reach through the link, so stale.bin survives.
  EXPECT_EQ(downloader::ensurePackMimiEncoder(PocketTtsLanguage::german, folder.path()), std::nullopt);
  EXPECT_EQ(read(elsewhere / "mimi_encoderv3.mlmodelc" / "stale.bin"), "stale");
}

}  // namespace pocket_tts_voice_and_encoder_download_tests
}  // namespace tessaro::test
