/*
 * Tests PocketTtsResourceDownloader::ensureModels, which resolves a PocketTTS language pack below
 * <root>/Models/pocket-tts for a given precision and placement. When every required name is on
 * disk, it returns the cached pack and backfills single files that are still absent. Otherwise it
 * lists and downloads the published pack, leaving out the assets that shouldSkipAsset rejects.
 * Afterwards, variants on disk that the chosen precision and placement do not use are removed. The
 * fixture either places a pack's required names on disk or publishes every variant plus stray
 * files on FakeHub. Tests count file and folder-listing requests to see what was fetched.
 */
#include "TessaroAudio/TTS/PocketTTS/Assets/PocketTtsResourceDownloader.h"

#include "TessaroAudio/ModelNames/TtsModelNames.h"
#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/TTS/PocketTTS/PocketTTSError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"
#include "tests/support/ErrorText.h"

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;
namespace downloader = PocketTtsResourceDownloader;
using tolvane::test::errorText;
using tolvane::test::FakeHub;
using Placement = PocketTtsModelPlacement;
using Precision = PocketTtsPrecision;

constexpr const char* kRepo = "TessaroInference/pocket-tts-coreml";

class PocketTtsResourceDownloaderTest : public HubTest {
protected:
  fs::path repoDir() const { return folder.path() / "Models" / "pocket-tts"; }
  // E.g. english maps to repoDir()/v2.1/english, as the given-folder test shows.
  fs::path packFolder(PocketTtsLanguage language) const { return repoDir() / repoSubdirectory(language); }

  // Every required name of the pack on disk, "constants_bin" as an empty folder.
  void placePack(PocketTtsLanguage language, Precision precision, Placement placement) {
    // constants_bin is a plain folder, while every other name is a bundle holding one
    // coremldata.bin; its "on disk" content tells kept files apart from hub copies.
    for (const auto& name : ModelNames::PocketTTS::requiredModels(precision, placement)) {
      if (name == "constants_bin") {
        fs::create_directories(packFolder(language) / name);
      } else {
        write(packFolder(language) / name / "coremldata.bin", "on disk " + name);
      }
    }
  }

  // The pack as the hub publishes it: every variant, with the things a pack download leaves out.
  void publishPack(const std::string& raw) {
    const std::string pack = "v2.1/" + raw + "/";
    // All eight bundles, whichever precision or placement uses them, each with a marker file and a
    // 300-byte weight file.
    for (const char* bundle : {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flowlm_stepv2.mlmodelc",
                               "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc", "cond_prefill_ane.mlmodelc",
                               "flowlm_step_ane.mlmodelc", "mimi_encoderv3.mlmodelc"}) {
      hub.addFile(kRepo, pack + bundle + "/coremldata.bin", std::string("hub ") + bundle);
      hub.addFile(kRepo, pack + bundle + "/weights/weight.bin", pattern(300));
    }
    // Two constants_bin files a download keeps, then a legacy constants folder, a package, a
    // .DS_Store and a wav that it leaves out.
    hub.addFile(kRepo, pack + "constants_bin/bos_before_voice.bin", pattern(4096));
    hub.addFile(kRepo, pack + "constants_bin/text_embed_table.bin", pattern(64));
    hub.addFile(kRepo, pack + "constants/old.bin", "old");
    hub.addFile(kRepo, pack + "flowlm_step.mlpackage/Manifest.json", "{}");
    hub.addFile(kRepo, pack + ".DS_Store", "x");
    hub.addFile(kRepo, pack + "verify.wav", "RIFF");
  }

  std::size_t fileRequests(const std::string& path) const { return hub.requestsFor(FakeHub::filePath(kRepo, path)).size(); }
  // Tree-listing requests, which show whether a skipped folder was explored at all.
  std::size_t listings(const std::string& folder) const { return hub.requestsFor(FakeHub::treePath(kRepo, folder)).size(); }
};

