// The transcriber over both real engines: the Whisper engine on the
// generated model that always says " hello world", and the Parakeet engine
// on the generated Parakeet model that says "hello world". Routing, drafts on
// the base English model, cancelling, warm-up, and the whole road from the
// model hub's files to text.

#include "tests/app/Engines/GeneratedParakeetModel.h"

#include "app/Engines/ModelStore.h"
#include "app/Engines/Transcriber.h"
#include "app/Engines/WhisperEngine.h"
#include "app/Engines/WhisperError.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/folders/Folders.h"
#include "platform/http/HttpClient.h"
#include "tests/support/FakeHub.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace tolvane {
namespace transcriber_tests {

namespace fs = std::filesystem;
using test::helloWorldRecording;
using test::helloWorldText;

const std::string whisperText = " hello world";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Three seconds of a tone: speech to the Whisper test model.
std::vector<float> tone() {
  std::vector<float> samples(48000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 16000));
  return samples;
}

class TranscriberTest : public testing::Test {
protected:
  void SetUp() override {
    generated = test::testDataFolder() / "models" / "ggml-tiny-hello.bin";
    ASSERT_TRUE(fs::exists(generated)) << generated;
    // Two decode threads: test programs run side by side on small machines.
    whisper = WhisperEngine::create({folders, {}, 2, nullptr});
    ModelStore::Options storeOptions;
    storeOptions.folders = folders;
    // The generated model stands in for the base model, at a fraction of its size.
    storeOptions.formats.emplace("ggml-base.en.bin", ModelFileFormat::ggml());
    storeOptions.parakeet = parakeet;
    store = std::make_shared<ModelStore>(storeOptions);
    transcriber = std::make_unique<Transcriber>(Transcriber::Options{whisper, parakeet, store, {}});
  }

  void install(TranscriptionModel model) {
    fs::copy_file(generated, *store->localURL(model), fs::copy_options::overwrite_existing);
  }

  test::TemporaryFolder root;
  std::shared_ptr<platform::RootedFolders> folders = std::make_shared<platform::RootedFolders>(root.path());
  fs::path generated;
  test::GeneratedParakeetRecognizer parakeetModel;
  std::shared_ptr<ParakeetEngine> parakeet = parakeetModel.engine();
  std::shared_ptr<WhisperEngine> whisper;
  std::shared_ptr<ModelStore> store;
  std::unique_ptr<Transcriber> transcriber;
};

TEST_F(TranscriberTest, EachModelIsServedByItsOwnEngine) {
  install(TranscriptionModel::baseEN);
  EXPECT_EQ(transcriber->transcribe(helloWorldRecording(), TranscriptionModel::parakeetV3, false, "en", "Kubernetes").get(),
            helloWorldText);
  EXPECT_EQ(transcriber->transcribe(tone(), TranscriptionModel::baseEN, false, "en", "Kubernetes").get(), whisperText);
  EXPECT_EQ(parakeetModel.loads, 1);
}

TEST_F(TranscriberTest, TheServingEnginesErrorsPassThroughUnchanged) {
  try {
    transcriber->transcribe(tone(), TranscriptionModel::smallEN, false, "en", "").get();
    FAIL() << "transcribed without a model file";
  } catch (const WhisperError& error) {
    EXPECT_EQ(error.kind(), WhisperError::Kind::modelMissing);
    EXPECT_STREQ(error.what(), ("Model file not found at " + store->localURL(TranscriptionModel::smallEN)->string() + ".").c_str());
  }
  parakeetModel.failLoading = true;
  try {
    transcriber->transcribe(helloWorldRecording(), TranscriptionModel::parakeetV3, false, "en", "").get();
    FAIL() << "transcribed without a model";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "The model could not be loaded.");
  }
}

// Whisper drafts run on the base English model whatever model is active: a
// draft works with the active model missing, and answers nothing (without
// failing) when the base model is missing.
TEST_F(TranscriberTest, WhisperDraftsUseTheBaseEnglishModel) {
  install(TranscriptionModel::largeV3Turbo);
  for (const auto model : {TranscriptionModel::baseEN, TranscriptionModel::smallEN, TranscriptionModel::largeV3Turbo}) {
    SCOPED_TRACE(std::string(model.rawValue()));
    EXPECT_EQ(transcriber->draft(tone(), model, false, "auto", "").get(), std::nullopt);
  }
  EXPECT_EQ(transcriber->transcribe(tone(), TranscriptionModel::largeV3Turbo, false, "auto", "").get(), whisperText);

  fs::remove(*store->localURL(TranscriptionModel::largeV3Turbo));
  install(TranscriptionModel::baseEN);
  for (const auto model : {TranscriptionModel::smallEN, TranscriptionModel::mediumEN, TranscriptionModel::largeV3Turbo}) {
    SCOPED_TRACE(std::string(model.rawValue()));
    EXPECT_EQ(transcriber->draft(tone(), model, false, "auto", "").get(), whisperText);
  }
  EXPECT_EQ(parakeetModel.loads, 0);
}

