// The Parakeet engine over the parakeet library and the generated model: one
// loading shared by every caller, drafts voided by a final transcription or a
// cancel (also in the middle of their recognition) without an error in the
// system log, the language code, progress on the main loop, failures, and
// unloading.

#include "tests/app/Engines/GeneratedParakeetModel.h"

#include "app/Engines/ParakeetError.h"

#include "platform/core/VirtualMainLoop.h"
#include "platform/log/SystemLog.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::helloWorldRecording;
using test::helloWorldText;

class ParakeetEngineTest : public testing::Test {
protected:
  test::GeneratedParakeetRecognizer generated;
  std::shared_ptr<ParakeetEngine> engine = generated.engine();
};

// Speech and silence alike: the generated model says its phrase to anything.
TEST_F(ParakeetEngineTest, TranscribesWithAFreshDecoderStateEveryTime) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(engine->transcribe(std::vector<float>(16000, 0.0f), "en").get(), helloWorldText);
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(generated.loads, 1);
}

TEST_F(ParakeetEngineTest, EmptyAudioAnswersAtOnceWithoutLoading) {
  EXPECT_EQ(engine->transcribe({}, "en").get(), "");
  EXPECT_EQ(engine->draft({}, "en").get(), std::nullopt);
  EXPECT_EQ(generated.loads, 0);
  EXPECT_FALSE(engine->isLoaded());
}

TEST_F(ParakeetEngineTest, ConcurrentCallersShareOneLoading) {
  generated.loadGate->close();
  auto first = engine->transcribe(helloWorldRecording(), "en");
  auto second = engine->transcribe(helloWorldRecording(), "auto");
  auto warm = engine->prewarm();
  auto warmAgain = engine->prewarm();
  ASSERT_TRUE(generated.loadGate->waitForArrivals(1));
  generated.loadGate->open();

  EXPECT_EQ(first.get(), helloWorldText);
  EXPECT_EQ(second.get(), helloWorldText);
  EXPECT_EQ(warm.get(), warmAgain.get());
  EXPECT_EQ(engine->prewarm().get(), warm.get());
  EXPECT_EQ(generated.loads, 1);
}

// A draft whose recognition ends after a final transcription or a cancel
// answers nothing although its recognition succeeded; the final is unharmed.
TEST_F(ParakeetEngineTest, AFinalOrACancelVoidsTheRunningDraft) {
  engine->prewarm().get();
  for (const bool byFinal : {true, false}) {
    SCOPED_TRACE(byFinal ? "final transcription" : "cancelDraft");
    const int recognitionsBefore = generated.recognitionGate->arrivals();
    generated.recognitionGate->close();
    auto draft = engine->draft(helloWorldRecording(), "en");
    ASSERT_TRUE(generated.recognitionGate->waitForArrivals(recognitionsBefore + 1));
    std::future<std::string> final;
    if (byFinal)
      final = engine->transcribe(helloWorldRecording(), "en");
    else
      engine->cancelDraft();
    generated.recognitionGate->open();
    EXPECT_EQ(draft.get(), std::nullopt);
    if (byFinal) {
      EXPECT_EQ(final.get(), helloWorldText);
    }
    EXPECT_EQ(generated.recognitionGate->arrivals(), recognitionsBefore + (byFinal ? 2 : 1));
  }
  // The next draft starts with the flag cleared.
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), helloWorldText);
}

// A cancel during the loading is seen at the draft's first check; an empty
// draft in between does not clear the flag.
TEST_F(ParakeetEngineTest, ADraftCancelledWhileLoadingAnswersNothing) {
  generated.loadGate->close();
  auto draft = engine->draft(helloWorldRecording(), "en");
  ASSERT_TRUE(generated.loadGate->waitForArrivals(1));
  engine->cancelDraft();
  EXPECT_EQ(engine->draft({}, "en").get(), std::nullopt);
  generated.loadGate->open();
  EXPECT_EQ(draft.get(), std::nullopt);
  EXPECT_EQ(generated.recognitionGate->arrivals(), 0);
  EXPECT_TRUE(engine->isLoaded());
}

