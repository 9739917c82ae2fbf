// The manager's model set on the scripted diarizer's folders and the loopback
// hub: loading once, forced reloads, the one recovery attempt and when it is
// withheld, and warm-ups that fail without failing the load.

#include "tests/TessaroAudio/Shared/Download/HubTestFixture.h"

#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizationError.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "TessaroAudio/Shared/Download/ModelHub.h"
#include "tests/TessaroAudio/Diarizer/ScriptedDiarizerModels.h"
#include "platform/ml/MLError.h"
#include "tests/support/ErrorText.h"

#include <gmock/gmock.h>

using namespace tessaro;
namespace fs = std::filesystem;
namespace ml = platform::ml;
using platform::LogLevel;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using tolvane::test::errorText;

namespace offline_diarizer_manager_tests {

// Repository that `publish` serves and the manager downloads from; the downloaded set lands in
// `repoFolder()`, below `models`.
const std::string diarizerRepo = "TessaroInference/speaker-diarization-coreml";
// Gives `data_base64` a number where text is expected, so reading psi from this file fails with
// the decode error in `brokenPsiText`.
const std::string brokenPsi = R"({"tensors": {"psi": {"data_base64": 12}}})";
const std::string brokenPsiText = "Processing failed: Failed to decode PLDA psi parameters";

class OfflineDiarizerManagerTests : public test::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    kit.writeModelFolder(source.path());
  }

  // The real loader, counted, with the compilation time a test wants to see.
  OfflineDiarizerManager::ModelLoader countingLoader(std::optional<double> compilation = std::nullopt) {
    // Each call appends its directory to `loadedFrom`, so tests can count loads and see where they
    // were read from. A given `compilation` replaces the measured time, so log text stays fixed;
    // for example, 12.3 prints as "12.30s".
    return [this, compilation](const fs::path& directory, const std::optional<ml::ModelConfiguration>& configuration) {
      loadedFrom.push_back(directory);
      OfflineDiarizerModels set = OfflineDiarizerModels::load(directory, configuration);
      if (compilation) set.compilationDuration = *compilation;
      return set;
    };
  }

  // A complete local copy of the set whose PLDA parameters cannot be read.
  void cacheWithBrokenParameters() {
    // Writes the complete set first and then overwrites only the PLDA file, so the cache looks
    // whole but its first load fails.
    kit.writeModelFolder(repoFolder());
    write(repoFolder() / "plda-parameters.json", brokenPsi);
  }

  fs::path repoFolder() const { return models / "speaker-diarization"; }

  // Keeps only the manager's own log category, in order of logging, so exact sequences can be
  // matched.
  std::vector<std::string> managerLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : log->entries()) {
      if (entry.category == "OfflineDiarizer") lines.push_back(entry.message);
    }
    return lines;
  }

  std::shared_ptr<const test::LabelledRecording> recording =
      std::make_shared<test::LabelledRecording>(test::makeLabelledRecording(1.0, {}));
  test::ScriptedDiarizer kit{recording};
  tolvane::test::TemporaryFolder source;
  fs::path models = folder / "Models";
  std::vector<fs::path> loadedFrom;
};

TEST_F(OfflineDiarizerManagerTests, LoadsOnceAndWithoutForceNeverAgain) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig, countingLoader());
  EXPECT_FALSE(manager.hasModels());

  // The loader is expected to receive `models` itself, so the manager must resolve the trailing
  // ".." before loading; comparing paths does not normalise them.
  manager.prepareModels(models / "elsewhere" / "..");
  ASSERT_TRUE(manager.hasModels());
  EXPECT_THAT(loadedFrom, ElementsAre(models));
  EXPECT_TRUE(fs::exists(repoFolder() / "Segmentation.mlmodelc"));
  EXPECT_THAT(managerLines(), ElementsAre("Offline diarizer models initialized", StartsWith("Segmentation model prewarmed in "),
                                          StartsWith("Embedding stack prewarmed in "),
                                          "Offline diarizer models loaded from " + models.string()));
  // Each warm-up ran one prediction of the models it warms.
  EXPECT_EQ(kit.segmentation->predictionCount(), 1);
  // The segmentation warm-up runs exactly once, but the filter-bank and embedding models only need
  // at least one prediction each.
  EXPECT_GE(kit.fbank->predictionCount(), 1);
  EXPECT_GE(kit.embedding->predictionCount(), 1);

  // A different folder still does not reload; only the already-loaded state decides, not the path.
  manager.prepareModels(folder / "somewhere else");
  EXPECT_EQ(loadedFrom.size(), 1u);
  EXPECT_EQ(managerLines().back(), "Offline diarizer models already prepared; skipping load");
}

