// The road of one dictation through the coordinator, over doubles on the
// virtual clock: press, listening, drafts, release, recognition, clean-up,
// macros, the refusals and the typing.

#include "tests/app/Core/AppStateFixture.h"

#include "app/Core/CaptureAudit.h"
#include "app/Core/RecorderError.h"

namespace tolvane::test {
namespace {

using Kind = EngineState::Kind;

// One full dictation: tone(1.0) yields 16000 samples at 16 kHz, which is exactly what the
// recognizer receives. The states observed after startWarm cleared the list run listening,
// transcribing, injecting, idle, and one recording file is saved.
TEST_F(AppStateTest, HoldingTheTriggerTypesTheTranscriptAndSavesTheRecording) {
  startWarm();
  workspace.frontmost = "org.example.Editor";
  dictate(tone(1.0));

  EXPECT_EQ(typed(), "hello world");
  EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::listening, Kind::transcribing, Kind::injecting, Kind::idle}));
  EXPECT_EQ(*app->lastTranscript, "hello world");
  EXPECT_EQ(*app->transcriptionCount, 1);
  EXPECT_EQ(app->captureTargetBundleID(), "org.example.Editor");
  ASSERT_EQ(recognition.transcribes.size(), 1u);
  EXPECT_EQ(recognition.transcribes[0].samples, 16000u);
  EXPECT_EQ(recognition.transcribes[0].language, "en");
  EXPECT_EQ(savedRecordings(), 1u);
  ASSERT_TRUE(app->lastRecordingURL->has_value());
  EXPECT_TRUE(std::filesystem::exists(**app->lastRecordingURL));
  ASSERT_NE(ui.panel, nullptr);
  EXPECT_EQ(ui.panel->drafts.back(), "hello world") << "the final text goes to the panel";
}

// The log order is the contract here: each state assignment reaches HUD, panel, toast and throw in
// that sequence, with the mute step appended, so reordering the coordinator's fan-out fails this
// test.
TEST_F(AppStateTest, FanOutRunsInOrderOnEveryAssignment) {
  startWarm([](AppSettings& settings) { settings.autoMuteSystemAudio = true; });
  press();
  EXPECT_EQ(log, (Log{"hud Tolvane Listening…", "panel Tolvane Listening…", "toast dismiss", "throw recall", "mute"}));
  log.clear();

  speak(tone(1.0));
  release();
  EXPECT_EQ(log, (Log{"hud Dizuruvi Transcribing…", "panel Dizuruvi Transcribing…", "toast dismiss", "throw launch",
                      "unmute", "hud normal", "panel normal"}));
  log.clear();
  // One second later the 100 ms recognition has answered, so the log holds the injecting and idle
  // fan-outs together with the throw's arm and impact calls.
  loop.advance(1s);
  EXPECT_EQ(log, (Log{"throw arm", "hud Materializing Text…", "panel Materializing Text…", "toast dismiss",
                      "throw impact", "hud Idle", "panel Idle", "toast dismiss", "hud normal", "panel normal"}));

  // A repeated assignment runs the whole fan-out again.
  log.clear();
  // Two identical notices in a row: the expected log holds the four-entry block twice, so an
  // assignment equal to the current state is not skipped.
  app->previewFailureNotice();
  app->previewFailureNotice();
  const std::string error = std::string("Error: ") + CaptureAudit::tooShortMessage;
  const Log once{"hud " + error, "panel " + error, std::string("toast ") + CaptureAudit::tooShortMessage,
                 "throw recall"};
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(log, twice);
}

// Auto-mute is off by default, so listening must neither change the output nor write a mute entry.
TEST_F(AppStateTest, ListeningLeavesTheOutputAloneWhenAutoMuteIsOff) {
  startWarm();
  output.inner.muted = false;
  press();
  EXPECT_FALSE(output.inner.muted);
  EXPECT_EQ(std::count(log.begin(), log.end(), "mute"), 0);
}