// A long draft is stopped in the middle of its recognition: the cancel comes
// from this thread while the draft's decoder waits at its first step, and
// the library stops at that step instead of decoding every frame.
TEST_F(ParakeetEngineTest, ACancelStopsTheRunningDecodeAtItsNextStep) {
  engine->prewarm().get();
  const auto longInput = helloWorldRecording(60.0);
  EXPECT_EQ(engine->draft(longInput, "en").get(), helloWorldText);
  const int stepsOfAWholeDecode = generated.stepGate->arrivals();
  // One step per encoder frame (80 ms) and more.
  ASSERT_GE(stepsOfAWholeDecode, 750);
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  const int stepsOfAShortDecode = generated.stepGate->arrivals() - stepsOfAWholeDecode;

  for (const bool byFinal : {false, true}) {
    SCOPED_TRACE(byFinal ? "final transcription" : "cancelDraft");
    const int stepsBefore = generated.stepGate->arrivals();
    generated.stepGate->close();
    auto draft = engine->draft(longInput, "en");
    ASSERT_TRUE(generated.stepGate->waitForArrivals(stepsBefore + 1));
    std::future<std::string> final;
    if (byFinal)
      final = engine->transcribe(helloWorldRecording(), "en");
    else
      engine->cancelDraft();
    // The final's own first step waits at the gate too.
    if (byFinal) {
      ASSERT_TRUE(generated.stepGate->waitForArrivals(stepsBefore + 2));
    }
    generated.stepGate->open();
    EXPECT_EQ(draft.get(), std::nullopt);
    if (byFinal) {
      EXPECT_EQ(final.get(), helloWorldText);
    }
    // The draft took one step; the final all of its own.
    EXPECT_EQ(generated.stepGate->arrivals() - stepsBefore, 1 + (byFinal ? stepsOfAShortDecode : 0));
  }
}

// A draft voided while its encoder computes (its first step waits until the
// final or the cancel has voided it) stops there, and the library reports
// that stop at error level. The application asked for it, so the system log
// keeps no warning or error: only debug lines with the library's words. The
// final computed beside it is whole.
TEST(ParakeetEngineLog, ADraftVoidedInsideItsEncoderLeavesNoErrorInTheLog) {
  const auto log = std::make_shared<platform::CapturingLogSink>();
  platform::setSystemLog(log);
  test::GeneratedParakeetRecognizer generated;
  generated.control->modelFile = test::generatedParakeetHeavyEncoderModel();
  const auto engine = generated.engine();
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  log->clear();

  for (const bool byFinal : {true, false}) {
    SCOPED_TRACE(byFinal ? "final transcription" : "cancelDraft");
    const int stepsBefore = generated.stepGate->arrivals();
    generated.stepGate->close();
    auto draft = engine->draft(helloWorldRecording(), "en");
    ASSERT_TRUE(generated.stepGate->waitForArrivals(stepsBefore + 1));
    std::future<std::string> final;
    if (byFinal) {
      final = engine->transcribe(helloWorldRecording(), "en");
      ASSERT_TRUE(generated.stepGate->waitForArrivals(stepsBefore + 2));
    } else {
      engine->cancelDraft();
    }
    generated.stepGate->open();
    EXPECT_EQ(draft.get(), std::nullopt);
    if (byFinal) {
      EXPECT_EQ(final.get(), helloWorldText);
    }
  }

  int voidedEncoders = 0;
  for (const auto& entry : log->entries()) {
    EXPECT_EQ(entry.level, platform::LogLevel::debug) << entry.category << ": " << entry.message;
    if (entry.message.find("failed to encode") != std::string::npos) ++voidedEncoders;
  }
  EXPECT_EQ(voidedEncoders, 2);
  platform::setSystemLog(nullptr);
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
    EXPECT_EQ(engine->draft(helloWorldRecording(), c.code).get(), c.text);
  }
}

