// The model store against a model hub on the loopback server serving the
// generated Whisper model: where files live, the downloads with their
// progress, the answers that must never become a model file, joined
// downloads, the Parakeet file and its loading by the engine, and imports.

#include "app/Engines/FileDownloader.h"
#include "app/Engines/ModelDownloadError.h"
#include "app/Engines/ModelStore.h"
#include "app/Engines/ParakeetEngine.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/folders/Folders.h"
#include "platform/http/HttpClient.h"
#include "platform/log/SystemLog.h"
#include "tests/support/FakeHub.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace tolvane {
namespace model_store_tests {

namespace fs = std::filesystem;
using test::FakeHub;

const std::string whisperRepo(ModelStore::whisperRepository);

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777u;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Reports collected on the virtual main loop, with the thread they ran on.
struct Reports {
  explicit Reports(platform::VirtualMainLoop& mainLoop) : loop(mainLoop) {}
  platform::VirtualMainLoop& loop;
  std::vector<double> fractions;
  bool offMainThread = false;
  ProgressCallback callback() {
    return ProgressCallback(loop, [this](double fraction) {
      if (!loop.isMainThread()) offMainThread = true;
      fractions.push_back(fraction);
    });
  }
};

class ModelStoreTest : public testing::Test {
protected:
  void SetUp() override {
    const fs::path generated = test::testDataFolder() / "models" / "ggml-tiny-hello.bin";
    ASSERT_TRUE(fs::exists(generated)) << generated;
    model = readFile(generated);
    hub.addFile(whisperRepo, "ggml-base.en.bin", model);
  }

  std::shared_ptr<ModelStore> makeStore(std::shared_ptr<ParakeetEngine> parakeet = nullptr) {
    ModelStore::Options options;
    options.folders = folders;
    // The generated model stands in for the base model, at a fraction of its size.
    options.formats.emplace("ggml-base.en.bin", ModelFileFormat::ggml());
    options.formats.emplace(std::string(ModelStore::cleanupModelFile), ModelFileFormat::gguf());
    options.http = http;
    options.hubAddress = hub.baseUrl();
    options.parakeet = std::move(parakeet);
    return std::make_shared<ModelStore>(std::move(options));
  }

  fs::path modelsFolder() const { return root.path() / "share" / "Tolvane Voice" / "models"; }

  std::size_t fileRequests(const std::string& file) { return hub.requestsFor(FakeHub::filePath(whisperRepo, file)).size(); }

