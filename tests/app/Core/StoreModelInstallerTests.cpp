// The coordinator's model downloads over the real model store: reports and
// outcomes arrive on the main loop, and a failed download arrives as its
// error's text.

#include "app/Core/StoreModelInstaller.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/folders/Folders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/RunLoopUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// Builds a model store rooted in a temporary folder, with a hub address that refuses connections,
// and an installer that posts its reports and outcomes onto the virtual loop.
class StoreModelInstallerTest : public testing::Test {
protected:
  void SetUp() override {
    ModelStore::Options options;
    options.folders = folders;
    options.hubAddress = "http://127.0.0.1:9";  // nothing listens on the discard port
    // A small stand-in passes for the model.
    options.formats.emplace(*TranscriptionModel(TranscriptionModel::smallEN).whisperFile(), ModelFileFormat::ggml());
    store = std::make_shared<ModelStore>(options);
    installer = std::make_unique<StoreModelInstaller>(store, loop);
  }

  // Runs the loop until done holds or runLoopUntil gives up, returning whether done held.
  bool runUntil(const std::function<bool()>& done) { return test::runLoopUntil(loop, done); }

  test::TemporaryFolder root;
  // Declared after `root` so the temporary folder exists before the rooted folders use its path.
  std::shared_ptr<platform::RootedFolders> folders = std::make_shared<platform::RootedFolders>(root.path());
  std::shared_ptr<ModelStore> store;
  platform::VirtualMainLoop loop;
  std::unique_ptr<StoreModelInstaller> installer;
};

TEST_F(StoreModelInstallerTest, InstalledModelReportsCompleteOnTheMainLoop) {
  // Writing a file at the model's local path makes it installed without any download.
  std::ofstream(*store->localURL(TranscriptionModel::smallEN)) << "lmgg weights";
  ASSERT_TRUE(installer->isInstalled(TranscriptionModel::smallEN));
  std::vector<double> reports;
  // The outer optional marks whether the completion ran; the inner one holds the failure text and
  // is empty on success.
  std::optional<std::optional<std::string>> outcome;
  installer->download(
      TranscriptionModel::smallEN, [&](double fraction) { reports.push_back(fraction); },
      [&](std::optional<std::string> failure) { outcome = failure; }, {});
  EXPECT_FALSE(outcome.has_value()) << "never before the call returns";
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(*outcome, std::nullopt);
  // An installed model reports a single 1.0 and completes with no failure.
  EXPECT_EQ(reports, std::vector<double>{1.0});
  EXPECT_EQ(installer->approxSizeMB(TranscriptionModel::smallEN), 466);
  EXPECT_EQ(installer->cleanupModelFile(), "qwen2.5-1.5b-instruct-q4_k_m.gguf");
}

// The cleanup download cannot reach the hub, so it completes with a non-empty failure text and
// leaves nothing installed.
TEST_F(StoreModelInstallerTest, UnreachableHubFailsWithADescriptionAndInstallsNothing) {
  std::optional<std::optional<std::string>> outcome;
  installer->downloadCleanupModel([](double) {}, [&](std::optional<std::string> failure) { outcome = failure; }, {});
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  ASSERT_TRUE(outcome->has_value());
  EXPECT_FALSE((*outcome)->empty());
  EXPECT_FALSE(installer->isCleanupInstalled());
}

}  // namespace
}  // namespace tolvane