TEST_F(PocketTtsResourceDownloaderTest, ACachedPackMakesNoPackRequestAndBackfillsOnlyAbsentFiles) {
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::gpu);
  // All three backfill files are published, but this pack needs only the absent
  // bos_before_voice.bin.
  hub.addFile(kRepo, "v2.1/english/constants_bin/bos_before_voice.bin", pattern(4096));
  hub.addFile(kRepo, "v2.1/english/constants_bin/speaker_proj_weight.bin", pattern(64));
  hub.addFile(kRepo, "encoder_recover_pinv.bin", pattern(64));

  const fs::path root = downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_EQ(root, packFolder(PocketTtsLanguage::english));
  EXPECT_EQ(read(root / "constants_bin" / "bos_before_voice.bin"), pattern(4096));
  EXPECT_TRUE(logged(platform::LogLevel::info, "PocketTTS english (fp16) models found in cache"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Backfilling bos_before_voice.bin for cached english pack..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Wrote bos_before_voice.bin (4096 bytes)"));
  // A 6-layer pack needs neither projection file.
  EXPECT_EQ(hub.requestCount(), 1u);
  EXPECT_EQ(fileRequests("v2.1/english/constants_bin/bos_before_voice.bin"), 1u);

  // The file is there now: the next call asks for nothing.
  downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_EQ(hub.requestCount(), 1u);
}

TEST_F(PocketTtsResourceDownloaderTest, DeepPacksBackfillTheProjectionFilesOnceForAllPacks) {
  for (auto language : {PocketTtsLanguage::french24L, PocketTtsLanguage::german24L}) {
    // Both deep packs are cached with bos_before_voice.bin present, so only the projection files
    // remain to backfill.
    placePack(language, Precision::int8, Placement::ane);
    write(packFolder(language) / "constants_bin" / "bos_before_voice.bin", "present");
  }
  hub.addFile(kRepo, "v2.1/french_24l/constants_bin/speaker_proj_weight.bin", pattern(131072));
  // encoder_recover_pinv.bin sits at the repository root and is shared; speaker_proj_weight.bin is
  // per pack and published here only for french_24l.
  hub.addFile(kRepo, "encoder_recover_pinv.bin", pattern(131072, 3));

  downloader::ensureModels(PocketTtsLanguage::french24L, folder.path(), Precision::int8, Placement::ane);
  EXPECT_EQ(read(packFolder(PocketTtsLanguage::french24L) / "constants_bin" / "speaker_proj_weight.bin"),
            pattern(131072));
  // The shared file lands in repoDir(), not in the pack folder.
  EXPECT_EQ(read(repoDir() / "encoder_recover_pinv.bin"), pattern(131072, 3));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Backfilled speaker_proj_weight.bin for french_24l (131072 bytes)"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Fetching encoder_recover_pinv.bin (voice-clone reprojection)..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Wrote encoder_recover_pinv.bin (131072 bytes)"));

  // german_24l: no projection weight published (404, a debug line), the shared file already there.
  downloader::ensureModels(PocketTtsLanguage::german24L, folder.path(), Precision::int8, Placement::ane);
  // Still one request, because the shared file is now on disk; german_24l's own projection weight
  // was asked for once and got 404.
  EXPECT_EQ(fileRequests("encoder_recover_pinv.bin"), 1u);
  EXPECT_EQ(fileRequests("v2.1/german_24l/constants_bin/speaker_proj_weight.bin"), 1u);
  EXPECT_TRUE(logged(platform::LogLevel::debug,
                     "No speaker_proj_weight.bin for german_24l (Unexpected response (status 404) while downloading "
                     "speaker_proj_weight.bin (german_24l)); voice cloning there is unaffected or unsupported."));
  EXPECT_FALSE(fs::exists(packFolder(PocketTtsLanguage::german24L) / "constants_bin" / "speaker_proj_weight.bin"));
}

TEST_F(PocketTtsResourceDownloaderTest, FailedBackfillsAreWarningsAndThePackIsStillReturned) {
  // Nothing is published for english yet, so the bos backfill gets 404.
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::aneState);
  EXPECT_EQ(downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::aneState),
            packFolder(PocketTtsLanguage::english));
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Failed to backfill bos_before_voice.bin for english: Unexpected response (status 404) while "
                     "downloading bos_before_voice.bin (english). Cloned-voice v1 prefill will fail until this file "
                     "is available; shipped snapshot voices are unaffected."));
  // The failed backfill leaves no file behind.
  EXPECT_FALSE(fs::exists(packFolder(PocketTtsLanguage::english) / "constants_bin" / "bos_before_voice.bin"));

  placePack(PocketTtsLanguage::spanish24L, Precision::fp16, Placement::gpu);
  write(packFolder(PocketTtsLanguage::spanish24L) / "constants_bin" / "bos_before_voice.bin", "present");
  // spanish24L is deep, so its cached load asks for the shared file, which answers 500 here.
  hub.script(FakeHub::filePath(kRepo, "encoder_recover_pinv.bin"), FakeHub::status(500));
  downloader::ensureModels(PocketTtsLanguage::spanish24L, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_TRUE(logged(platform::LogLevel::warning,
                     "Failed to fetch encoder_recover_pinv.bin: Unexpected response (status 500) while downloading "
                     "encoder_recover_pinv.bin. Non-English live voice cloning will not re-project correctly until it "
                     "is available; other paths are unaffected."));
}

