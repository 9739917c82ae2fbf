// Loading with recovery: the cache is kept for failures a download cannot fix
// and repaired for the others; loads of one repository share one download.

#include "HubTestFixture.h"

#include "TessaroAudio/Shared/Download/DownloadError.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "TessaroAudio/Shared/Download/RepositoryLock.h"
#include "platform/ml/MLError.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/support/TimeLimit.h"

#include <future>

using namespace tessaro;
using tolvane::test::FakeHub;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace ml = platform::ml;

namespace {

using tessaro::test::vadModel;
using tessaro::test::vadRepo;
// Path of the 1000-byte weight file relative to the repository folder. It is used both to truncate
// the cache and to script the hub's answers for that file.
const std::string weightPath = vadModel + "/weights/weight.bin";

class ModelHubLoadingTests : public test::HubTest {
protected:
  // Builds a tiny scripted model whose one float input x is echoed as y, and writes it with a
  // 1000-byte weight into the source folder. It then publishes every file there to the fake hub
  // under its relative path, so the hub and a local copy match byte for byte.
  void SetUp() override {
    HubTest::SetUp();
    ml::ScriptedModel script;
    script.description.inputs.push_back(ml::ModelDescription::arrayFeature("x", ml::DataType::float32, {1}));
    script.description.outputs.push_back(ml::ModelDescription::arrayFeature("y", ml::DataType::float32, {1}));
    script.predict = [](const ml::ScriptedCall& call) {
      ml::DictionaryFeatureProvider outputs;
      outputs.set("y", ml::FeatureValue(call.input("x")));
      return outputs;
    };
    // The model folder written next names this script, so loading it runs the echo above.
    ml::ScriptedModels::registerScript("hub-tiny-vad", script);
    ml::writeScriptedModel(source / vadModel, "hub-tiny-vad", script.description,
                           {{"weights/weight.bin", pattern(1000), {}}});
    // generic_string gives forward slashes, matching the paths the hub serves.
    for (const auto& entry : fs::recursive_directory_iterator(source))
      if (entry.is_regular_file())
        hub.addFile(vadRepo, fs::relative(entry.path(), source).generic_string(), read(entry.path()));
  }

  // Puts an intact copy of the model folder in the cache without the network, as a previous
  // successful download would have.
  void cacheCompleteCopy() {
    fs::create_directories(repoFolder);
    fs::copy(source / vadModel, repoFolder / vadModel, fs::copy_options::recursive);
  }

  // Counts content fetches for any repository; listing requests are excluded.
  std::size_t fileRequests() {
    std::size_t count = 0;
    for (const auto& request : hub.server().requests())
      if (request.path.find("/resolve/main/") != std::string::npos) ++count;
    return count;
  }

  // Recovers the vad repository with vadModel required. The load callback's return value comes
  // back unchanged, so tests can count calls and choose what each call throws.
  template <typename Load>
  int loadWithRecovery(Load load, const platform::CancellationToken& token = {}) {
    return ModelHub::loadWithRecovery<int>(Repo::vad, models, {vadModel}, std::nullopt, DownloadConfig::defaultConfig(),
                                           {}, std::function<int()>(load), token);
  }

  // The reference model lives in its own temporary folder, outside the cache that tests purge and
  // inspect.
  tolvane::test::TemporaryFolder sourceFolder;
  fs::path source = sourceFolder.path();
  fs::path models = folder / "Models";
  fs::path repoFolder = models / "silero-vad";
};

}  // namespace

// Offline with an empty cache: the load callback is never called, no request is made, and the
// missing models are logged as an error.
TEST_F(ModelHubLoadingTests, OfflineWithAnEmptyCacheFailsBeforeLoading) {
  ModelHub::setOfflineMode(true);
  int loads = 0;
  try {
    loadWithRecovery([&] { return ++loads; });
    FAIL();
  } catch (const DownloadError& error) {
    EXPECT_STREQ(error.what(), ("TessaroAudio offline mode: required models missing for silero-vad: " + vadModel).c_str());
  }
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(hub.requestCount(), 0u);
  EXPECT_TRUE(logged(platform::LogLevel::error, "Offline mode: required models missing or incomplete at " +
                                                    repoFolder.string() + ": [\"" + vadModel + "\"]"));
}