// One scripted failing run: the audio fed, the recognizer's answer, the error message expected at
// the end and the number of recordings that should remain.
struct FailureCase {
  const char* name;
  std::vector<float> audio;
  TranscriptOutcome answer;
  std::string message;
  std::size_t recordingsSaved;
};

// The 0.2 s tone (3200 samples) and the 0.001-amplitude input are refused before anything is
// saved, hence 0 recordings; the blank-audio answer and the failed recognition happen after the
// capture is stored, hence 1.
TEST_F(AppStateTest, EveryFailureOfTheRunEndsInItsMessageAndTypesNothing) {
  const std::vector<FailureCase> cases = {
      {"too short", tone(0.2), {"hello", ""}, CaptureAudit::tooShortMessage, 0},
      {"silent", std::vector<float>(16000, 0.001f), {"hello", ""}, RecorderError::silentInput("").what(),
       0},
      {"nothing recognized", tone(1.0), {" [BLANK_AUDIO] ", ""}, CaptureAudit::noSpeechMessage, 1},
      {"recognition fails", tone(1.0), {std::nullopt, "Model file not found at /m.bin."}, "Model file not found at /m.bin.",
       1},
  };
  for (const auto& failure : cases) {
    SCOPED_TRACE(failure.name);
    // Emptying the folder makes savedRecordings count only this case's files.
    std::filesystem::remove_all(recordings.directory());
    recognition.answer = failure.answer;
    // A fresh coordinator per case keeps transcriptionCount at zero; the 3 s advance lets its
    // start-up warm-up finish before the press.
    app = AppState::create(services());
    loop.advance(3s);
    press();
    speak(failure.audio);
    release();
    loop.advance(5s);
    EXPECT_EQ(*app->state(), EngineState::error(failure.message));
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(*app->transcriptionCount, 0);
    EXPECT_EQ(savedRecordings(), failure.recordingsSaved);
    // Drops this case's coordinator before the next one is created.
    app.reset();
  }
}

// The frontmost application changes between release and typing, so the text is refused with
// focusMovedMessage, but the transcript stays for the retry.
TEST_F(AppStateTest, RefusalsKeepTheTranscriptForTheRetry) {
  startWarm();
  workspace.frontmost = "org.example.Editor";
  press();
  speak(tone(1.0));
  release();
  workspace.frontmost = "org.example.Browser";
  loop.advance(1s);
  EXPECT_EQ(*app->state(), EngineState::error(AppState::focusMovedMessage));
  EXPECT_EQ(*app->lastTranscript, "hello world");
  EXPECT_EQ(*app->transcriptionCount, 1);
  EXPECT_EQ(typed(), "");

  // The retry sends it to the application in front now.
  app->retryLastDictation();
  loop.advance(1s);
  EXPECT_EQ(typed(), "hello world");
  EXPECT_EQ(*app->state(), EngineState::idle());
  EXPECT_EQ(app->captureTargetBundleID(), "org.example.Browser");

  textInput.setSecureInputEnabled(true);
  dictate(tone(1.0));
  EXPECT_EQ(*app->state(), EngineState::error(AppState::secureInputMessage));
  EXPECT_EQ(typed(), "hello world") << "nothing more was typed";
  // The count reaches 3 over the first run, the retry and this refused run, so a retry and a
  // refusal each still count a recognition.
  EXPECT_EQ(*app->transcriptionCount, 3);
}

// No frontmost application was recorded at the press, so a later change of the frontmost
// application does not refuse the typing.
TEST_F(AppStateTest, WithoutAFrontmostApplicationTheFocusCheckIsSkipped) {
  startWarm();
  press();
  speak(tone(1.0));
  release();
  workspace.frontmost = "org.example.Browser";
  loop.advance(1s);
  EXPECT_EQ(typed(), "hello world");
}