TEST_F(OfflineDiarizerManagerTests, ForcedReloadDeletesTheRepositoryFolderFirst) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig, countingLoader());
  // Nothing cached yet: nothing to delete and nothing to warn about.
  manager.prepareModels(models, std::nullopt, true);
  // With no repository folder yet, the forced purge has nothing to remove, so it must not log a
  // failed purge.
  EXPECT_FALSE(logged(LogLevel::warning, "Failed to purge"));

  // A stray file in the repository folder shows the forced reload deletes the whole folder before
  // downloading, instead of downloading over it.
  write(repoFolder() / "stale.bin", "left over");
  const std::size_t requests = hub.requestCount();
  manager.prepareModels(models, std::nullopt, true);
  EXPECT_EQ(loadedFrom.size(), 2u);
  EXPECT_FALSE(fs::exists(repoFolder() / "stale.bin"));
  EXPECT_TRUE(fs::exists(repoFolder() / "plda-parameters.json"));
  EXPECT_GT(hub.requestCount(), requests);  // fetched again
  EXPECT_EQ(kit.segmentation->predictionCount(), 2);  // warmed again
}

// The cache is complete, so the first load reads it without downloading and fails on psi. The
// recovery then downloads from the hub again and loads successfully, which is why the loader sees
// `models` twice.
TEST_F(OfflineDiarizerManagerTests, FirstLoadFailingIsRepairedByOneFreshDownload) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  cacheWithBrokenParameters();
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig, countingLoader(12.3));

  manager.prepareModels(models);
  ASSERT_TRUE(manager.hasModels());
  EXPECT_THAT(loadedFrom, ElementsAre(models, models));
  EXPECT_THAT(managerLines(),
              ElementsAre("Initial offline diarizer model load failed: " + brokenPsiText,
                          "Attempting fallback download and compilation", "Offline diarizer models initialized",
                          StartsWith("Segmentation model prewarmed in "), StartsWith("Embedding stack prewarmed in "),
                          "Fallback download + compile completed in 12.30s at " + models.string()));
  // After recovery the cached PLDA file is the hub's copy, not the broken one.
  EXPECT_NE(read(repoFolder() / "plda-parameters.json"), brokenPsi);
}

TEST_F(OfflineDiarizerManagerTests, BothLoadsFailingPassTheSecondErrorOnAndKeepTheInstalledSet) {
  // The hub's copy has no psi, so the recovery load fails as well; a missing psi gives the same
  // decode text, so the second error reads the same as the first.
  write(source / "plda-parameters.json", R"({"tensors": {}})");
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  cacheWithBrokenParameters();

  OfflineDiarizerManager fresh(OfflineDiarizerConfig::defaultConfig, countingLoader());
  EXPECT_EQ(errorText([&] { fresh.prepareModels(models); }), brokenPsiText);
  EXPECT_FALSE(fresh.hasModels());
  EXPECT_EQ(loadedFrom.size(), 2u);
  EXPECT_EQ(managerLines().back(), "Fallback offline diarizer model load failed: " + brokenPsiText);

  // A manager that already holds a set keeps it when a forced reload fails, while the error still
  // reaches the caller.
  OfflineDiarizerManager loaded(OfflineDiarizerConfig::defaultConfig, countingLoader());
  loaded.initialize(kit.models());
  EXPECT_THROW(loaded.prepareModels(models, std::nullopt, true), OfflineDiarizationError);
  EXPECT_TRUE(loaded.hasModels());
}