TEST_F(PocketTtsResourceDownloaderTest, Int8AfterFp16FetchesTheFilteredPackAndRemovesTheOldVariant) {
  // fp16 bundles are on disk but int8 is requested, so the pack is not treated as cached and is
  // downloaded.
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::gpu);
  publishPack("english");
  std::vector<DownloadProgress> reports;
  const fs::path root = downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::int8,
                                                 Placement::gpu, [&](const DownloadProgress& p) { reports.push_back(p); });
  EXPECT_TRUE(logged(platform::LogLevel::info,
                     "Downloading PocketTTS english (int8) language pack from HuggingFace (v2.1/english)..."));
  EXPECT_EQ(read(root / "flowlm_stepv2.mlmodelc" / "coremldata.bin"), "hub flowlm_stepv2.mlmodelc");
  EXPECT_EQ(read(root / "constants_bin" / "text_embed_table.bin"), pattern(64));
  // fp16's flowlm_step.mlmodelc goes after the download, while int8 on the gpu placement got
  // flowlm_stepv2.mlmodelc.
  EXPECT_FALSE(fs::exists(root / "flowlm_step.mlmodelc"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Removed unused PocketTTS variant on disk: flowlm_step.mlmodelc"));
  // Left out: the unused and foreign bundles, packages, "constants", the two named files.
  for (const char* path : {"flowlm_step.mlmodelc", "cond_prefill_ane.mlmodelc", "flowlm_step_ane.mlmodelc",
                           "mimi_encoderv3.mlmodelc", "constants", "flowlm_step.mlpackage", ".DS_Store", "verify.wav"}) {
    EXPECT_FALSE(fs::exists(root / path)) << path;
  }
  // Skipped folders are not even listed on the hub.
  EXPECT_EQ(listings("v2.1/english/flowlm_step.mlmodelc"), 0u);
  EXPECT_EQ(listings("v2.1/english/constants"), 0u);
  // Present files are kept, not fetched again; the download path backfills nothing.
  EXPECT_EQ(read(root / "cond_prefill.mlmodelc" / "coremldata.bin"), "on disk cond_prefill.mlmodelc");
  EXPECT_FALSE(logged(platform::LogLevel::info, "found in cache"));
  // Progress starts in the listing phase and ends at a fraction of 1.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().phase, DownloadPhase::listing());
  EXPECT_DOUBLE_EQ(reports.back().fractionCompleted, 1.0);

  // fp16 again under another placement: the pack is cached and int8's variant goes.
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::ane);
  const auto before = hub.requestCount();
  downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::ane);
  EXPECT_FALSE(fs::exists(root / "flowlm_stepv2.mlmodelc"));
  EXPECT_EQ(hub.requestCount(), before);
}

TEST_F(PocketTtsResourceDownloaderTest, AFailedPackDownloadIsThrownAndChangesNothing) {
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::gpu);
  // With the network off, the int8 download cannot start, and the fp16 bundle on disk must survive
  // that.
  HFClient::setOfflineMode(true);
  try {
    downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::int8, Placement::gpu);
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::networkDisabled);
  }
  EXPECT_TRUE(fs::exists(packFolder(PocketTtsLanguage::english) / "flowlm_step.mlmodelc"));
}

TEST_F(PocketTtsResourceDownloaderTest, TheStatefulPlacementNeedsItsBundlePlacedByHand) {
  // With the stateful placement, german needs pocket_state.mlmodelc, which is not among the
  // published bundles.
  publishPack("german");
  const std::string message = errorText([&] {
    downloader::ensureModels(PocketTtsLanguage::german, folder.path(), Precision::fp16, Placement::aneState);
  });
  EXPECT_EQ(message, "Model pocket_state.mlmodelc is required for the `.aneState` placement but is not published "
                     "upstream. Install the Trial 23 multifunction artifact at " +
                         packFolder(PocketTtsLanguage::german).string() + ". not found");
  // Only the decoder and the constants were fetched.
  EXPECT_TRUE(fs::exists(packFolder(PocketTtsLanguage::german) / "mimi_decoder.mlmodelc" / "coremldata.bin"));
  EXPECT_FALSE(fs::exists(packFolder(PocketTtsLanguage::german) / "cond_prefill.mlmodelc"));
  EXPECT_FALSE(fs::exists(packFolder(PocketTtsLanguage::german) / "flow_decoder_fused.mlmodelc"));

  // Once the bundle is placed by hand the pack is complete, so the next call finds it cached and
  // lists nothing.
  write(packFolder(PocketTtsLanguage::german) / "pocket_state.mlmodelc" / "coremldata.bin", "by hand");
  const auto before = listings("v2.1/german");
  downloader::ensureModels(PocketTtsLanguage::german, folder.path(), Precision::fp16, Placement::aneState);
  EXPECT_EQ(listings("v2.1/german"), before);
  EXPECT_TRUE(logged(platform::LogLevel::info, "PocketTTS german (fp16) models found in cache"));
}

