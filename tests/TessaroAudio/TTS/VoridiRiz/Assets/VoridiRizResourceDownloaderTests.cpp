/*
 * Tests the Kokoro resource downloader. ensureModels repairs and returns a cached variant or
 * downloads it, and ensureVoicePack cleans a voice name before fetching its pack. The Mandarin
 * G2P, Jieba HMM, g2pW and English lexicon helpers fetch only missing assets. In these tests
 * required assets throw when unavailable, while optional ones log and return std::nullopt. Request
 * counts on the fixture's hub show which files were fetched and that files already present are not
 * fetched again.
 */
#include "TessaroAudio/TTS/VoridiRiz/Assets/VoridiRizResourceDownloader.h"

#include "TessaroAudio/ModelNames/ModelNames.h"
#include "TessaroAudio/Shared/Download/AssetDownloader.h"
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizError.h"
#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

namespace tessaro::test {
namespace voridi_riz_resource_downloader_tests {

namespace fs = std::filesystem;
namespace Downloader = VoridiRizResourceDownloader;

constexpr const char* kRemote = "TessaroInference/kokoro-82m-coreml";
// The marked program keeps placed bundles from being treated as needing migration.
constexpr const char* kMarked = "[FlexibleShapeInformation = x]";

class VoridiRizResourceDownloaderTest : public HubTest {
 protected:
  fs::path models() const { return folder.path() / "Models"; }
  fs::path zh() const { return models() / "kokoro-82m-coreml" / "ANE-zh"; }
  fs::path en() const { return models() / "kokoro-82m-coreml" / "ANE"; }