TEST_F(OfflineDiarizerManagerTests, FailuresADownloadCannotRepairKeepTheCache) {
  test::ScriptedDiarizer::publish(hub, diarizerRepo, source.path());
  cacheWithBrokenParameters();
  // Three failures that a fresh download cannot repair. Each must throw after exactly one loader
  // call, without touching the cached file and without trying recovery.
  const struct {
    std::string name;
    std::function<void()> arrange;
    OfflineDiarizerManager::ModelLoader loader;
  } cases[] = {
      {"offline", [] { HFClient::setOfflineMode(true); }, {}},
      {"cancelled", [] {}, [](const fs::path&, const auto&) -> OfflineDiarizerModels {
         throw platform::CancellationError();
       }},
      {"refused by the runtime", [] {}, [](const fs::path&, const auto&) -> OfflineDiarizerModels {
         throw ml::MLError(ml::MLError::Code::loadFailed, "model refused");
       }},
  };
  for (const auto& c : cases) {
    c.arrange();
    int attempts = 0;
    // An empty loader, as in the offline case, falls back to the counting loader, so there the
    // real load runs with downloads blocked.
    OfflineDiarizerManager::ModelLoader loader = c.loader ? c.loader : countingLoader();
    OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig,
                                   [&](const fs::path& directory, const std::optional<ml::ModelConfiguration>& configuration) {
                                     ++attempts;
                                     return loader(directory, configuration);
                                   });
    EXPECT_ANY_THROW(manager.prepareModels(models)) << c.name;
    EXPECT_EQ(attempts, 1) << c.name;
    EXPECT_EQ(read(repoFolder() / "plda-parameters.json"), brokenPsi) << c.name;
    EXPECT_THAT(managerLines().back(), StartsWith("Initial offline diarizer model load failed: ")) << c.name;
    // Offline mode is global, so it is reset on every pass; a failed `EXPECT` does not stop the
    // loop before this line.
    HFClient::setOfflineMode(false);
  }
  // Checked once, after all three cases: none of them may have started a recovery download.
  EXPECT_FALSE(logged(LogLevel::info, "Attempting fallback download and compilation"));
}

TEST_F(OfflineDiarizerManagerTests, AFailedWarmUpIsOnlyLogged) {
  // Renames the segmentation input and changes its shape, so the warm-up's prediction is rejected
  // with a message that names "waveform".
  kit.modify(kit.segmentation, [](ml::ScriptedModel& model) {
    model.description.inputs = {ml::ModelDescription::arrayFeature("waveform", ml::DataType::float32, {1, 1, 160000})};
  });
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig,
                                 [&](const fs::path&, const auto&) { return kit.models(); });
  manager.prepareModels(models);

  EXPECT_TRUE(manager.hasModels());
  const auto lines = managerLines();
  // The four lines are: initialized, the skipped segmentation warm-up, the embedding warm-up, and
  // the loaded line. The failed warm-up replaces its success line without stopping the load.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[1], StartsWith("Segmentation prewarm skipped: "));
  EXPECT_THAT(lines[1], HasSubstr("waveform"));
  EXPECT_THAT(lines[2], StartsWith("Embedding stack prewarmed in "));
  EXPECT_EQ(lines[3], "Offline diarizer models loaded from " + models.string());
}

TEST_F(OfflineDiarizerManagerTests, InitializeInstallsWithoutWarmingUp) {
  // No loader is given; `initialize` installs the set directly and logs only the initialised line,
  // with no warm-up prediction.
  OfflineDiarizerManager manager(OfflineDiarizerConfig::defaultConfig);
  manager.initialize(kit.models());
  EXPECT_TRUE(manager.hasModels());
  EXPECT_THAT(managerLines(), ElementsAre("Offline diarizer models initialized"));
  EXPECT_EQ(kit.segmentation->predictionCount(), 0);
}

}  // namespace offline_diarizer_manager_tests