TEST_F(AppStateTest, PressesWhileBusyAndReleasesOutsideListeningChangeNothing) {
  startWarm();
  // Two seconds of recognition keep the run in transcribing long enough for the second press and
  // release to arrive during it.
  recognition.transcribeTime = 2s;
  press();
  speak(tone(1.0));
  release();
  ASSERT_EQ(*app->state(), EngineState::transcribing());
  press();
  release();
  EXPECT_EQ(*app->state(), EngineState::transcribing());
  // A single microphone start proves the busy press opened no second capture.
  EXPECT_EQ(input.startCount(), 1);
  loop.advance(3s);
  EXPECT_EQ(typed(), "hello world");

  // A release after a refused start leaves the refusal standing.
  models.installed.clear();
  press();
  release();
  EXPECT_EQ(*app->state(), EngineState::error(std::string(TranscriptionModel::parakeetV3.displayName()) +
                                              " not downloaded — open Preferences to get it."));
}

// Runs twice, once with a retry and once with a press as the second attempt. The fixture's text
// input and microphone survive both iterations, so counts are compared with values taken at the
// start of each.
TEST_F(AppStateTest, ADownloadFailureDuringRecognitionOpensNoSecondDictation) {
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "retry" : "press");
    const std::string typedBefore = typed();
    recognition.transcribes.clear();
    const int startsBefore = input.startCount();
    startWarm();
    recognition.transcribeTime = 2s;
    app->downloadModel(TranscriptionModel::smallEN);
    press();
    speak(tone(1.0));
    release();
    ASSERT_EQ(*app->state(), EngineState::transcribing());
    // The newest download is the smallEN one started above; the previous iteration's download
    // stays in the list, hence size minus one.
    models.finish(models.downloads.size() - 1, "offline");
    loop.runUntilIdle();
    ASSERT_EQ(*app->state(), EngineState::error("Download failed: offline"));

    // The first dictation is still being recognized: nothing new starts.
    if (retry) {
      app->retryLastDictation();
    } else {
      press();
    }
    // Three seconds passes the 2 s recognition, so the first dictation finishes while the download
    // error is showing.
    loop.advance(3s);
    release();
    // Exactly one more start: neither the retry nor the press opened the microphone again.
    EXPECT_EQ(input.startCount(), startsBefore + 1);
    EXPECT_FALSE(input.isRunning()) << "the microphone is not left on";
    EXPECT_EQ(recognition.transcribes.size(), 1u);
    EXPECT_EQ(typed(), typedBefore + "hello world") << "the first dictation is typed once";
    EXPECT_EQ(*app->state(), EngineState::idle());

    dictate(tone(1.0));
    EXPECT_EQ(typed(), typedBefore + "hello worldhello world") << "the trigger works again once it has ended";
    app.reset();
  }
}

// The download error replaces the listening state while the microphone still runs; the release
// must still end the capture and type what was said.
TEST_F(AppStateTest, ADownloadFailureWhileListeningStillLetsTheReleaseEndTheCapture) {
  startWarm();
  app->downloadModel(TranscriptionModel::smallEN);
  press();
  speak(tone(1.0));
  models.finish(0, "offline");
  loop.runUntilIdle();
  ASSERT_EQ(*app->state(), EngineState::error("Download failed: offline"));
  ASSERT_TRUE(input.isRunning());

  release();
  loop.advance(1s);
  EXPECT_FALSE(input.isRunning()) << "the microphone is not left on";
  EXPECT_EQ(typed(), "hello world") << "what was said is not lost";
  EXPECT_EQ(savedRecordings(), 1u);
  EXPECT_EQ(*app->state(), EngineState::idle());

  // The same when the microphone was lost as well before the release.
  app->downloadModel(TranscriptionModel::smallEN);
  press();
  speak(tone(1.0));
  // Index 1, because the first download from above remains entry 0.
  models.finish(1, "offline");
  input.fail("unplugged");
  loop.runUntilIdle();
  release();
  loop.advance(1s);
  EXPECT_EQ(typed(), "hello worldhello world");
  EXPECT_EQ(*app->state(), EngineState::idle());
  dictate(tone(1.0));
  EXPECT_EQ(typed(), "hello worldhello worldhello world") << "the trigger still works";
}