TEST_F(PocketTtsResourceDownloaderTest, RequestsForEachDepthAndPlacementFetchTheirOwnSet) {
  struct Case {
    PocketTtsLanguage language;
    Precision precision;
    Placement placement;
    std::vector<std::string> fetched;
    // Cumulative across cases, since the hub keeps counting: the 6-layer italian case asks for no
    // pinv file, the 24-layer one adds one request.
    std::size_t pinvRequests;
  };
  const std::vector<Case> cases = {
      {PocketTtsLanguage::italian, Precision::fp16, Placement::gpu,
       {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc"}, 0},
      {PocketTtsLanguage::italian24L, Precision::int8, Placement::ane,
       {"cond_prefill_ane.mlmodelc", "flowlm_step_ane.mlmodelc", "flow_decoder_fused.mlmodelc",
        "mimi_decoder.mlmodelc"},
       1},
  };
  // Published once for all cases, so the deep download path can fetch it.
  hub.addFile(kRepo, "encoder_recover_pinv.bin", pattern(131072));
  for (const auto& c : cases) {
    // rawValue gives the pack's folder name under v2.1, e.g. french_24l.
    const std::string raw(rawValue(c.language));
    publishPack(raw);
    const fs::path root = downloader::ensureModels(c.language, folder.path(), c.precision, c.placement);
    for (const auto& bundle : c.fetched) EXPECT_TRUE(fs::exists(root / bundle / "weights" / "weight.bin")) << bundle;
    // Neither case's precision and placement uses flowlm_stepv2.mlmodelc, so it must not appear
    // even though the hub publishes it.
    EXPECT_FALSE(fs::exists(root / "flowlm_stepv2.mlmodelc")) << raw;
    EXPECT_EQ(fileRequests("encoder_recover_pinv.bin"), c.pinvRequests) << raw;
    // The download path never backfills the pack's single files itself.
    EXPECT_EQ(fileRequests("v2.1/" + raw + "/constants_bin/speaker_proj_weight.bin"), 0u);
  }
}

TEST_F(PocketTtsResourceDownloaderTest, AGivenFolderIsTheRootAndTheCacheFolderIsNeverMade) {
  // The default cache folder under HOME is removed first, so its later absence proves that a call
  // with a given folder did not create it.
  const fs::path home = fs::path(std::getenv("HOME")) / ".cache" / "tessaroaudio";
  fs::remove_all(home);
  const fs::path given = folder.path() / "elsewhere";
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::gpu);
  // The placed Models tree is moved under the given folder by way of a temporary name.
  fs::rename(folder.path() / "Models", folder.path() / "moved");
  fs::create_directories(given);
  fs::rename(folder.path() / "moved", given / "Models");
  // With bos_before_voice.bin present, the cached english pack needs no backfill, so no request is
  // made.
  write(given / "Models" / "pocket-tts" / "v2.1" / "english" / "constants_bin" / "bos_before_voice.bin", "x");
  EXPECT_EQ(downloader::ensureModels(PocketTtsLanguage::english, given, Precision::fp16, Placement::gpu),
            given / "Models" / "pocket-tts" / "v2.1" / "english");
  EXPECT_EQ(downloader::repositoryFolder(given), given / "Models" / "pocket-tts");
  EXPECT_FALSE(fs::exists(home));
  EXPECT_EQ(hub.requestCount(), 0u);
  // Without a folder the synthesis cache folder is the root.
  EXPECT_EQ(downloader::repositoryFolder(std::nullopt), home / "Models" / "pocket-tts");
  // Resolving the default root creates that cache folder.
  EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(PocketTtsResourceDownloaderTest, TheVariantRemovalNeverStepsThroughASymbolicLink) {
  // The pack folder is a link to a folder elsewhere that holds the unused variant.
  const fs::path elsewhere = folder.path() / "elsewhere-pack";
  placePack(PocketTtsLanguage::english, Precision::fp16, Placement::gpu);
  fs::rename(packFolder(PocketTtsLanguage::english), elsewhere);
  // The pack folder is now a symbolic link to the folder elsewhere.
  fs::create_directory_symlink(elsewhere, packFolder(PocketTtsLanguage::english));
  write(elsewhere / "flowlm_stepv2.mlmodelc" / "coremldata.bin", "keep me");
  // Present so that the cached path makes no backfill request.
  write(elsewhere / "constants_bin" / "bos_before_voice.bin", "x");
  // fp16 on the gpu does not use flowlm_stepv2.mlmodelc, so the call tries to remove it and must
  // refuse because the pack folder is a link.
  downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  EXPECT_EQ(read(elsewhere / "flowlm_stepv2.mlmodelc" / "coremldata.bin"), "keep me");
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Failed to remove unused PocketTTS variant flowlm_stepv2.mlmodelc: " +
                                                      packFolder(PocketTtsLanguage::english).string() +
                                                      " is a symbolic link; nothing below it is removed"));

  // A variant that is itself a link goes as a link; what it points at stays.
  fs::remove(packFolder(PocketTtsLanguage::english));
  fs::rename(elsewhere, packFolder(PocketTtsLanguage::english));
  const fs::path target = folder.path() / "variant-target";
  write(target / "coremldata.bin", "keep me too");
  fs::remove_all(packFolder(PocketTtsLanguage::english) / "flowlm_stepv2.mlmodelc");
  fs::create_directory_symlink(target, packFolder(PocketTtsLanguage::english) / "flowlm_stepv2.mlmodelc");
  downloader::ensureModels(PocketTtsLanguage::english, folder.path(), Precision::fp16, Placement::gpu);
  // symlink_status looks at the link itself, so this proves the link is gone, not just that its
  // target is unreachable.
  EXPECT_FALSE(fs::exists(fs::symlink_status(packFolder(PocketTtsLanguage::english) / "flowlm_stepv2.mlmodelc")));
  EXPECT_EQ(read(target / "coremldata.bin"), "keep me too");
}