  test::TemporaryFolder root;
  std::shared_ptr<platform::RootedFolders> folders = std::make_shared<platform::RootedFolders>(root.path());
  FakeHub hub;
  std::string model;
  platform::VirtualMainLoop loop;
  std::shared_ptr<platform::HttpClient> http = platform::createHttpClient();
};

TEST_F(ModelStoreTest, FilesLiveInThePrivateModelsFolderAndComeFromTheHub) {
  const auto store = makeStore();
  EXPECT_EQ(store->modelsDirectory(), modelsFolder());
  EXPECT_EQ(modeOf(modelsFolder()), 0700u);

  for (const auto model : TranscriptionModel::allCases()) {
    SCOPED_TRACE(std::string(model.rawValue()));
    if (model.isParakeet()) {
      // The 8-bit file's exact length, shown rounded to whole MB.
      EXPECT_EQ(ModelStore::expectedBytes(model), 668757119);
      EXPECT_EQ(ModelStore::approxSizeMB(model), 638);
      EXPECT_FALSE(store->localURL(model));
      EXPECT_FALSE(store->remoteURL(model));
      continue;
    }
    EXPECT_EQ(ModelStore::expectedBytes(model), std::int64_t{ModelStore::approxSizeMB(model)} * 1048576);
    const std::string file(*model.whisperFile());
    EXPECT_EQ(store->localURL(model), modelsFolder() / file);
    EXPECT_EQ(store->remoteURL(model), hub.baseUrl() + "/" + whisperRepo + "/resolve/main/" + file);
  }
  EXPECT_EQ(store->cleanupModelURL(), modelsFolder() / "qwen2.5-1.5b-instruct-q4_k_m.gguf");
  EXPECT_EQ(store->cleanupRemoteURL(),
            hub.baseUrl() + "/Qwen/Qwen2.5-1.5B-Instruct-GGUF/resolve/main/qwen2.5-1.5b-instruct-q4_k_m.gguf");
}

TEST_F(ModelStoreTest, HubAddressIsASettingThatOnlyTakesEncryptedOrLocalAddresses) {
  const auto store = makeStore();
  store->setHubAddress("https://models.example.org/");
  EXPECT_EQ(store->hubAddress(), "https://models.example.org");
  EXPECT_EQ(store->remoteURL(TranscriptionModel::smallEN),
            "https://models.example.org/" + whisperRepo + "/resolve/main/ggml-small.en.bin");

  for (const std::string refused : {"http://models.example.org", "ftp://models.example.org", "models.example.org",
                                    "https://user:secret@models.example.org", ""}) {
    SCOPED_TRACE(refused);
    try {
      store->setHubAddress(refused);
      ADD_FAILURE() << "accepted";
    } catch (const ModelDownloadError& error) {
      EXPECT_EQ(error.kind(), ModelDownloadError::Kind::invalidAddress);
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
    EXPECT_EQ(store->hubAddress(), "https://models.example.org");
  }
  ModelStore::Options defaults;
  defaults.folders = folders;
  EXPECT_EQ(ModelStore(defaults).hubAddress(), ModelStore::defaultHubAddress);
}

TEST_F(ModelStoreTest, DownloadsAWhisperModelWithProgressIntoAPrivateFile) {
  const auto store = makeStore();
  Reports reports{loop};
  EXPECT_FALSE(store->isInstalled(TranscriptionModel::baseEN));

  store->download(TranscriptionModel::baseEN, reports.callback()).get();
  loop.runUntilIdle();

  const fs::path file = modelsFolder() / "ggml-base.en.bin";
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::baseEN));
  EXPECT_EQ(readFile(file), model);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(entriesOf(modelsFolder()), std::vector<std::string>{"ggml-base.en.bin"});

  ASSERT_FALSE(reports.fractions.empty());
  EXPECT_FALSE(reports.offMainThread);
  EXPECT_TRUE(std::is_sorted(reports.fractions.begin(), reports.fractions.end()));
  EXPECT_GT(reports.fractions.front(), 0.0);
  EXPECT_DOUBLE_EQ(reports.fractions.back(), FileDownloader::maximumReportedFraction);

