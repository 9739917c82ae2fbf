// Model-set and sub-folder downloads of the model hub against the fake hub.

#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "tests/support/TimeLimit.h"

#include <future>

using namespace tessaro;
using tolvane::test::FakeHub;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using tessaro::test::vadModel;
using tessaro::test::vadRepo;

// Collects every progress report from a download under a mutex, because reports may arrive from
// several worker threads; tests read the results only after the download has returned.
struct ProgressRecorder {
  std::mutex mutex;
  std::vector<DownloadProgress> reports;
  // The handler captures `this`, so the recorder must outlive every download that is given the
  // handler.
  DownloadProgressHandler handler() {
    return [this](const DownloadProgress& progress) {
      std::lock_guard lock(mutex);
      reports.push_back(progress);
    };
  }
  // Keeps the arrival order, so `std::is_sorted` on the result checks that the bar never moves
  // backwards.
  std::vector<double> fractions() {
    std::lock_guard lock(mutex);
    std::vector<double> values;
    for (const auto& report : reports) values.push_back(report.fractionCompleted);
    return values;
  }
  // False when no report was in the Downloading phase, which is how a run that fetches nothing, or
  // that stops before any transfer, shows up.
  bool anyDownloading() {
    std::lock_guard lock(mutex);
    return std::any_of(reports.begin(), reports.end(), [](const DownloadProgress& p) {
      return std::holds_alternative<DownloadPhase::Downloading>(p.phase.value);
    });
  }
};

class ModelHubDownloadTests : public test::HubTest {
protected:
  // Seeds three files the vad set needs (the model folder's two files and the root config.json)
  // and two files it must skip: another .mlmodelc folder and a README.
  void addVadSet() {
    hub.addFile(vadRepo, vadModel + "/coremldata.bin", pattern(300));
    hub.addFile(vadRepo, vadModel + "/weights/weight.bin", pattern(200000, 3));
    hub.addFile(vadRepo, "config.json", "{\"a\":1}");
    hub.addFile(vadRepo, "Other.mlmodelc/coremldata.bin", "other");
    hub.addFile(vadRepo, "README.md", "readme");
  }
  // Counts only content fetches, whose paths contain "<repo>/resolve/main/". Listing requests are
  // left out, so an equal count before and after a run means nothing was transferred.
  std::size_t fileRequests(const std::string& repo) {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find(repo + "/resolve/main/") != std::string::npos) ++count;
    return count;
  }
  // Cache root under the fixture's temporary folder. Each repository gets its own subfolder here,
  // named by the hub code rather than by the repository id, such as "silero-vad".
  fs::path models = folder / "Models";
};

}  // namespace

// A model-set download fetches exactly the three required files. Its progress starts at 0 with
// listing and ends at 0.5 with downloading(3, 3), so the download alone fills half the bar.
TEST_F(ModelHubDownloadTests, AModelSetDownloadsWhole) {
  addVadSet();
  ProgressRecorder progress;
  ModelHub::download(Repo::vad, models, std::nullopt, {}, DownloadConfig::defaultConfig(), progress.handler());
  auto repoFolder = models / "silero-vad";
  EXPECT_EQ(read(repoFolder / vadModel / "coremldata.bin"), pattern(300));
  EXPECT_EQ(read(repoFolder / vadModel / "weights" / "weight.bin"), pattern(200000, 3));
  EXPECT_EQ(read(repoFolder / "config.json"), "{\"a\":1}");
  EXPECT_FALSE(fs::exists(repoFolder / "Other.mlmodelc"));
  EXPECT_FALSE(fs::exists(repoFolder / "README.md"));
  // The unrequired folder is not even listed, so no request goes to its tree path.
  EXPECT_TRUE(hub.requestsFor(FakeHub::treePath(vadRepo, "Other.mlmodelc")).empty());
  auto fractions = progress.fractions();
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(progress.reports.front(), (DownloadProgress{0, DownloadPhase::listing()}));
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(progress.reports.back(), (DownloadProgress{0.5, DownloadPhase::downloading(3, 3)}));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloading silero-vad from HuggingFace..."));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Found 3 files to download"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded 3/3 files"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded all required models for silero-vad"));

  // A second run lists, finds everything and fetches nothing.
  auto filesBefore = fileRequests(vadRepo);
  // A second run must list, find all three files already cached, and report no Downloading phase.
  ProgressRecorder again;
  ModelHub::download(Repo::vad, models, std::nullopt, {}, DownloadConfig::defaultConfig(), again.handler());
  EXPECT_EQ(fileRequests(vadRepo), filesBefore);
  EXPECT_FALSE(again.anyDownloading());
}