TEST_F(TranscriberTest, ParakeetDraftsRunOnParakeetAndCancelVoidsThem) {
  EXPECT_EQ(transcriber->draft(helloWorldRecording(), TranscriptionModel::parakeetV3, false, "en", "").get(),
            helloWorldText);

  parakeetModel.recognitionGate->close();
  const int before = parakeetModel.recognitionGate->arrivals();
  auto draft = transcriber->draft(helloWorldRecording(), TranscriptionModel::parakeetV3, false, "en", "");
  ASSERT_TRUE(parakeetModel.recognitionGate->waitForArrivals(before + 1));
  transcriber->cancelDraft();
  parakeetModel.recognitionGate->open();
  EXPECT_EQ(draft.get(), std::nullopt);
}

TEST_F(TranscriberTest, WarmUpLoadsOnceAndNeverFails) {
  transcriber->prewarm(TranscriptionModel::parakeetV3, false).get();
  transcriber->prewarm(TranscriptionModel::parakeetV3, false).get();
  EXPECT_EQ(parakeetModel.loads, 1);
  EXPECT_TRUE(parakeet->isLoaded());

  // A missing Whisper file, or a Parakeet model that fails to load, only shows
  // at the next transcription.
  transcriber->prewarm(TranscriptionModel::mediumEN, false).get();
  EXPECT_FALSE(whisper->isPrewarmed());
  parakeet->unload();
  parakeetModel.failLoading = true;
  transcriber->prewarm(TranscriptionModel::parakeetV3, false).get();
  EXPECT_FALSE(parakeet->isLoaded());

  install(TranscriptionModel::baseEN);
  transcriber->prewarm(TranscriptionModel::baseEN, false).get();
  EXPECT_TRUE(whisper->isPrewarmed());
}

TEST_F(TranscriberTest, DraftsNeedTheBaseEnglishModelForWhisperOnly) {
  for (const auto model : TranscriptionModel::allCases()) {
    SCOPED_TRACE(std::string(model.rawValue()));
    const auto expected = model.isParakeet() ? std::nullopt : std::optional(TranscriptionModel::baseEN);
    EXPECT_EQ(Transcriber::draftModelToInstall(model), expected);
  }
  EXPECT_EQ(Transcriber::whisperDraftModel, TranscriptionModel::baseEN);
}

// The whole road: the store fetches the Whisper file and the Parakeet file
// from the model hub, and both engines then answer through the transcriber.
// The Parakeet file goes through the engine's loader over the store.
TEST(TranscriberFromHubTest, BothEnginesAnswerOnceTheirModelsCameFromTheHub) {
  test::FakeHub hub;
  test::TemporaryFolder root;
  auto folders = std::make_shared<platform::RootedFolders>(root.path());
  hub.addFile(std::string(ModelStore::whisperRepository), "ggml-base.en.bin",
              readFile(test::testDataFolder() / "models" / "ggml-tiny-hello.bin"));
  hub.addFile(std::string(ModelStore::parakeetRepository), std::string(ModelStore::parakeetModelFile),
              readFile(test::generatedParakeetModel()));

  ModelStore::Options storeOptions;
  storeOptions.folders = folders;
  // The generated model stands in for the base model, at a fraction of its size.
  storeOptions.formats.emplace("ggml-base.en.bin", ModelFileFormat::ggml());
  storeOptions.hubAddress = hub.baseUrl();
  auto store = std::make_shared<ModelStore>(storeOptions);
  auto parakeet = ParakeetEngine::create({ParakeetEngine::storeLoader(store, 2), {}});
  Transcriber transcriber({WhisperEngine::create({folders, {}, 2, nullptr}), parakeet, store, {}});

  // The engine's own loader fetches the missing file before loading it.
  ASSERT_FALSE(store->isInstalled(TranscriptionModel::parakeetV3));
  EXPECT_EQ(transcriber.transcribe(helloWorldRecording(), TranscriptionModel::parakeetV3, false, "en", "").get(),
            helloWorldText);
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::parakeetV3));

  platform::VirtualMainLoop loop;
  std::vector<double> whisperProgress;
  store->download(TranscriptionModel::baseEN, ProgressCallback(loop, [&](double f) { whisperProgress.push_back(f); }))
      .get();
  loop.runUntilIdle();
  EXPECT_TRUE(store->isInstalled(TranscriptionModel::baseEN));
  ASSERT_FALSE(whisperProgress.empty());

  EXPECT_EQ(transcriber.transcribe(tone(), TranscriptionModel::baseEN, false, "en", "").get(), whisperText);
  EXPECT_EQ(transcriber.draft(tone(), TranscriptionModel::smallEN, false, "auto", "").get(), whisperText);
}

}  // namespace transcriber_tests
}  // namespace tolvane