// Offline with a complete cache, loading needs no request. Progress jumps to 0.5 with
// downloading(0, 0) because nothing is fetched, then compiles the model, and ends at 1.0 with an
// empty compiling name.
TEST_F(ModelHubLoadingTests, OfflineWithACompleteCacheLoadsWithoutTheNetwork) {
  cacheCompleteCopy();
  ModelHub::setOfflineMode(true);
  std::vector<DownloadProgress> reports;
  auto loaded = ModelHub::loadModels(Repo::vad, {vadModel}, models, ml::ComputeUnits::cpuOnly, std::nullopt,
                                     DownloadConfig::defaultConfig(),
                                     [&](const DownloadProgress& progress) { reports.push_back(progress); });
  ASSERT_TRUE(loaded.at(vadModel));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Compiled model " + vadModel + " in "));
  EXPECT_EQ(loaded.at(vadModel)->configuration().computeUnits, ml::ComputeUnits::cpuOnly);
  EXPECT_TRUE(loaded.at(vadModel)->configuration().allowLowPrecisionAccumulationOnGPU);
  EXPECT_EQ(hub.requestCount(), 0u);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0], (DownloadProgress{0.5, DownloadPhase::downloading(0, 0)}));
  EXPECT_EQ(reports[1], (DownloadProgress{0.5, DownloadPhase::compiling(vadModel)}));
  EXPECT_EQ(reports[2], (DownloadProgress{1.0, DownloadPhase::compiling("")}));
  // The recovery path also loads offline from the complete cache.
  EXPECT_EQ(loadWithRecovery([] { return 7; }), 7);
}

// With an empty cache, the download and the compile share one bar. It starts at 0 with listing,
// never shrinks, and ends at 1.0.
TEST_F(ModelHubLoadingTests, AnEmptyCacheIsDownloadedAndLoadedWithProgressThatOnlyGrows) {
  std::vector<DownloadProgress> reports;
  auto loaded = ModelHub::loadModels(Repo::vad, {vadModel}, models, ml::ComputeUnits::all, std::nullopt,
                                     DownloadConfig::defaultConfig(),
                                     [&](const DownloadProgress& progress) { reports.push_back(progress); });
  ASSERT_TRUE(loaded.at(vadModel));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), (DownloadProgress{0, DownloadPhase::listing()}));
  std::vector<double> fractions;
  for (const auto& report : reports) fractions.push_back(report.fractionCompleted);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(reports.back(), (DownloadProgress{1.0, DownloadPhase::compiling("")}));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Models not found in cache at " + repoFolder.string()));
}