// The scripted start failure only shows as an error state; the release afterwards must not clear
// it.
TEST_F(AppStateTest, ARecorderThatCannotStartShowsItsError) {
  startWarm();
  input.startFailure = "The microphone is busy.";
  press();
  EXPECT_TRUE(app->state()->is(Kind::error));
  EXPECT_FALSE(app->state()->message().empty());
  release();
  EXPECT_TRUE(app->state()->is(Kind::error));
}

TEST_F(AppStateTest, SlowNoticeShowsAfterFourSecondsAndEndsWithTheRun) {
  startWarm();
  recognition.transcribeTime = 6s;
  press();
  speak(tone(1.0));
  release();
  log.clear();
  // The slow notice fires 4000 ms after the release: none at 3999 ms, both overlays exactly 1 ms
  // later.
  loop.advance(3999ms);
  EXPECT_EQ(std::count(log.begin(), log.end(), "hud slow"), 0);
  loop.advance(1ms);
  EXPECT_EQ(log, (Log{"hud slow", "panel slow"}));
  // With 6 s of recognition, 7 s after the release the run is over and the slow flag is reset.
  loop.advance(3s);
  EXPECT_EQ(log.back(), "panel normal");
  EXPECT_EQ(*app->state(), EngineState::idle());

  // A quick run never turns slow, and the cancelled notice stays quiet.
  recognition.transcribeTime = 1s;
  log.clear();
  dictate(tone(1.0));
  EXPECT_EQ(std::count(log.begin(), log.end(), "hud slow"), 0);
}

// A failed recognition records no time. The successful runs of 2 s, 1 s and 6 s sort to 1, 2, 6,
// so the median is 2.0 over 3 runs; times are kept per model, so smallEN has none.
TEST_F(AppStateTest, EachRecognitionTimeIsKeptForTheModelsSpeedLine) {
  startWarm();
  const TranscriptionModel model = app->settings().activeModel();
  EXPECT_EQ(app->recognitionTime(model), std::nullopt);
  recognition.answer = {std::nullopt, "Model file not found at /m.bin."};
  dictate(tone(1.0));
  EXPECT_EQ(app->recognitionTime(model), std::nullopt) << "a failed recognition is no time";

  recognition.answer = {"hello world", ""};
  for (const auto time : {2s, 1s, 6s}) {
    recognition.transcribeTime = time;
    dictate(tone(1.0));
  }
  EXPECT_EQ(app->recognitionTime(model), (RecognitionTimes::Median{2.0, 3}));
  EXPECT_EQ(app->recognitionTime(TranscriptionModel::smallEN), std::nullopt);
}

// baseEN is chosen and installed so drafts run while listening. After 1 s of audio no draft
// appears; after 2 s one draft of 32000 samples starts at 1200 ms.
TEST_F(AppStateTest, DraftsRunEverySixTenthsOfASecondOverTheLastThirtySeconds) {
  startWarm([](AppSettings& settings) { settings.model = TranscriptionModel::baseEN; });
  models.installed.insert(TranscriptionModel::baseEN);
  press();
  const platform::TimePoint began = loop.now();
  speak(tone(1.0));
  loop.advance(600ms);
  EXPECT_TRUE(recognition.drafts.empty()) << "1 s is less than the 1.5 s a draft needs";
  speak(tone(1.0));
  loop.advance(600ms);
  ASSERT_EQ(recognition.drafts.size(), 1u);
  EXPECT_EQ(recognition.drafts[0].at - began, 1200ms);
  EXPECT_EQ(recognition.drafts[0].samples, 32000u);
  EXPECT_EQ(app->lastDraftSampleCount(), 32000u);
  EXPECT_EQ(ui.panel->drafts.back(), "draft text");

  // Silence since the last draft is skipped; new speech is drafted again.
  speak(std::vector<float>(8000, 0));
  loop.advance(600ms);
  EXPECT_EQ(recognition.drafts.size(), 1u);
  speak(tone(38.0));
  loop.advance(600ms);
  ASSERT_EQ(recognition.drafts.size(), 2u);
  EXPECT_EQ(recognition.drafts[1].at - began, 2400ms);
  // 40.5 s are captured by now, more than the draft window, so the draft gets only
  // draftWindowSamples.
  EXPECT_EQ(recognition.drafts[1].samples, AppState::draftWindowSamples);
  // lastDraftSampleCount keeps the whole capture: (2 + 38) s × 16000 + 8000 = 648000 samples.
  EXPECT_EQ(app->lastDraftSampleCount(), 16000u * 40 + 8000u);

  release();
  // The release cancels the draft still running, once.
  EXPECT_EQ(recognition.cancelledDrafts, 1);
  loop.advance(5s);
  EXPECT_EQ(recognition.drafts.size(), 2u) << "the loop ends with the release";
}

