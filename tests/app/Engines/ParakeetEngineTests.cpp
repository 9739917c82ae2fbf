// The Parakeet engine over the speech package's recognizer and a scripted
// model set: one loading shared by every caller, drafts voided by a final
// transcription or a cancel, the language hint, progress on the main loop,
// failures, and unloading.

#include "tests/app/Engines/ScriptedParakeetRecognizer.h"

#include "platform/core/VirtualMainLoop.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::helloWorldRecording;
using test::helloWorldText;

class ParakeetEngineTest : public testing::Test {
protected:
  test::ScriptedParakeetRecognizer scripted;
  std::shared_ptr<ParakeetEngine> engine = scripted.engine();
};

TEST_F(ParakeetEngineTest, TranscribesWithAFreshDecoderStateEveryTime) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(scripted.loads, 1);
}

TEST_F(ParakeetEngineTest, EmptyAudioAnswersAtOnceWithoutLoading) {
  EXPECT_EQ(engine->transcribe({}, "en").get(), "");
  EXPECT_EQ(engine->draft({}, "en").get(), std::nullopt);
  EXPECT_EQ(scripted.loads, 0);
  EXPECT_FALSE(engine->isLoaded());
}

TEST_F(ParakeetEngineTest, ConcurrentCallersShareOneLoading) {
  scripted.loadGate->close();
  auto first = engine->transcribe(helloWorldRecording(), "en");
  auto second = engine->transcribe(helloWorldRecording(), "auto");
  auto warm = engine->prewarm();
  auto warmAgain = engine->prewarm();
  ASSERT_TRUE(scripted.loadGate->waitForArrivals(1));
  scripted.loadGate->open();

  EXPECT_EQ(first.get(), helloWorldText);
  EXPECT_EQ(second.get(), helloWorldText);
  EXPECT_EQ(warm.get(), warmAgain.get());
  EXPECT_EQ(engine->prewarm().get(), warm.get());
  EXPECT_EQ(scripted.loads, 1);
}

// A draft whose recognition ends after a final transcription or a cancel
// answers nothing although its recognition succeeded; the final is unharmed.
TEST_F(ParakeetEngineTest, AFinalOrACancelVoidsTheRunningDraft) {
  engine->prewarm().get();
  for (const bool byFinal : {true, false}) {
    SCOPED_TRACE(byFinal ? "final transcription" : "cancelDraft");
    const auto recognitionsBefore = scripted.scripts.preprocessor->predictionCount();
    scripted.recognitionGate->close();
    auto draft = engine->draft(helloWorldRecording(), "en");
    ASSERT_TRUE(scripted.recognitionGate->waitForArrivals(static_cast<int>(recognitionsBefore) + 1));
    std::future<std::string> final;
    if (byFinal)
      final = engine->transcribe(helloWorldRecording(), "en");
    else
      engine->cancelDraft();
    scripted.recognitionGate->open();
    EXPECT_EQ(draft.get(), std::nullopt);
    if (byFinal) {
      EXPECT_EQ(final.get(), helloWorldText);
    }
    // The draft's recognition did run to its end.
    EXPECT_EQ(scripted.scripts.preprocessor->predictionCount(), recognitionsBefore + (byFinal ? 2 : 1));
  }
  // The next draft starts with the flag cleared.
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), helloWorldText);
}

// A cancel during the loading is seen at the draft's first check; an empty
// draft in between does not clear the flag.
TEST_F(ParakeetEngineTest, ADraftCancelledWhileLoadingAnswersNothing) {
  scripted.loadGate->close();
  auto draft = engine->draft(helloWorldRecording(), "en");
  ASSERT_TRUE(scripted.loadGate->waitForArrivals(1));
  engine->cancelDraft();
  EXPECT_EQ(engine->draft({}, "en").get(), std::nullopt);
  scripted.loadGate->open();
  EXPECT_EQ(draft.get(), std::nullopt);
  EXPECT_EQ(scripted.scripts.preprocessor->predictionCount(), 0);
  EXPECT_TRUE(engine->isLoaded());
}