  // Bundle names get a directory with coremldata.bin and a marked model.mil; every other name
  // becomes a plain file.
  void placeVariant(const fs::path& repo, const ModelFileSet& names) {
    for (const auto& name : names) {
      if (name.ends_with(".mlmodelc")) {
        write(repo / name / "coremldata.bin", "data");
        write(repo / name / "model.mil", kMarked);
      } else {
        write(repo / name, "file " + name);
      }
    }
  }
  // Counts the hub requests made for one path in the repo.
  std::size_t requestsFor(const std::string& path) const {
    return hub.requestsFor("/" + std::string(kRemote) + "/resolve/main/" + path).size();
  }
};

TEST_F(VoridiRizResourceDownloaderTest, ACompleteCacheIsRepairedFirstThenReturnedWithoutADownload) {
  placeVariant(en(), ModelNames::VoridiRiz::requiredModels());
  write(en() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration" / "model.mil", "old");
  // The migration repair runs before the cache check, so the stale backup is removed without a
  // request.
  EXPECT_EQ(Downloader::ensureModels(VoridiRizVariant::english, models()), en());
  EXPECT_FALSE(fs::exists(en() / "KokoroAlbert.mlmodelc.pre-flexible-shape-migration")) << "stale backup removed";
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "Kokoro models (english) found in cache at " + en().string()));
}

TEST_F(VoridiRizResourceDownloaderTest, AMissingG2pwBundleFetchesTheMandarinSet) {
  ModelFileSet names = ModelNames::VoridiRiz::requiredModelsZh();
  // Every Mandarin file except the g2pW bundle is placed.
  names.erase("g2pw/g2pw.mlmodelc");
  placeVariant(zh(), names);
  // Only the missing bundle is served, and the call still succeeds.
  hub.addFile(kRemote, "ANE-zh/g2pw/g2pw.mlmodelc/coremldata.bin", "g2pw");
  EXPECT_EQ(Downloader::ensureModels(VoridiRizVariant::mandarin, models()), zh());
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading Kokoro models (mandarin) from HuggingFace..."));
  EXPECT_EQ(read(zh() / "g2pw" / "g2pw.mlmodelc" / "coremldata.bin"), "g2pw");
}

TEST_F(VoridiRizResourceDownloaderTest, VoicePacksAreFetchedUnderTheirCleanedNameAndVariantPath) {
  hub.addFile(kRemote, "ANE/af_heart.bin", pattern(3000));
  // Serves the file that "af-heart" maps to once its hyphen is dropped.
  hub.addFile(kRemote, "ANE/afheart.bin", "hyphen dropped");
  hub.addFile(kRemote, "ANE-zh/voices/zf_001.bin", "zf");
  EXPECT_EQ(Downloader::ensureVoicePack("af_heart", en(), VoridiRizVariant::english), en() / "af_heart.bin");
  EXPECT_EQ(read(en() / "af_heart.bin"), pattern(3000));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading voice pack 'af_heart' (english) from HuggingFace..."));
  // 3000 bytes are reported as 2 KB: sizes are whole kilobytes rounded down, 3000 / 1024 = 2.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded voice pack 'af_heart' (2 KB)"));
  // Leading path parts are stripped, so this names the pack that is already present.
  EXPECT_EQ(Downloader::ensureVoicePack("../af_heart", en(), VoridiRizVariant::english), en() / "af_heart.bin");
  EXPECT_EQ(requestsFor("ANE/af_heart.bin"), 1u) << "present: not fetched again";
  EXPECT_EQ(Downloader::ensureVoicePack("af-heart", en(), VoridiRizVariant::english), en() / "afheart.bin");
  // Mandarin packs live under voices/ both in the repo and on disk.
  EXPECT_EQ(Downloader::ensureVoicePack("zf_001", zh(), VoridiRizVariant::mandarin), zh() / "voices" / "zf_001.bin");
  EXPECT_EQ(read(zh() / "voices" / "zf_001.bin"), "zf");
  const auto before = hub.requestCount();
  try {
    // This name cleans to nothing, so it is refused before any directory is created or request is
    // made.
    Downloader::ensureVoicePack("../.-", folder.path() / "untouched", VoridiRizVariant::english);
    FAIL();
  } catch (const VoridiRizError& error) {
    EXPECT_EQ(std::string(error.what()), "VoridiRiz download failed: Invalid voice name: ../.-");
  }
  EXPECT_FALSE(fs::exists(folder.path() / "untouched"));
  EXPECT_EQ(hub.requestCount(), before);
  // A pack the hub lacks throws and leaves no file behind.
  EXPECT_THROW(Downloader::ensureVoicePack("af_nobody", en(), VoridiRizVariant::english), AssetDownloader::Error);
  EXPECT_FALSE(fs::exists(en() / "af_nobody.bin"));
}

TEST_F(VoridiRizResourceDownloaderTest, PinyinDictionariesAreRequiredAndFetchedOnlyWhenMissing) {
  hub.addFile(kRemote, "ANE-zh/assets/pinyin_phrases.bin", "phrases");
  // pinyin_single.bin is not served yet, so the call throws after pinyin_phrases.bin has been
  // fetched.
  EXPECT_THROW(Downloader::ensureMandarinG2P(zh()), AssetDownloader::Error);
  EXPECT_EQ(read(zh() / "g2p" / "pinyin_phrases.bin"), "phrases") << "a file fetched before the failure stays";
  // The 7-byte file is logged as 0 KB under the same rounding down.
  EXPECT_TRUE(logged(platform::LogLevel::info, "Cached Mandarin G2P asset pinyin_phrases.bin (0 KB)"));
  hub.addFile(kRemote, "ANE-zh/assets/pinyin_single.bin", "singles");
  EXPECT_EQ(Downloader::ensureMandarinG2P(zh()), zh() / "g2p");
  // The retry fetches only the missing dictionary.
  EXPECT_EQ(requestsFor("ANE-zh/assets/pinyin_phrases.bin"), 1u);
  const auto before = hub.requestCount();
  // With both dictionaries present, no request is made.
  EXPECT_EQ(Downloader::ensureMandarinG2P(zh()), zh() / "g2p");
  EXPECT_EQ(hub.requestCount(), before);
}

TEST_F(VoridiRizResourceDownloaderTest, AMissingJiebaTableStopsTheFetchWithOneWarning) {
  hub.addFile(kRemote, "ANE-zh/assets/jieba_hmm_start.bin", "start");
  hub.addFile(kRemote, "ANE-zh/assets/jieba_hmm_emit.bin", "emit");
  // The tables are fetched start first, then trans. trans is missing, so emit is never requested
  // and the call returns std::nullopt.
  EXPECT_EQ(Downloader::ensureMandarinJiebaHmm(zh()), std::nullopt);
  EXPECT_EQ(read(zh() / "g2p" / "jieba_hmm_start.bin"), "start");
  EXPECT_EQ(requestsFor("ANE-zh/assets/jieba_hmm_emit.bin"), 0u);
  std::size_t warnings = 0;
  for (const auto& entry : log->entries()) warnings += entry.level == platform::LogLevel::warning;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Jieba HMM asset 'jieba_hmm_trans.bin' unavailable ("));
  // The warning carries the underlying error between its parentheses.
  EXPECT_TRUE(logged(platform::LogLevel::warning, "); HMM segmentation disabled."));
  hub.addFile(kRemote, "ANE-zh/assets/jieba_hmm_trans.bin", "trans");
  EXPECT_EQ(Downloader::ensureMandarinJiebaHmm(zh()), zh() / "g2p");
  // The second call skips the start table already on disk.
  EXPECT_EQ(requestsFor("ANE-zh/assets/jieba_hmm_start.bin"), 1u);
}

TEST_F(VoridiRizResourceDownloaderTest, G2pwRunsDictOnlyWithoutItsFilesOrBundle) {
  write(zh() / "g2pw" / "vocab.txt", "v");
  write(zh() / "g2pw" / "POLYPHONIC_CHARS.txt", "p");
  // Without the bundle, g2pW is skipped with no request, and its files are not fetched either.
  EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), std::nullopt);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::info, "g2pW CoreML bundle missing at " +
                                                   (zh() / "g2pw" / "g2pw.mlmodelc").string() +
                                                   " \u2014 Mandarin G2P will run dict-only"));
  write(zh() / "g2pw" / "g2pw.mlmodelc" / "coremldata.bin", "x");
  EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), zh() / "g2pw");
  fs::remove(zh() / "g2pw" / "POLYPHONIC_CHARS.txt");
  // With the bundle present but a file missing, the file is requested from the hub. The hub lacks
  // it, so the call logs the gap and returns std::nullopt.
  EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), std::nullopt);
  EXPECT_TRUE(logged(platform::LogLevel::info, "g2pW asset 'POLYPHONIC_CHARS.txt' unavailable ("));
  hub.addFile(kRemote, "ANE-zh/g2pw/POLYPHONIC_CHARS.txt", "chars");
  // Once the hub serves it, the missing file is fetched and the directory is returned.
  EXPECT_EQ(Downloader::ensureMandarinG2pw(zh()), zh() / "g2pw");
  EXPECT_EQ(read(zh() / "g2pw" / "POLYPHONIC_CHARS.txt"), "chars");
}