// The first capture's draft starts at 600 ms and, with 2 s of draft time, answers at 2600 ms,
// after the release at 600 ms and the typing by 800 ms.
TEST_F(AppStateTest, ADraftAnsweredAfterItsCaptureEndedStaysOutOfTheNextCapture) {
  startWarm([](AppSettings& settings) { settings.model = TranscriptionModel::baseEN; });
  models.installed.insert(TranscriptionModel::baseEN);
  recognition.draftTime = 2s;
  press();
  speak(tone(2.0));
  loop.advance(600ms);
  ASSERT_EQ(recognition.drafts.size(), 1u);
  release();
  loop.advance(200ms);
  ASSERT_EQ(typed(), "hello world");

  // The next capture is listening when the first capture's draft comes back.
  ui.panel->drafts.clear();
  press();
  // By now the old draft has answered during the new capture; neither the panel nor the sample
  // count may take it.
  loop.advance(2s);  // past the first draft's answer
  EXPECT_TRUE(ui.panel->drafts.empty()) << "the old draft is not shown over the new capture";
  EXPECT_EQ(app->lastDraftSampleCount(), 0u);
  speak(tone(2.0));
  loop.advance(1s);
  EXPECT_EQ(recognition.drafts.size(), 2u) << "the new capture drafts on its own pace";
}

// Macros apply after clean-up: "Hello, world." becomes "Hello, planet.". A rewrite the guard
// refuses, or a bridge failure, falls back to the recognized text with the macro applied, and the
// run still ends idle.
TEST_F(AppStateTest, CleanupRewritesWithinTheGuardAndAFailureKeepsTheText) {
  models.cleanupInstalled = true;
  startWarm([](AppSettings& settings) {
    settings.cleanupEnabled = true;
    settings.voiceMacros = std::vector<VoiceMacro>{VoiceMacro("world", "planet")};
  });
  bridge->completeOutcomes = {{true, "Hello, world."}};
  dictate(tone(1.0));
  EXPECT_EQ(*app->lastTranscript, "Hello, planet.");

  bridge->completeOutcomes = {{true, "Goodbye everyone."}};
  dictate(tone(1.0));
  EXPECT_EQ(*app->lastTranscript, "hello planet") << "a rewrite the guard refuses keeps the recognized text";

  bridge->completeOutcomes = {{false, "out of memory"}};
  dictate(tone(1.0));
  EXPECT_EQ(*app->lastTranscript, "hello planet");
  EXPECT_EQ(*app->state(), EngineState::idle());
}