// A weight cut from 1000 to 100 bytes makes the first load fail. The cache is then deleted and
// fetched again, after which the load succeeds with the full weight.
TEST_F(ModelHubLoadingTests, ACorruptCachedModelIsPurgedFetchedAgainAndLoaded) {
  cacheCompleteCopy();
  fs::resize_file(repoFolder / weightPath, 100);
  std::vector<double> fractions;
  auto loaded = ModelHub::loadModels(Repo::vad, {vadModel}, models, ml::ComputeUnits::all, std::nullopt,
                                     DownloadConfig::defaultConfig(),
                                     [&](const DownloadProgress& progress) { fractions.push_back(progress.fractionCompleted); });
  ASSERT_TRUE(loaded.at(vadModel));
  EXPECT_EQ(read(repoFolder / weightPath), pattern(1000));
  EXPECT_TRUE(logged(platform::LogLevel::warning, "First load failed: "));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Deleting cache and re-downloading\u2026"));
  EXPECT_TRUE(logged(platform::LogLevel::info, "Successfully deleted corrupted cache at " + repoFolder.string()));
  EXPECT_GT(fileRequests(), 0u);
  // One bar for both attempts: it restarts with the repair, then only grows.
  auto restart = std::find(fractions.begin() + 1, fractions.end(), 0.0);
  ASSERT_NE(restart, fractions.end());
  EXPECT_TRUE(std::is_sorted(restart, fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);
}

// Each of these failures runs the load once, logs its line at its level, and leaves the 1000-byte
// weight in place: a timeout, a cancellation, and two model errors a new download cannot fix.
TEST_F(ModelHubLoadingTests, FailuresThatKeepTheCache) {
  cacheCompleteCopy();
  struct Case {
    std::exception_ptr error;
    platform::LogLevel level;
    std::string line;
  };
  const Case cases[] = {
      {std::make_exception_ptr(platform::HttpError(platform::HttpError::Kind::timedOut, "timed out")),
       platform::LogLevel::warning, "Load failed with transient network error; preserving model cache for resume. timed out"},
      {std::make_exception_ptr(platform::CancellationError()), platform::LogLevel::info,
       "Load cancelled; preserving model cache. The operation was cancelled."},
      {std::make_exception_ptr(ml::MLError(ml::MLError::Code::loadFailed, "cannot run here")), platform::LogLevel::warning,
       "Load failed with an error that downloading again cannot fix; preserving model cache. cannot run here"},
      {std::make_exception_ptr(ml::MLError(ml::MLError::Code::unsupportedBackend, "no such backend")),
       platform::LogLevel::warning, "downloading again cannot fix; preserving model cache. no such backend"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int loads = 0;
    EXPECT_ANY_THROW(loadWithRecovery([&]() -> int {
      ++loads;
      std::rethrow_exception(c.error);
    }));
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(logged(c.level, c.line));
    EXPECT_EQ(read(repoFolder / weightPath), pattern(1000));
  }
  ModelHub::setOfflineMode(true);
  // Offline, a failure that online would trigger a repair is rethrown as is, with no request.
  EXPECT_THROW(loadWithRecovery([]() -> int { throw std::runtime_error("bad format"); }), std::runtime_error);
  EXPECT_TRUE(logged(platform::LogLevel::warning, "Offline mode: load failed and re-download blocked. bad format"));
  EXPECT_EQ(hub.requestCount(), 0u);
}

// First call: the first load fails and the repair reloads, so the result is the second call's
// count, 2. Second call: still failing after one repair, the cache is checked against the
// published sizes. Third call: the sizes match, so the log says so.
TEST_F(ModelHubLoadingTests, APermanentFailureRepairsOnceThenDiagnosesSizes) {
  cacheCompleteCopy();
  int loads = 0;
  EXPECT_EQ(loadWithRecovery([&] {
              if (++loads == 1) throw std::runtime_error("bad format");
              return loads;
            }),
            2);
  log->clear();
  loads = 0;
  try {
    loadWithRecovery([&]() -> int {
      // The truncation happens inside the load after the repair's download, so the diagnosis sees
      // 100 of 1000 bytes.
      if (++loads == 2) fs::resize_file(repoFolder / weightPath, 100);
      throw std::runtime_error("still bad");
    });
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "still bad");
  }
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(logged(platform::LogLevel::error, "Load still failing and 1 silero-vad file(s) are smaller than their "
                                                "published HuggingFace size \u2014 the cache is truncated; clear it "
                                                "(ModelHub.clearCache) and re-download: " + weightPath + " (100/1000 bytes)"));

  log->clear();
  EXPECT_THROW(loadWithRecovery([]() -> int { throw std::runtime_error("cannot run"); }), std::runtime_error);
  EXPECT_TRUE(logged(platform::LogLevel::error, "Load still failing but all 2 required silero-vad files match their "
                                                "published HuggingFace sizes"));
  ModelHub::setOfflineMode(true);
  log->clear();
  // Offline, the diagnosis cannot list the hub and logs nothing.
  ModelHub::logLoadFailureSizeDiagnosis(Repo::vad, models, {vadModel});
  EXPECT_TRUE(log->entries().empty());
}

// The first load stalls mid-weight while holding the repository lock. The second waits on the
// lock, then finds the cache complete: one listing in total, and a second weight request that
// resumes from byte 10.
TEST_F(ModelHubLoadingTests, ConcurrentLoadsOfOneRepositoryShareOneDownload) {
  hub.script(FakeHub::filePath(vadRepo, weightPath), FakeHub::stallAfter(10));
  auto first = std::async(std::launch::async, [&] { return loadWithRecovery([] { return 1; }); });
  ASSERT_TRUE(hub.server().waitForStalls(1));
  auto second = std::async(std::launch::async, [&] { return loadWithRecovery([] { return 2; }); });
  while (RepositoryLock::waiting(repoFolder) == 0) std::this_thread::yield();
  // Releasing the stall drops the connection, which forces the resume checked below.
  hub.server().releaseStalls();  // the first download loses its connection and resumes
  EXPECT_EQ(first.get(), 1);
  EXPECT_EQ(second.get(), 2);
  EXPECT_EQ(hub.requestsFor(FakeHub::treePath(vadRepo)).size(), 1u);
  EXPECT_EQ(hub.requestsFor(FakeHub::filePath(vadRepo, weightPath)).size(), 2u);
  EXPECT_EQ(hub.requestsFor(FakeHub::filePath(vadRepo, weightPath)).at(1).headers.value("Range"), "bytes=10-");
}

// The waiting load is cancelled without disturbing the stalled one. Cancelling the stalled load
// then ends its transfer with an HttpError, keeping the partial file, and a later load still
// completes.
TEST_F(ModelHubLoadingTests, CancelledWhileWaitingForAnotherLoad) {
  hub.script(FakeHub::filePath(vadRepo, weightPath), FakeHub::stallAfter(10));
  platform::CancellationSource cancelFirst;
  auto first = std::async(std::launch::async, [&] { return loadWithRecovery([] { return 1; }, cancelFirst.token()); });
  ASSERT_TRUE(hub.server().waitForStalls(1));
  // The hub has sent its 10 bytes; a cancel before the loader wrote them
  // would leave no partial file to keep.
  const fs::path partial = repoFolder / (weightPath + ".partial");
  const auto deadline = std::chrono::steady_clock::now() + tolvane::test::timeLimit(10s);
  std::error_code ignored;
  // file_size fails while the partial file does not exist yet, so the loop also continues while
  // the error code is set.
  while (fs::file_size(partial, ignored) < 10 || ignored) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bytes before the stall never reached " << partial;
    std::this_thread::yield();
  }
  platform::CancellationSource cancelSecond;
  auto second = std::async(std::launch::async, [&] { return loadWithRecovery([] { return 2; }, cancelSecond.token()); });
  while (RepositoryLock::waiting(repoFolder) == 0) std::this_thread::yield();
  cancelSecond.cancel();
  EXPECT_THROW(second.get(), platform::CancellationError);
  cancelFirst.cancel();
  EXPECT_THROW(first.get(), platform::HttpError);
  // The cancelled download keeps its partial file for the next run.
  EXPECT_TRUE(fs::exists(partial));
  EXPECT_EQ(loadWithRecovery([] { return 3; }), 3);
}

// Clearing a cache folder that does not exist must not throw; clearing an existing one removes it.
TEST_F(ModelHubLoadingTests, ClearingCachesNeverFails) {
  ModelHub::clearCache(Repo::vad, models);
  cacheCompleteCopy();
  ModelHub::clearCache(Repo::vad, models);
  EXPECT_FALSE(fs::exists(repoFolder));
}