// For Repo::parakeetEou160, only the 160ms variant folder is fetched. vocab.json is missing there,
// so it is taken from the repository root and stored inside the variant's cache folder.
TEST_F(ModelHubDownloadTests, AVariantFolderTakesAMissingVocabularyFromTheRoot) {
  const std::string repo = "TessaroInference/parakeet-realtime-eou-120m-coreml";
  for (const char* model : {"streaming_encoder", "decoder", "joint_decision"}) {
    hub.addFile(repo, std::string("160ms/") + model + ".mlmodelc/coremldata.bin", model);
    hub.addFile(repo, std::string("320ms/") + model + ".mlmodelc/coremldata.bin", "other variant");
  }
  hub.addFile(repo, "vocab.json", "{\"0\":\"a\"}");
  ModelHub::download(Repo::parakeetEou160, models, std::nullopt, {}, DownloadConfig::defaultConfig(), {});
  auto repoFolder = models / "parakeet-eou-streaming" / "160ms";
  EXPECT_EQ(read(repoFolder / "decoder.mlmodelc" / "coremldata.bin"), "decoder");
  EXPECT_EQ(read(repoFolder / "vocab.json"), "{\"0\":\"a\"}");
  EXPECT_FALSE(fs::exists(repoFolder / "320ms"));
  // A single listing of the repository root serves both the variant folder and the root fallback.
  EXPECT_EQ(hub.requestsFor(FakeHub::treePath(repo)).size(), 1u);
}

// Each listed path is refused with invalidArtifact before anything is written: a parent reference,
// an absolute path, a nested climb out of the folder, and the "./config.json" form.
TEST_F(ModelHubDownloadTests, ListedPathsThatLeaveTheRepositoryFolderAreRefused) {
  addVadSet();
  for (const char* path : {"../escape.json", "/tmp/escape.json", "a/../../escape.json", "./config.json"}) {
    SCOPED_TRACE(path);
    // A fresh fake hub per path, with the registry pointed at it, so the listing holds nothing but
    // the one raw entry.
    FakeHub hostile;
    ModelRegistry::setBaseURL(hostile.baseUrl());
    // Raw entries bypass addFile, so the path reaches the downloader exactly as written, with a
    // listed size of 2.
    hostile.addRawListingEntry(vadRepo, "", {{"type", "file"}, {"path", path}, {"size", 2}});
    try {
      ModelHub::download(Repo::vad, models, std::nullopt, {}, DownloadConfig::defaultConfig(), {});
      FAIL();
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.kind(), DownloadError::Kind::invalidArtifact);
      EXPECT_EQ(error.detail(), "path leaves the repository folder");
    }
    EXPECT_FALSE(fs::exists(folder / "escape.json"));
    EXPECT_FALSE(fs::exists(models / "escape.json"));
  }
  // A symbolic link inside the repository folder is not followed either.
  ModelRegistry::setBaseURL(hub.baseUrl());
  auto outside = folder / "outside";
  fs::create_directories(outside);
  fs::create_directories(models / "silero-vad");
  // The model folder's place in the cache is a symbolic link to a folder outside the cache. The
  // download must throw rather than write through the link.
  fs::create_directory_symlink(outside, models / "silero-vad" / vadModel);
  EXPECT_THROW(ModelHub::download(Repo::vad, models, std::nullopt, {}, DownloadConfig::defaultConfig(), {}), DownloadError);
  EXPECT_TRUE(fs::is_empty(outside));
}