// The clean-up model file is removed, so start-up queues its download and a press shows the setup
// notice until that download ends.
TEST_F(AppStateTest, MissingCleanupModelWaitsForItsDownloadThenDictationGoesOnWithoutIt) {
  std::filesystem::remove(cleanupModel);
  startWarm([](AppSettings& settings) { settings.cleanupEnabled = true; });
  ASSERT_EQ(models.downloads.size(), 1u) << "the start-up flow fetches the clean-up model";
  press();
  release();
  EXPECT_EQ(*app->state(),
            EngineState::error("Tolvane Voice is finishing setup (0%) — preparing the cleanup model."));
  // A reported fraction of 0.427 must show as 42%, so the percentage is cut down rather than
  // rounded to 43.
  models.report(0, 0.427);
  loop.runUntilIdle();
  press();
  release();
  EXPECT_EQ(*app->state(),
            EngineState::error("Tolvane Voice is finishing setup (42%) — preparing the cleanup model."));
  EXPECT_EQ(models.downloads.size(), 1u) << "a running download is not started twice";

  // Offline: the download fails, and the trigger works without clean-up.
  models.finish(0, "The Internet connection appears to be offline.");
  loop.runUntilIdle();
  EXPECT_EQ(*app->cleanupNotice, std::string(AppState::cleanupUnavailablePrefix) +
                                     "The Internet connection appears to be offline.");
  dictate(tone(1.0));
  EXPECT_EQ(typed(), "hello world");
  EXPECT_EQ(models.downloads.size(), 2u) << "the press tries the download again in the background";
  EXPECT_TRUE(bridge->completions.empty());

  // A successful second download clears the clean-up notice.
  models.finish(1);
  loop.runUntilIdle();
  EXPECT_EQ(*app->cleanupNotice, std::nullopt);
}

// Landing throws with a 0.5 s delay: recognition answers at 100 ms, yet nothing is typed until 600
// ms.
TEST_F(AppStateTest, TypingWaitsForTheThrowToLand) {
  startWarm();
  ui.throwLands = true;
  ui.throwDelay = 0.5;
  press();
  speak(tone(1.0));
  release();
  loop.advance(100ms);  // recognition done, the throw in flight
  EXPECT_EQ(typed(), "");
  loop.advance(499ms);
  EXPECT_EQ(typed(), "");
  log.clear();
  loop.advance(1ms);
  EXPECT_EQ(typed(), "hello world");
  // The fourth entry after the log was cleared is the impact, so typing comes before the impact in
  // the fan-out.
  EXPECT_EQ(log.at(3), "throw impact") << "the impact follows the typing";
}

// With no saved recording the retry changes no state and calls no recognition.
TEST_F(AppStateTest, RetryWithoutARecordingDoesNothing) {
  startWarm();
  app->retryLastDictation();
  loop.runUntilIdle();
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(recognition.transcribes.empty());
}

TEST_F(AppStateTest, RetryOfAnUnreadableRecordingShowsWhy) {
  startWarm();
  const auto broken = recordings.directory() / "dictation-20260101-000000-000.wav";
  // A WAV file holding only its four-byte header tag cannot be read, so the retry must report
  // corruptFileMessage.
  std::ofstream(broken) << "RIFF";
  app->retryLastDictation();
  loop.runUntilIdle();
  EXPECT_EQ(*app->state(), EngineState::error(RecordingStore::corruptFileMessage));
}

// With landing off the sample throw has no target; with the animation setting off it is refused
// with its own message.
TEST_F(AppStateTest, SampleThrowAndPausedHotkey) {
  startWarm();
  app->tryThrow();
  EXPECT_EQ(*app->state(), EngineState::error(AppState::noThrowTargetMessage));
  app->settings().throwAnimation = false;
  app->tryThrow();
  EXPECT_EQ(*app->state(), EngineState::error(AppState::throwingOffMessage));

  ui.throwLands = true;
  ui.throwDelay = 0.3;
  log.clear();
  app->tryThrow();
  // The arm call comes 450 ms after the launch, and the impact follows after the 0.3 s delay
  // returned by armImpact.
  loop.advance(449ms);
  EXPECT_EQ(log, (Log{"throw launch"}));
  loop.advance(1ms);
  EXPECT_EQ(log.back(), "throw arm");
  loop.advance(300ms);
  EXPECT_EQ(log.back(), "throw impact");

  // While the hotkey is paused for recording a press starts no capture; reloadHotkey restores it.
  app->pauseHotkeyForRecording();
  EXPECT_FALSE(app->isHotkeyListening());
  press();
  EXPECT_FALSE(app->state()->is(Kind::listening));
  app->reloadHotkey();
  press();
  EXPECT_TRUE(app->state()->is(Kind::listening));
}

}  // namespace
}  // namespace tolvane::test