TEST_F(ParakeetEngineTest, LanguageCodesBecomeHintsOrNone) {
  struct Case {
    const char* code;
    std::optional<tessaro::Language> hint;
    std::string text;
  };
  for (const Case& c : {Case{"auto", std::nullopt, helloWorldText}, Case{"en", tessaro::Language::english, helloWorldText},
                        Case{"ru", tessaro::Language::russian, test::helloWorldCyrillic},
                        Case{"xx", std::nullopt, helloWorldText}, Case{"AUTO", std::nullopt, helloWorldText},
                        Case{"", std::nullopt, helloWorldText}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ParakeetEngine::languageHint(c.code), c.hint);
    EXPECT_EQ(engine->transcribe(helloWorldRecording(), c.code).get(), c.text);
  }
}

TEST_F(ParakeetEngineTest, AFailedLoadingFailsFinalsSilencesDraftsAndIsTriedAgain) {
  scripted.failLoading = true;
  try {
    engine->transcribe(helloWorldRecording(), "en").get();
    FAIL() << "transcribe succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "The model set could not be loaded.");
  }
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), std::nullopt);
  EXPECT_THROW(engine->prewarm().get(), std::runtime_error);
  EXPECT_EQ(scripted.loads, 3);
  EXPECT_FALSE(engine->isLoaded());

  scripted.failLoading = false;
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(scripted.loads, 4);
}

TEST_F(ParakeetEngineTest, ARecognitionFailureFailsTheFinalAndSilencesTheDraft) {
  engine->prewarm().get();
  platform::ml::ScriptedModel failing = scripted.scripts.joint->model();
  failing.predict = [](const platform::ml::ScriptedCall&) -> platform::ml::DictionaryFeatureProvider {
    throw std::runtime_error("The joint network failed.");
  };
  // Models already loaded keep their script: reload with the failing joint.
  platform::ml::ScriptedModels::registerScript(scripted.scripts.prefix + "-joint", failing);
  engine->unload();
  try {
    engine->transcribe(helloWorldRecording(), "en").get();
    FAIL() << "transcribe succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "prediction failed: The joint network failed.");
  }
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), std::nullopt);
}

// Reports go to the starter's callback on the main loop as the loader gave
// them (not rescaled, not made monotonic); a joined caller gets none.
TEST_F(ParakeetEngineTest, ProgressOfTheLoadingReachesTheMainLoopAsReported) {
  platform::VirtualMainLoop loop;
  scripted.reportedFractions = {0.0, 0.5, 0.4, 1.0};
  scripted.loadGate->close();
  std::vector<double> starter;
  std::vector<double> joined;
  bool offMainThread = false;
  auto first = engine->prewarm(ProgressCallback(loop, [&](double fraction) {
    offMainThread = offMainThread || !loop.isMainThread();
    starter.push_back(fraction);
  }));
  ASSERT_TRUE(scripted.loadGate->waitForArrivals(1));
  auto second = engine->prewarm(ProgressCallback(loop, [&](double fraction) { joined.push_back(fraction); }));
  scripted.loadGate->open();
  first.get();
  second.get();
  loop.runUntilIdle();
  EXPECT_EQ(starter, scripted.reportedFractions);
  EXPECT_TRUE(joined.empty());
  EXPECT_FALSE(offMainThread);
}

TEST_F(ParakeetEngineTest, UnloadCancelsTheLoadingAndDropsTheRecognizer) {
  scripted.loadGate->close();
  auto loading = engine->prewarm();
  ASSERT_TRUE(scripted.loadGate->waitForArrivals(1));
  engine->unload();
  EXPECT_THROW(loading.get(), platform::CancellationError);
  EXPECT_FALSE(engine->isLoaded());

  scripted.loadGate->open();
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_TRUE(engine->isLoaded());
  engine->unload();
  EXPECT_FALSE(engine->isLoaded());
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(scripted.loads, 3);
}

}  // namespace
}  // namespace tolvane