TEST_F(ParakeetEngineTest, AFailedLoadingFailsFinalsSilencesDraftsAndIsTriedAgain) {
  generated.failLoading = true;
  try {
    engine->transcribe(helloWorldRecording(), "en").get();
    FAIL() << "transcribe succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "The model could not be loaded.");
  }
  EXPECT_EQ(engine->draft(helloWorldRecording(), "en").get(), std::nullopt);
  EXPECT_THROW(engine->prewarm().get(), std::runtime_error);
  EXPECT_EQ(generated.loads, 3);
  EXPECT_FALSE(engine->isLoaded());

  generated.failLoading = false;
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(generated.loads, 4);
}

// A damaged file fails every call with its reason; once the file is sound
// again, the next call loads it.
TEST_F(ParakeetEngineTest, ADamagedModelFileFailsUntilItIsReplaced) {
  test::TemporaryFolder folder;
  const auto file = folder / "model.bin";
  const auto sound = test::generatedParakeetModel();
  std::filesystem::copy_file(sound, file);
  std::filesystem::resize_file(file, std::filesystem::file_size(sound) - 100);
  auto damaged = ParakeetEngine::create({ParakeetEngine::fileLoader(file, 2), {}});
  try {
    damaged->transcribe(helloWorldRecording(), "en").get();
    FAIL() << "transcribe succeeded";
  } catch (const ParakeetError& error) {
    EXPECT_EQ(error.kind(), ParakeetError::Kind::modelInvalid);
    EXPECT_EQ(std::string(error.what()),
              "The Parakeet model file at " + file.string() + " cannot be used: it is cut short. Download it again.");
  }
  EXPECT_EQ(damaged->draft(helloWorldRecording(), "en").get(), std::nullopt);
  EXPECT_FALSE(damaged->isLoaded());

  std::filesystem::copy_file(sound, file, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(damaged->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_TRUE(damaged->isLoaded());
}

// Reports go to the starter's callback on the main loop as the loader gave
// them (not rescaled, not made monotonic); a joined caller gets none.
TEST_F(ParakeetEngineTest, ProgressOfTheLoadingReachesTheMainLoopAsReported) {
  platform::VirtualMainLoop loop;
  generated.reportedFractions = {0.0, 0.5, 0.4, 1.0};
  generated.loadGate->close();
  std::vector<double> starter;
  std::vector<double> joined;
  bool offMainThread = false;
  auto first = engine->prewarm(ProgressCallback(loop, [&](double fraction) {
    offMainThread = offMainThread || !loop.isMainThread();
    starter.push_back(fraction);
  }));
  ASSERT_TRUE(generated.loadGate->waitForArrivals(1));
  auto second = engine->prewarm(ProgressCallback(loop, [&](double fraction) { joined.push_back(fraction); }));
  generated.loadGate->open();
  first.get();
  second.get();
  loop.runUntilIdle();
  EXPECT_EQ(starter, generated.reportedFractions);
  EXPECT_TRUE(joined.empty());
  EXPECT_FALSE(offMainThread);
}

TEST_F(ParakeetEngineTest, UnloadCancelsTheLoadingAndDropsTheRecognizer) {
  generated.loadGate->close();
  auto loading = engine->prewarm();
  ASSERT_TRUE(generated.loadGate->waitForArrivals(1));
  engine->unload();
  EXPECT_THROW(loading.get(), platform::CancellationError);
  EXPECT_FALSE(engine->isLoaded());

  generated.loadGate->open();
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_TRUE(engine->isLoaded());
  engine->unload();
  EXPECT_FALSE(engine->isLoaded());
  EXPECT_EQ(engine->transcribe(helloWorldRecording(), "en").get(), helloWorldText);
  EXPECT_EQ(generated.loads, 3);
}

}  // namespace
}  // namespace tolvane