TEST_F(VoridiRizResourceDownloaderTest, TheEnglishLexiconIsOptionalAndTheG2PModelsRequired) {
  // The hub has no lexicon, so the call warns and returns std::nullopt instead of throwing.
  EXPECT_EQ(Downloader::ensureEnglishLexicon(models()), std::nullopt);
  EXPECT_TRUE(logged(platform::LogLevel::warning, "English lexicon cache unavailable ("));
  EXPECT_TRUE(logged(platform::LogLevel::warning, ") \u2014 falling back to BART G2P only"));
  hub.addFile(kRemote, "us_lexicon_cache.json", "{}");
  // The lexicon is stored under models()/kokoro.
  EXPECT_EQ(Downloader::ensureEnglishLexicon(models()), models() / "kokoro");
  const auto before = hub.requestCount();
  EXPECT_EQ(Downloader::ensureEnglishLexicon(models()), models() / "kokoro");
  EXPECT_EQ(hub.requestCount(), before);

  HFClient::setOfflineMode(true);
  // The G2P models are required, so being offline with none cached throws.
  EXPECT_ANY_THROW(Downloader::ensureG2PAssets(models()));
  for (const auto& name : ModelNames::G2P::requiredModels()) write(models() / "kokoro" / name / "coremldata.bin", "x");
  // With every required bundle on disk, the call succeeds even offline.
  Downloader::ensureG2PAssets(models());
}

}  // namespace voridi_riz_resource_downloader_tests
}  // namespace tessaro::test
