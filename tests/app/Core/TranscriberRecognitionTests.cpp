// Recognition for the coordinator over the real Transcriber and Whisper
// engine with the generated model: answers arrive on the main loop, and a
// failure arrives as the engine error's text.

#include "app/Core/TranscriberRecognition.h"

#include "app/Engines/ModelStore.h"
#include "app/Engines/WhisperEngine.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/folders/Folders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/RunLoopUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<float> tone() {
  std::vector<float> samples(32000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 440.0 * static_cast<double>(i) / 16000));
  }
  return samples;
}

class TranscriberRecognitionTest : public testing::Test {
protected:
  void SetUp() override {
    ModelStore::Options storeOptions;
    storeOptions.folders = folders;
    // The generated model stands in for the base model, at a fraction of its size.
    storeOptions.formats.emplace("ggml-base.en.bin", ModelFileFormat::ggml());
    store = std::make_shared<ModelStore>(storeOptions);
    auto transcriber =
        std::make_shared<Transcriber>(Transcriber::Options{WhisperEngine::create({folders, {}, 2, nullptr}), {}, store, {}});
    recognition = std::make_unique<TranscriberRecognition>(transcriber, loop);
  }

  bool runUntil(const std::function<bool()>& done) { return test::runLoopUntil(loop, done); }

  test::TemporaryFolder root;
  std::shared_ptr<platform::RootedFolders> folders = std::make_shared<platform::RootedFolders>(root.path());
  std::shared_ptr<ModelStore> store;
  platform::VirtualMainLoop loop;
  std::unique_ptr<TranscriberRecognition> recognition;
};

TEST_F(TranscriberRecognitionTest, AnswersOnTheMainLoop) {
  fs::copy_file(test::testDataFolder() / "models" / "ggml-tiny-hello.bin", *store->localURL(TranscriptionModel::baseEN));
  bool warmed = false;
  recognition->prewarm(TranscriptionModel::baseEN, false, [&] { warmed = true; });
  EXPECT_FALSE(warmed) << "never before the call returns";
  ASSERT_TRUE(runUntil([&] { return warmed; }));

  std::optional<TranscriptOutcome> outcome;
  recognition->transcribe(tone(), TranscriptionModel::baseEN, false, "en", "", [&](TranscriptOutcome answer) {
    EXPECT_TRUE(loop.isMainThread());
    outcome = std::move(answer);
  });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->text, " hello world");

  bool drafted = false;
  std::optional<std::string> draft;
  recognition->draft(tone(), TranscriptionModel::smallEN, false, "auto", "", [&](std::optional<std::string> text) {
    draft = std::move(text);
    drafted = true;
  });
  ASSERT_TRUE(runUntil([&] { return drafted; }));
  EXPECT_EQ(draft, " hello world") << "drafts of every Whisper model run on the base English model";
  EXPECT_EQ(recognition->draftModelToInstall(TranscriptionModel::largeV3Turbo), TranscriptionModel::baseEN);
  EXPECT_EQ(recognition->draftModelToInstall(TranscriptionModel::parakeetV3), std::nullopt);
}

TEST_F(TranscriberRecognitionTest, AFailedTranscriptionArrivesAsItsDescription) {
  std::optional<TranscriptOutcome> outcome;
  recognition->transcribe(tone(), TranscriptionModel::smallEN, false, "en", "",
                          [&](TranscriptOutcome answer) { outcome = std::move(answer); });
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->text, std::nullopt);
  EXPECT_EQ(outcome->error, "Model file not found at " + store->localURL(TranscriptionModel::smallEN)->string() + ".");

  bool drafted = false;
  std::optional<std::string> draft = "stale";
  recognition->draft(tone(), TranscriptionModel::smallEN, false, "en", "", [&](std::optional<std::string> text) {
    draft = std::move(text);
    drafted = true;
  });
  ASSERT_TRUE(runUntil([&] { return drafted; }));
  EXPECT_EQ(draft, std::nullopt) << "without the draft model a draft answers nothing";
}

}  // namespace
}  // namespace tolvane