  // Nothing but the plain file request reaches the hub.
  const auto requests = hub.requestsFor(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_TRUE(requests[0].body.empty());
  EXPECT_FALSE(requests[0].headers.contains("Authorization"));
  EXPECT_FALSE(requests[0].headers.contains("Range"));
}

TEST_F(ModelStoreTest, InstalledModelsReportOneOnceAndFetchNothing) {
  const auto store = makeStore();
  writeFile(modelsFolder() / "ggml-base.en.bin", "lmgg");
  writeFile(modelsFolder() / std::string(ModelStore::cleanupModelFile), "GGUF");
  Reports whisper{loop};
  Reports cleanup{loop};

  store->download(TranscriptionModel::baseEN, whisper.callback()).get();
  store->downloadCleanupModel(cleanup.callback()).get();
  loop.runUntilIdle();

  EXPECT_EQ(whisper.fractions, std::vector<double>{1.0});
  EXPECT_EQ(cleanup.fractions, std::vector<double>{1.0});
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_EQ(readFile(modelsFolder() / "ggml-base.en.bin"), "lmgg");
}

TEST_F(ModelStoreTest, DownloadsTheCleanupModelFromItsRepository) {
  hub.addFile(std::string(ModelStore::cleanupRepository), std::string(ModelStore::cleanupModelFile), "GGUF tiny model");
  const auto store = makeStore();
  EXPECT_FALSE(store->isCleanupInstalled());
  store->downloadCleanupModel().get();
  EXPECT_TRUE(store->isCleanupInstalled());
  EXPECT_EQ(readFile(store->cleanupModelURL()), "GGUF tiny model");
}

// Every answer that is not the whole model file fails the download and
// leaves nothing in the models folder: no model file, no temporary file.
TEST_F(ModelStoreTest, AnswersThatAreNotTheModelLeaveNoFileAndReportTheError) {
  const FakeHub::Fault htmlWithoutType = [](const FakeHub::Request&, FakeHub::Response& response) {
    response.headers.set("Content-Type", "application/octet-stream");
    response.body = "\n  <!DOCTYPE html><html><body>Sign in to continue</body></html>";
  };
  const FakeHub::Fault emptyBody = [](const FakeHub::Request&, FakeHub::Response& response) {
    response.body.clear();
    response.generator = nullptr;
    response.generatedSize = 0;
  };
  const FakeHub::Fault unframedCut = [](const FakeHub::Request& request, FakeHub::Response& response) {
    FakeHub::withoutContentLength()(request, response);
    FakeHub::dropAfter(4096)(request, response);
  };
  const FakeHub::Fault plainRedirect = [](const FakeHub::Request&, FakeHub::Response& response) {
    response = FakeHub::Response{};
    response.status = 302;
    response.headers.set("Location", "http://mirror.example.invalid/ggml-base.en.bin");
  };
  struct Case {
    const char* name;
    FakeHub::Fault fault;
    ModelDownloadError::Kind kind;
    int status = 0;
  };
  const std::vector<Case> cases{
      {"missing file", FakeHub::status(404, {}, "Entry not found"), ModelDownloadError::Kind::httpStatus, 404},
      {"server error", FakeHub::status(500), ModelDownloadError::Kind::httpStatus, 500},
      {"error page with status 200", FakeHub::htmlPage(200), ModelDownloadError::Kind::htmlPage},
      {"error page with status 404", FakeHub::htmlPage(404), ModelDownloadError::Kind::httpStatus, 404},
      {"page sent as binary", htmlWithoutType, ModelDownloadError::Kind::htmlPage},
      {"empty body", emptyBody, ModelDownloadError::Kind::emptyFile},
      {"connection dropped", FakeHub::dropAfter(4096), ModelDownloadError::Kind::transferFailed},
      {"unframed body cut short", unframedCut, ModelDownloadError::Kind::transferFailed},
      {"redirect to plain http elsewhere", plainRedirect, ModelDownloadError::Kind::httpStatus, 302},
  };
  const auto store = makeStore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.script(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"), c.fault);
    try {
      store->download(TranscriptionModel::baseEN).get();
      ADD_FAILURE() << "download succeeded";
    } catch (const ModelDownloadError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_EQ(error.statusCode(), c.status);
      EXPECT_NE(std::string(error.what()).find("ggml-base.en.bin"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(store->isInstalled(TranscriptionModel::baseEN));
    EXPECT_TRUE(entriesOf(modelsFolder()).empty());
  }
  // The hub answers properly again: the next download starts afresh.
  store->download(TranscriptionModel::baseEN).get();
  EXPECT_EQ(readFile(modelsFolder() / "ggml-base.en.bin"), model);
}

TEST_F(ModelStoreTest, ErrorMessagesSayWhatHappened) {
  const auto store = makeStore();
  hub.script(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"), FakeHub::status(404));
  try {
    store->download(TranscriptionModel::baseEN).get();
    FAIL();
  } catch (const ModelDownloadError& error) {
    EXPECT_STREQ(error.what(), "Could not download ggml-base.en.bin: the server answered with HTTP status 404.");
  }
}

TEST_F(ModelStoreTest, AStaleFileIsReplacedBySuccessAndKeptOnFailure) {
  FileDownloader downloader(*http);
  const fs::path destination = root.path() / "ggml-small.en.bin";
  writeFile(destination, "stale");
  hub.addFile(whisperRepo, "ggml-small.en.bin", model);
  hub.script(FakeHub::filePath(whisperRepo, "ggml-small.en.bin"), FakeHub::status(503));
  EXPECT_THROW(downloader.download(hub.baseUrl() + FakeHub::filePath(whisperRepo, "ggml-small.en.bin"), destination, 0, {}),
               ModelDownloadError);
  EXPECT_EQ(readFile(destination), "stale");

  FileDownloader second(*http);
  second.download(hub.baseUrl() + FakeHub::filePath(whisperRepo, "ggml-small.en.bin"), destination, 0, {});
  EXPECT_EQ(readFile(destination), model);
}

// The body comes in chunks, whose last one marks its end.
TEST_F(ModelStoreTest, WithoutAnnouncedLengthProgressUsesTheExpectedBytesAndStaysBelowFull) {
  const std::string url = hub.baseUrl() + FakeHub::filePath(whisperRepo, "ggml-base.en.bin");
  struct Case {
    std::int64_t expectedBytes;
    double last;
  };
  const auto size = static_cast<double>(model.size());
  for (const Case c : {Case{ModelStore::expectedBytes(TranscriptionModel::baseEN),
                            size / static_cast<double>(ModelStore::expectedBytes(TranscriptionModel::baseEN))},
                       Case{1000, FileDownloader::maximumReportedFraction}}) {
    SCOPED_TRACE(c.expectedBytes);
    hub.script(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"), FakeHub::chunked());
    std::vector<double> fractions;
    FileDownloader downloader(*http);
    downloader.download(url, root.path() / "model.bin", c.expectedBytes,
                        ProgressCallback([&](double fraction) { fractions.push_back(fraction); }));
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_DOUBLE_EQ(fractions.back(), c.last);
    EXPECT_EQ(readFile(root.path() / "model.bin"), model);
  }

  // Neither a length nor an expectation: no reports, and the file still lands.
  hub.script(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"), FakeHub::chunked());
  int reports = 0;
  FileDownloader downloader(*http);
  downloader.download(url, root.path() / "unknown.bin", 0, ProgressCallback([&](double) { ++reports; }));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(readFile(root.path() / "unknown.bin"), model);
}

TEST_F(ModelStoreTest, ASecondDownloadOfTheSameModelJoinsTheRunningOne) {
  const auto store = makeStore();
  hub.script(FakeHub::filePath(whisperRepo, "ggml-base.en.bin"), FakeHub::stallAfter(1000));
  auto first = store->download(TranscriptionModel::baseEN);
  ASSERT_TRUE(hub.server().waitForStalls(1));
  auto second = store->download(TranscriptionModel::baseEN);
  hub.server().releaseStalls();

  // The stalled body ends short: both callers see the one transfer's failure.
  EXPECT_THROW(first.get(), ModelDownloadError);
  EXPECT_THROW(second.get(), ModelDownloadError);
  EXPECT_EQ(fileRequests("ggml-base.en.bin"), 1u);

  // Once it has ended, a new request starts a new transfer.
  store->download(TranscriptionModel::baseEN).get();
  EXPECT_EQ(fileRequests("ggml-base.en.bin"), 2u);
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::baseEN));
}

// The Parakeet file comes from its own repository under the rules of the
// Whisper files, then the engine loads it; installed means the file starts
// with the ggml magic.
TEST_F(ModelStoreTest, TheParakeetFileIsFetchedLikeAWhisperFileThenLoaded) {
  const std::string parakeetRepo(ModelStore::parakeetRepository);
  const std::string file(ModelStore::parakeetModelFile);
  const std::string generated = readFile(test::testDataFolder() / "models" / "ggml-parakeet-hello.bin");
  hub.addFile(parakeetRepo, file, generated);
  auto engine = ParakeetEngine::create({ParakeetEngine::fileLoader(modelsFolder() / file, 1), {}});
  const auto store = makeStore(engine);
  EXPECT_EQ(file, "ggml-parakeet-tdt-0.6b-v3-q8_0.bin");
  EXPECT_EQ(store->parakeetModelURL(), modelsFolder() / file);
  EXPECT_EQ(store->parakeetRemoteURL(), hub.baseUrl() + "/ggml-org/parakeet-GGUF/resolve/main/" + file);

  for (const std::string& contents : {std::string(), std::string("lmg"), std::string("<!DOCTYPE html>"),
                                      std::string("GGUF\x03\0\0\0")}) {
    writeFile(store->parakeetModelURL(), contents);
    EXPECT_FALSE(store->isInstalled(TranscriptionModel::parakeetV3)) << contents;
  }
  fs::remove(store->parakeetModelURL());

  struct Case {
    const char* name;
    FakeHub::Fault fault;
    ModelDownloadError::Kind kind;
  };
  const std::vector<Case> cases{
      {"missing file", FakeHub::status(404, {}, "Entry not found"), ModelDownloadError::Kind::httpStatus},
      {"error page with status 200", FakeHub::htmlPage(200), ModelDownloadError::Kind::htmlPage},
      {"connection dropped", FakeHub::dropAfter(4096), ModelDownloadError::Kind::transferFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.script(FakeHub::filePath(parakeetRepo, file), c.fault);
    try {
      store->download(TranscriptionModel::parakeetV3).get();
      ADD_FAILURE() << "download succeeded";
    } catch (const ModelDownloadError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.what();
      EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
    }
    EXPECT_FALSE(store->isInstalled(TranscriptionModel::parakeetV3));
    EXPECT_TRUE(entriesOf(modelsFolder()).empty());
    EXPECT_FALSE(engine->isLoaded());
  }

  Reports reports{loop};
  store->download(TranscriptionModel::parakeetV3, reports.callback()).get();
  loop.runUntilIdle();
  EXPECT_EQ(readFile(store->parakeetModelURL()), generated);
  EXPECT_EQ(modeOf(store->parakeetModelURL()), 0600u);
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::parakeetV3));
  EXPECT_TRUE(engine->isLoaded());
  ASSERT_GE(reports.fractions.size(), 2u);
  EXPECT_EQ(reports.fractions.back(), 1.0);
  EXPECT_LE(reports.fractions[reports.fractions.size() - 2], 0.995);
  EXPECT_FALSE(reports.offMainThread);

  // Installed: 1.0 at once, nothing fetched.
  const auto requests = hub.requestCount();
  Reports again{loop};
  store->download(TranscriptionModel::parakeetV3, again.callback()).get();
  loop.runUntilIdle();
  EXPECT_EQ(again.fractions, std::vector<double>{1.0});
  EXPECT_EQ(hub.requestCount(), requests);
}

TEST_F(ModelStoreTest, AParakeetFileCopiedInByHandIsImported) {
  const auto store = makeStore();
  test::TemporaryFolder source;
  const std::string file(ModelStore::parakeetModelFile);
  fs::copy_file(test::testDataFolder() / "models" / "ggml-parakeet-hello.bin", source / file);
  store->importIfMissing(source.path());
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::parakeetV3));
  EXPECT_EQ(modeOf(store->parakeetModelURL()), 0600u);
}

// The download is the 8-bit file; a 16-bit or 4-bit file in the folder (an
// earlier version's download, or one copied in by hand) is used while the
// 8-bit one is absent, and the 8-bit one wins once present. A file under a
// variant's name that is no ggml model does not count.
TEST_F(ModelStoreTest, AParakeetFileOfAnotherVariantIsUsedUntilTheDownloadIsThere) {
  const auto store = makeStore();
  const std::string generated = readFile(test::testDataFolder() / "models" / "ggml-parakeet-hello.bin");
  const fs::path download = modelsFolder() / "ggml-parakeet-tdt-0.6b-v3-q8_0.bin";
  EXPECT_EQ(store->parakeetModelURL(), download);

  for (const char* variant : {"ggml-parakeet-tdt-0.6b-v3-f16.bin", "ggml-parakeet-tdt-0.6b-v3-q4_0.bin"}) {
    SCOPED_TRACE(variant);
    writeFile(modelsFolder() / variant, "<!DOCTYPE html>");
    EXPECT_FALSE(store->isInstalled(TranscriptionModel::parakeetV3));
    EXPECT_EQ(store->parakeetModelURL(), download);

    writeFile(modelsFolder() / variant, generated);
    EXPECT_TRUE(store->isInstalled(TranscriptionModel::parakeetV3));
    EXPECT_EQ(store->parakeetModelURL(), modelsFolder() / variant);

    writeFile(download, generated);
    EXPECT_EQ(store->parakeetModelURL(), download);
    fs::remove(download);
    fs::remove(modelsFolder() / variant);
  }
  EXPECT_FALSE(store->isInstalled(TranscriptionModel::parakeetV3));
}

TEST_F(ModelStoreTest, ImportCopiesMissingWhisperFilesOnly) {
  const auto store = makeStore();
  test::TemporaryFolder source;
  writeFile(source / "ggml-small.en.bin", "small");
  writeFile(source / "ggml-base.en.bin", "imported base");
  writeFile(source / "notes.txt", "notes");
  writeFile(source / "ggml-medium.en.bin.partial", "part");
  writeFile(modelsFolder() / "ggml-base.en.bin", "existing base");

  store->importIfMissing(source.path());

  EXPECT_EQ(readFile(modelsFolder() / "ggml-small.en.bin"), "small");
  EXPECT_EQ(modeOf(modelsFolder() / "ggml-small.en.bin"), 0600u);
  EXPECT_EQ(readFile(modelsFolder() / "ggml-base.en.bin"), "existing base");
  EXPECT_EQ(entriesOf(modelsFolder()), (std::vector<std::string>{"ggml-base.en.bin", "ggml-small.en.bin"}));

  // A folder that cannot be listed is no failure.
  store->importIfMissing(root.path() / "no such folder");
}

// Temporary files of downloads cut short by a crash go when the next process
// starts its store; nothing else in the models folder, nothing outside it and
// nothing written since this process started.
TEST_F(ModelStoreTest, StartingTheStoreRemovesOnlyDownloadLeftoversOfEarlierProcesses) {
  const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {".ggml-base.en.bin.download-a1B2c3", true},
      {".qwen2.5-1.5b-instruct-q4_k_m.gguf.download-ZZZZZZ", true},
      {"ggml-base.en.bin", false},
      {"ggml-base.en.bin.download-a1B2c3", false},   // no leading dot
      {".ggml-base.en.bin.download-a1B2", false},    // four characters
      {".ggml-base.en.bin.download-a1_2c3", false},  // not a letter or digit
      {".ggml-base.en.bin.download-a1B2c3.bak", false},
      {"..download-a1B2c3", false},  // no file name
      {".ggml-base.en.bin.import", false},
  };
  for (const Case& entry : cases) {
    writeFile(modelsFolder() / entry.name, "partial");
    fs::last_write_time(modelsFolder() / entry.name, before);
  }
  writeFile(modelsFolder() / ".ggml-small.en.bin.download-Fresh1", "still being written");
  fs::create_directory(modelsFolder() / ".folder.download-abcdef");
  fs::last_write_time(modelsFolder() / ".folder.download-abcdef", before);
  writeFile(root.path() / "elsewhere.bin", "target");
  fs::create_symlink(root.path() / "elsewhere.bin", modelsFolder() / ".link.download-abcdef");
  const fs::path outside = modelsFolder().parent_path() / ".ggml-base.en.bin.download-a1B2c3";
  writeFile(outside, "partial");
  fs::last_write_time(outside, before);

  makeStore();

  for (const Case& entry : cases) {
    EXPECT_EQ(fs::exists(modelsFolder() / entry.name), !entry.removed) << entry.name;
  }
  EXPECT_TRUE(fs::exists(modelsFolder() / ".ggml-small.en.bin.download-Fresh1"));
  EXPECT_TRUE(fs::is_directory(modelsFolder() / ".folder.download-abcdef"));
  EXPECT_TRUE(fs::is_symlink(modelsFolder() / ".link.download-abcdef"));
  EXPECT_EQ(readFile(root.path() / "elsewhere.bin"), "target");
  EXPECT_TRUE(fs::exists(outside));
}

// A store made before its models folder exists creates nothing.
TEST_F(ModelStoreTest, StartingWithoutAModelsFolderLeavesItUnmade) {
  makeStore();
  EXPECT_FALSE(fs::exists(modelsFolder()));
}

const std::string vadRepo(ModelStore::voiceActivityRepository);
const std::string vadFile(ModelStore::voiceActivityModelFile);

std::string generatedVoiceActivityModel() {
  return readFile(test::testDataFolder() / "models" / "ggml-silero-v5.1.2.bin");
}

// The first Whisper model brings the voice-activity model along; once it is
// there, nothing fetches it again.
TEST_F(ModelStoreTest, TheVoiceActivityModelComesWithTheFirstWhisperModel) {
  const std::string vad = generatedVoiceActivityModel();
  hub.addFile(vadRepo, vadFile, vad);
  const auto store = makeStore();
  EXPECT_EQ(store->voiceActivityRemoteURL(), hub.baseUrl() + "/ggml-org/whisper-vad/resolve/main/" + vadFile);
  EXPECT_EQ(store->voiceActivityModelURL(), modelsFolder() / vadFile);
  EXPECT_FALSE(store->isVoiceActivityInstalled());

  store->download(TranscriptionModel::baseEN).get();
  EXPECT_TRUE(store->isVoiceActivityInstalled());
  EXPECT_EQ(readFile(modelsFolder() / vadFile), vad);
  EXPECT_EQ(modeOf(modelsFolder() / vadFile), 0600u);
  EXPECT_EQ(entriesOf(modelsFolder()), (std::vector<std::string>{"ggml-base.en.bin", vadFile}));

  Reports reports{loop};
  store->downloadVoiceActivityModel(reports.callback()).get();
  loop.runUntilIdle();
  EXPECT_EQ(reports.fractions, std::vector<double>{1.0});
  EXPECT_EQ(hub.requestsFor(FakeHub::filePath(vadRepo, vadFile)).size(), 1u);
}

// Whatever answer the voice-activity file gets, the Whisper model it came
// with is installed; only a whole file of its format is kept.
TEST_F(ModelStoreTest, AFailedVoiceActivityFetchNeverFailsTheWhisperModel) {
  hub.addFile(vadRepo, vadFile, generatedVoiceActivityModel());
  struct Case {
    const char* name;
    std::optional<FakeHub::Fault> fault;
    std::optional<ModelDownloadError::Kind> kind;
  };
  const std::vector<Case> cases{
      {"whole file", std::nullopt, std::nullopt},
      {"cut short", FakeHub::dropAfter(4096), ModelDownloadError::Kind::transferFailed},
      {"web page", FakeHub::htmlPage(200), ModelDownloadError::Kind::htmlPage},
  };
  const auto store = makeStore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(modelsFolder());
    if (c.fault) hub.script(FakeHub::filePath(vadRepo, vadFile), *c.fault);
    store->download(TranscriptionModel::baseEN).get();
    EXPECT_TRUE(store->isInstalled(TranscriptionModel::baseEN));
    EXPECT_EQ(store->isVoiceActivityInstalled(), !c.kind);
    EXPECT_EQ(entriesOf(modelsFolder()).size(), c.kind ? 1u : 2u);

    // Asked for on its own, the same answer fails with its reason.
    if (!c.kind) continue;
    hub.script(FakeHub::filePath(vadRepo, vadFile), *c.fault);
    try {
      store->downloadVoiceActivityModel().get();
      ADD_FAILURE() << "download succeeded";
    } catch (const ModelDownloadError& error) {
      EXPECT_EQ(error.kind(), *c.kind) << error.what();
    }
    EXPECT_FALSE(store->isVoiceActivityInstalled());
  }
}