TEST(PocketTtsShouldSkipAssetTest, KeepsWhatAPackNeedsAndLeavesOutTheRest) {
  // The fp16 gpu required names decide which bundles are kept.
  const auto required = ModelNames::PocketTTS::requiredModels(Precision::fp16, Placement::gpu);
  struct Case {
    std::string path;
    bool skip;
  };
  // Skipped: .DS_Store, .wav, .mlpackage, bundles not required here, and any constants folder,
  // even inside a kept bundle. Kept: parent folders, constants_bin, required bundles and other
  // plain files. Empty and trailing path parts are ignored.
  const std::vector<Case> cases = {
      {"v2.1/english/.DS_Store", true},
      {"v2.1/english/verify.wav", true},
      {"v2.1/english/flowlm_step.mlpackage", true},
      {"v2.1/english/flowlm_step.mlpackage/Data/weights.bin", true},
      {"v2.1/english/flowlm_stepv2.mlmodelc", true},
      {"v2.1/english/flowlm_stepv2.mlmodelc/coremldata.bin", true},
      {"v2.1/english/mimi_encoderv3.mlmodelc", true},
      {"v2.1/english/constants", true},
      {"v2.1/english/constants/old.bin", true},
      {"v2.1/english", false},
      {"v2.1", false},
      {"v2.1/english/flowlm_step.mlmodelc/coremldata.bin", false},
      {"v2.1/english/constants_bin/bos_before_voice.bin", false},
      {"v2.1/english/constants_bin", false},
      {"v2.1//english//cond_prefill.mlmodelc/", false},
      // Only the first bundle on the path decides.
      {"v2.1/english/cond_prefill.mlmodelc/inner.mlmodelc/x", false},
      {"v2.1/english/other.mlmodelc/cond_prefill.mlmodelc", true},
      {"v2.1/english/cond_prefill.mlmodelc/constants/x", true},
      {"v2.1/english/readme.md", false},
  };
  for (const auto& c : cases) EXPECT_EQ(downloader::shouldSkipAsset(c.path, required), c.skip) << c.path;
}

}  // namespace
}  // namespace tessaro::test