// In offline mode every entry point throws DownloadError before any request: set downloads,
// sub-folder downloads, fetchFile and fetchWithAuth. The cache root is not even created.
TEST_F(ModelHubDownloadTests, OfflineModeDoesNothingAtAll) {
  ModelHub::setOfflineMode(true);
  try {
    ModelHub::download(Repo::vad, models, std::nullopt, {}, DownloadConfig::defaultConfig(), {});
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_STREQ(error.what(), "TessaroAudio offline mode: download(silero-vad) blocked");
  }
  EXPECT_THROW(ModelHub::downloadSubdirectory(Repo::kokoro, "voices", models, DownloadConfig::defaultConfig(), {}),
               DownloadError);
  EXPECT_THROW(ModelHub::fetchFile(hub.baseUrl() + "/x", "x", 3, 1.0), DownloadError);
  EXPECT_THROW(ModelHub::fetchWithAuth(hub.baseUrl() + "/x"), DownloadError);
  EXPECT_FALSE(fs::exists(models));
  EXPECT_FALSE(logged(platform::LogLevel::info, "Downloading silero-vad"));
  EXPECT_EQ(hub.requestCount(), 0u);
}

// The 8 expected requests are the seven model folders' coremldata.bin plus ANE-ja/vocab.json. The
// root jf_alpha.bin adds none.
TEST_F(ModelHubDownloadTests, TheRootFallbackTakesOnlyFilesNamedAsRequired) {
  // The variant folder lacks "voices/jf_alpha.bin"; a root file that merely
  // shares its last component is not that file and is not fetched.
  const std::string repo = "TessaroInference/kokoro-82m-coreml";
  for (const char* model : {"KokoroAlbert", "KokoroPostAlbert", "KokoroAlignment", "KokoroProsody", "KokoroNoise_v2",
                            "KokoroVocoder", "KokoroTail_v2"})
    hub.addFile(repo, std::string("ANE-ja/") + model + ".mlmodelc/coremldata.bin", model);
  hub.addFile(repo, "ANE-ja/vocab.json", "{}");
  hub.addFile(repo, "jf_alpha.bin", "voice at the root");
  try {
    ModelHub::download(Repo::voridiRizJa, models, std::nullopt, {}, DownloadConfig::defaultConfig(), {});
    FAIL();
  } catch (const DownloadError& error) {
    // The error names the required relative path, not the bare file name that matched at the root.
    EXPECT_STREQ(error.what(), "Model file not found: voices/jf_alpha.bin");
  }
  auto repoFolder = models / "kokoro-82m-coreml" / "ANE-ja";
  // Files fetched before the failure stay in the cache.
  EXPECT_TRUE(fs::exists(repoFolder / "vocab.json"));
  EXPECT_FALSE(fs::exists(repoFolder / "jf_alpha.bin"));
  EXPECT_EQ(fileRequests(repo), 8u);
}

// The hub holds only config.json, while the set also needs the model folder and the extra
// "z-extra.json".
TEST_F(ModelHubDownloadTests, ARequiredFileTheHubLacksEndsWithModelNotFound) {
  hub.addFile(vadRepo, "config.json", "{}");
  try {
    ModelHub::download(Repo::vad, models, std::nullopt, {"z-extra.json"}, DownloadConfig::defaultConfig(), {});
    FAIL();
  } catch (const DownloadError& error) {
    // Of the missing required entries, the error reported is the model folder.
    EXPECT_STREQ(error.what(), ("Model file not found: " + vadModel).c_str());
  }
  // config.json was fetched before the failure and is kept.
  EXPECT_TRUE(fs::exists(models / "silero-vad" / "config.json"));
}

// A sub-folder download writes straight under models/voices, not under a repository folder. The
// predicate skips voices/skip.bin, so the count and the log say 10/10.
TEST_F(ModelHubDownloadTests, ASubFolderDownloadsSeveralFilesAtOnce) {
  const std::string repo = "TessaroInference/kokoro-82m-coreml";
  for (int i = 0; i < 10; ++i) hub.addFile(repo, "voices/v" + std::to_string(i) + ".bin", pattern(50000 + i, i));
  hub.addFile(repo, "voices/skip.bin", "x");
  // Both 4 and 0 as maxConcurrentFiles must give the same files, progress and log.
  for (int concurrency : {4, 0}) {
    SCOPED_TRACE(concurrency);
    // Each pass starts from an empty cache, so every file is really downloaded again.
    fs::remove_all(models);
    ProgressRecorder progress;
    auto config = DownloadConfig::defaultConfig();
    config.maxConcurrentFiles = concurrency;
    ModelHub::downloadSubdirectory(Repo::kokoro, "voices", models, config, progress.handler(),
                                   [](const std::string& path) { return path == "voices/skip.bin"; });
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(read(models / "voices" / ("v" + std::to_string(i) + ".bin")), pattern(50000 + i, i));
    EXPECT_FALSE(fs::exists(models / "voices" / "skip.bin"));
    auto fractions = progress.fractions();
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(logged(platform::LogLevel::info, "Downloaded 10/10 voices files"));
  }
}