// A whole answer that cannot be the model, an answer that stops coming, and
// a download its caller cancels each end with their own clear error and
// leave nothing in the models folder.
TEST_F(ModelStoreTest, ShortForeignStalledAndCancelledDownloadsLeaveNoFile) {
  std::string stalling = "lmgg" + std::string(256 * 1024, '\0');
  ModelStore::Options options;
  options.folders = folders;
  options.http = http;
  options.hubAddress = hub.baseUrl();
  options.idleTimeout = std::chrono::seconds(1);
  const auto store = std::make_shared<ModelStore>(std::move(options));

  platform::CancellationSource cancel;
  struct Case {
    const char* name;
    std::string body;
    std::optional<FakeHub::Fault> fault;
    bool cancels;
    ModelDownloadError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases{
      {"100 bytes announced as 100", "lmgg" + std::string(96, 'x'), std::nullopt, false,
       ModelDownloadError::Kind::notAModel,
       "Could not download ggml-small.en.bin: the file holds only 100 bytes; this model has about 488636416."},
      {"another kind of file", "GGUF" + std::string(96, 'x'), std::nullopt, false, ModelDownloadError::Kind::notAModel,
       "Could not download ggml-small.en.bin: the file is not a ggml model file."},
      {"stalls after 64 KiB", stalling, FakeHub::stallAfter(65536), false, ModelDownloadError::Kind::stalled,
       "Could not download ggml-small.en.bin: the server sent nothing for 1 second."},
      {"cancelled", stalling, FakeHub::stallAfter(65536), true, ModelDownloadError::Kind::cancelled,
       "The download of ggml-small.en.bin was cancelled."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.addFile(whisperRepo, "ggml-small.en.bin", c.body);
    if (c.fault) hub.script(FakeHub::filePath(whisperRepo, "ggml-small.en.bin"), *c.fault);
    // Cancelled at its first bytes, from the transfer's own thread.
    const ProgressCallback progress([&](double) {
      if (c.cancels) cancel.cancel();
    });
    try {
      store->download(TranscriptionModel::smallEN, progress, cancel.token()).get();
      ADD_FAILURE() << "download succeeded";
    } catch (const ModelDownloadError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_FALSE(store->isInstalled(TranscriptionModel::smallEN));
    EXPECT_TRUE(entriesOf(modelsFolder()).empty());
  }
}

// A file in the models folder that fails its check is not installed: it is
// moved aside (kept, and logged) and the next download fetches the model.
TEST_F(ModelStoreTest, ABadFileInTheFolderIsMovedAsideAndFetchedAgain) {
  auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  const auto store = makeStore();
  const std::string page = "<!DOCTYPE html><html>Sign in</html>";
  writeFile(modelsFolder() / "ggml-base.en.bin", page);
  writeFile(modelsFolder() / "ggml-small.en.bin", "lmgg, but far too short");
  writeFile(modelsFolder() / std::string(ModelStore::cleanupModelFile), "not gguf");

  EXPECT_FALSE(store->isInstalled(TranscriptionModel::baseEN));
  EXPECT_FALSE(store->isInstalled(TranscriptionModel::smallEN));
  EXPECT_FALSE(store->isCleanupInstalled());
  const auto entries = entriesOf(modelsFolder());
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) EXPECT_NE(entry.find(".unusable-"), std::string::npos) << entry;
  EXPECT_EQ(entries[0].rfind("ggml-base.en.bin.unusable-", 0), 0u);
  EXPECT_EQ(readFile(modelsFolder() / entries[0]), page) << "kept as it was";
  EXPECT_TRUE(log->contains("ggml-base.en.bin in the models folder is unusable"));

  store->download(TranscriptionModel::baseEN).get();
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::baseEN));
  EXPECT_EQ(readFile(modelsFolder() / "ggml-base.en.bin"), model);
  EXPECT_TRUE(fs::exists(modelsFolder() / entries[0]));
  platform::setSystemLog(nullptr);
}

}  // namespace model_store_tests
}  // namespace tolvane