// a, b and c stall after 10 bytes and are never released. The download can only return within the
// time limit if d's 404 ends the whole download, including the stalled transfers.
TEST_F(ModelHubDownloadTests, TheFirstFailingFileCancelsTheOthers) {
  const std::string repo = "TessaroInference/kokoro-82m-coreml";
  for (const char* name : {"a", "b", "c"}) {
    hub.addFile(repo, std::string("voices/") + name + ".bin", pattern(100000));
    hub.script(FakeHub::filePath(repo, std::string("voices/") + name + ".bin"), FakeHub::stallAfter(10));
  }
  hub.addFile(repo, "voices/d.bin", pattern(10));
  // d.bin fails only once the three others are stalled mid-body.
  hub.script(FakeHub::filePath(repo, "voices/d.bin"), [this](const FakeHub::Request& request, FakeHub::Response& response) {
    hub.server().waitForStalls(3);
    FakeHub::status(404)(request, response);
  });
  // Runs on another thread, so a hang shows up as a timeout of wait_for instead of blocking the
  // test.
  auto run = std::async(std::launch::async, [&] {
    ModelHub::downloadSubdirectory(Repo::kokoro, "voices", models, DownloadConfig::defaultConfig(), {});
  });
  ASSERT_EQ(run.wait_for(tolvane::test::timeLimit(20s)), std::future_status::ready);
  try {
    run.get();
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::downloadFailed);
  }
}

// Worked number: 2^62 + 2^62 = 2^63, already one past the largest int64_t. The listing must be
// rejected as invalidResponse with no file request, no Downloading report and no voices folder.
TEST_F(ModelHubDownloadTests, SizesNoRepositoryCanHaveStopTheDownloadBeforeAnyTransfer) {
  // Three sizes near 2^63: their 64-bit sum, and the progress made of it, overflow.
  const std::string repo = "TessaroInference/kokoro-82m-coreml";
  for (const char* name : {"a", "b", "c"}) {
    FakeHub::File file;
    file.content = pattern(1000);
    // Only 1000 bytes are served, but the listing claims 2^62 for each file.
    file.listedSize = std::int64_t{1} << 62;
    hub.addFile(repo, std::string("voices/") + name + ".bin", file);
  }
  ProgressRecorder progress;
  try {
    ModelHub::downloadSubdirectory(Repo::kokoro, "voices", models, DownloadConfig::defaultConfig(),
                                   progress.handler());
    FAIL() << "the listing was accepted";
  } catch (const DownloadError& error) {
    EXPECT_EQ(error.kind(), DownloadError::Kind::invalidResponse);
  }
  EXPECT_EQ(fileRequests(repo), 0u);
  EXPECT_FALSE(progress.anyDownloading());
  EXPECT_FALSE(fs::exists(models / "voices"));
}

TEST_F(ModelHubDownloadTests, SmallFilesAndAuthenticatedRequests) {
  hub.addFile(vadRepo, "config.json", "{\"a\":1}");
  hub.script(FakeHub::filePath(vadRepo, "config.json"), FakeHub::status(429, {{"Retry-After", "3"}}));
  EXPECT_EQ(ModelHub::fetchFile(hub.baseUrl() + FakeHub::filePath(vadRepo, "config.json"), "config", 3, 1.0), "{\"a\":1}");
  EXPECT_EQ(recordedWaits(), (std::vector<double>{3.0}));
  // With HF_TOKEN set, fetchWithAuth sends it as a Bearer Authorization header. A 404 comes back
  // as a response, not as an exception.
  environment.set("HF_TOKEN", "secret");
  auto loaded = ModelHub::fetchWithAuth(hub.baseUrl() + "/nothing/here");
  EXPECT_EQ(loaded.response.statusCode, 404);
  EXPECT_EQ(hub.server().requests().back().headers.value("Authorization"), "Bearer secret");
}
