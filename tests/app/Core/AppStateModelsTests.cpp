// Model readiness through the coordinator: the start-up warm-up with its
// estimated progress and remembered duration, the start-up download,
// downloads from the preferences, the draft model and the one-time switch to
// Parakeet with its language notice.

#include "tests/app/Core/AppStateFixture.h"

namespace tolvane::test {
namespace {

// Stored as seconds under this key; each warm-up case either sets it or removes it before creating
// the coordinator, and then reads back what the finished warm-up left there.
const std::string parakeetKey = "warmupSeconds." + std::string(TranscriptionModel::parakeetV3.rawValue());

// Each case recreates the coordinator with a stored duration and a scripted warm-up length. For
// example, stored 3 s with a 5 s warm-up paces the bar for 3 s and then stores 3 + (5 − 3) / 2 =
// 4. With nothing stored the pace is 8 s and the measured 3 s is stored as it is. A stored 0.2 s
// is paced for the 1 s floor and stays 0.2, since half of a zero difference adds nothing.
TEST_F(AppStateTest, WarmupIsPacedByTheRememberedDurationAndConvergesOnIt) {
  struct Case {
    std::optional<double> stored;
    platform::Duration warmup;
    double pacedFor;
    double storedAfter;
  };
  const Case cases[] = {
      {std::nullopt, 3s, 8.0, 3.0},  // first warm-up: paced for 8 s
      {3.0, 5s, 3.0, 4.0},           // halves the difference
      {0.2, 200ms, 1.0, 0.2},        // paced for at least 1 s
  };
  for (const auto& c : cases) {
    // The three cases pace for 8, 3 and 1 s, so this value alone tells which case failed.
    SCOPED_TRACE(c.pacedFor);
    if (c.stored) {
      defaults.setDouble(parakeetKey, *c.stored);
    } else {
      defaults.remove(parakeetKey);
    }
    recognition.prewarmTime = c.warmup;
    log.clear();
    // The coordinator has to be recreated for each case because the stored duration set above is
    // read when it starts; the reset at the end of the loop ends the previous one.
    app = AppState::create(services());
    loop.runUntilIdle();
    EXPECT_TRUE(*app->isPrewarming);
    EXPECT_EQ(*app->setupTitle, "Loading " + std::string(TranscriptionModel::parakeetV3.setupName()));
    EXPECT_EQ(*app->setupDetail, std::string(TranscriptionModel::parakeetV3.rawValue()) +
                                     " · warming local transcription engine");
    EXPECT_EQ(*app->setupFootnote, "Using CPU mode: this build has no GPU acceleration.");
    EXPECT_EQ(*app->warmupProgress, 0.0);
    EXPECT_FALSE(app->setupProgressIsDownload());

    // Halfway through the warm-up the bar shows 1 − e^(−2.6·t/expected); it
    // reaches 0.926 at the expected time.
    const platform::Duration half = c.warmup / 2;
    loop.advance(half);
    // Case 2 as an example: half = 2.5 s, so 1 − e^(−2.6·2.5/3) ≈ 0.885. Case 1: half = 1.5 s, so
    // 1 − e^(−2.6·1.5/8) ≈ 0.386.
    EXPECT_NEAR(**app->warmupProgress, 1 - std::exp(-2.6 * std::chrono::duration<double>(half).count() / c.pacedFor),
                1e-3);
    // Ten more seconds outlasts every case's remaining warm-up and the two-second hold, so the
    // warm-up has ended and its new duration has been written.
    loop.advance(10s);
    EXPECT_FALSE(*app->isPrewarming);
    EXPECT_NEAR(*defaults.doubleValue(parakeetKey), c.storedAfter, 1e-9);
    app.reset();
  }
}

// A 300 ms warm-up sets the bar to 1.0 the moment it ends, but the window stays up until two
// seconds after the warm-up began. Here 300 + 1699 = 1999 ms keeps it up, and one more millisecond
// closes it and clears the progress.
TEST_F(AppStateTest, WarmupWindowStaysUpTwoSecondsAndRecordsTheDuration) {
  recognition.prewarmTime = 300ms;
  start();
  // The message says the window's show was logged before the log was cleared, so the dismissal
  // checked later is the only entry expected.
  EXPECT_EQ(log, Log{}) << "the window was shown before the log was cleared";
  loop.advance(300ms);
  EXPECT_EQ(*app->warmupProgress, 1.0);
  EXPECT_NEAR(*defaults.doubleValue(parakeetKey), 0.3, 1e-9);
  loop.advance(1699ms);
  EXPECT_TRUE(*app->isPrewarming) << "held for two seconds after the warm-up began";
  loop.advance(1ms);
  EXPECT_FALSE(*app->isPrewarming);
  EXPECT_EQ(*app->warmupProgress, std::nullopt);
  EXPECT_EQ(log, (Log{"launch window dismiss"}));
  EXPECT_EQ(recognition.prewarms, (std::vector<TranscriptionModel>{TranscriptionModel::parakeetV3}));

  // A slow warm-up closes the window as soon as it ends, and the bar stops at 0.98.
  defaults.setDouble(parakeetKey, 1.0);
  // With 1 s stored, a 4 s warm-up runs past both its pace and the two-second hold.
  recognition.prewarmTime = 4s;
  start();
  loop.advance(3s);
  // At 3 s the formula would give 1 − e^(−7.8) ≈ 0.9996, but the bar is held at 0.98 until the
  // warm-up actually ends.
  EXPECT_EQ(*app->warmupProgress, 0.98);
  loop.advance(1s);
  EXPECT_FALSE(*app->isPrewarming);
  // 1.0 + (4 − 1) / 2 = 2.5, the same halving rule as in the paced cases.
  EXPECT_NEAR(*defaults.doubleValue(parakeetKey), 2.5, 1e-9);
}

// With no model installed, start-up begins one Parakeet download and marks its progress as 0
// straight away. A second request for the same model starts nothing new.
TEST_F(AppStateTest, StartupDownloadIsJoinedByALaterRequestAndItsFailureIsShown) {
  models.installed.clear();
  start();
  ASSERT_EQ(models.downloads.size(), 1u);
  EXPECT_TRUE(*app->isPrewarming);
  EXPECT_EQ(*app->downloadProgress, 0.0) << "marked as running before the first report";
  EXPECT_EQ(*app->setupTitle, "Downloading " + std::string(TranscriptionModel::parakeetV3.setupName()));
  EXPECT_EQ(*app->setupDetail, std::string(TranscriptionModel::parakeetV3.rawValue()) + " · about 1200 MB");
  EXPECT_EQ(*app->setupFootnote,
            "Speech-to-text model from VEVORA Parakeet, run on this computer's processor. Audio stays on this computer.");
  EXPECT_TRUE(app->setupProgressIsDownload());
  EXPECT_TRUE(app->needsModelDownload());

  bool joined = false;
  app->downloadModel(TranscriptionModel::parakeetV3, [&] { joined = true; });
  // The callback has already run by the time the joining call returns.
  EXPECT_TRUE(joined);
  EXPECT_EQ(models.downloads.size(), 1u) << "the preferences' request joins the running download";

  models.report(0, 0.5);
  loop.runUntilIdle();
  EXPECT_EQ(app->setupProgress(), 0.5);
  models.finish(0, "The Internet connection appears to be offline.");
  // This report arrives after the finish and must not bring the cleared progress back.
  models.report(0, 0.6);  // a report that arrives after the end
  loop.runUntilIdle();
  EXPECT_EQ(*app->downloadProgress, std::nullopt);
  EXPECT_FALSE(*app->isPrewarming);
  EXPECT_EQ(*app->state(), EngineState::error("Download failed: The Internet connection appears to be offline."));
  EXPECT_NE(std::find(log.begin(), log.end(), "toast Download failed: The Internet connection appears to be offline."),
            log.end());

  // The preferences start another download from the error state.
  app->downloadModel(TranscriptionModel::parakeetV3);
  // A new download request takes the coordinator out of the failure's error state and back to idle
  // before the fetch begins.
  EXPECT_EQ(*app->state(), EngineState::idle());
  ASSERT_EQ(models.downloads.size(), 2u);
  models.finish(1);
  loop.runUntilIdle();
  // A single warm-up entry shows that the failed first download warmed nothing up; only the
  // successful retry did.
  EXPECT_EQ(recognition.prewarms, (std::vector<TranscriptionModel>{TranscriptionModel::parakeetV3}))
      << "the active model is warmed up after its download";
}

// Once the start-up download finishes, the same window switches from the download texts to the
// warm-up texts, with the bar starting again at 0.
TEST_F(AppStateTest, StartupDownloadThenWarmsUpBehindTheWindow) {
  models.installed.clear();
  start();
  models.finish(0);
  loop.runUntilIdle();
  EXPECT_EQ(*app->downloadProgress, std::nullopt);
  EXPECT_EQ(*app->setupTitle, "Loading " + std::string(TranscriptionModel::parakeetV3.setupName()));
  EXPECT_EQ(*app->warmupProgress, 0.0);
  loop.advance(2s);
  EXPECT_FALSE(*app->isPrewarming);
}

// After startWarm the active model is Parakeet, so finishing a smallEN download warms nothing up,
// and the detail line keeps naming smallEN after it ends.
TEST_F(AppStateTest, DownloadingAnotherModelWarmsNothingUp) {
  startWarm();
  recognition.prewarms.clear();
  app->downloadModel(TranscriptionModel::smallEN);
  EXPECT_EQ(*app->setupDetail, std::string(TranscriptionModel::smallEN.rawValue()) + " · about 141 MB");
  EXPECT_EQ(*app->setupFootnote, "Speech-to-text model from whisper.cpp. Audio stays on this computer.");
  models.finish(0);
  loop.runUntilIdle();
  EXPECT_TRUE(recognition.prewarms.empty());
  EXPECT_EQ(*app->setupDetail, std::string(TranscriptionModel::smallEN.rawValue()) + " · about 141 MB");
}

// mediumEN is active and installed, so the only download at start-up is baseEN, the draft model. A
// display-mode change while it runs starts no second download. After the failure its progress is
// cleared, and the next change starts a fresh attempt.
TEST_F(AppStateTest, LiveTranscriptModeFetchesTheDraftModelOnce) {
  models.installed.insert(TranscriptionModel::mediumEN);
  start([](AppSettings& settings) { settings.model = TranscriptionModel::mediumEN; });
  ASSERT_EQ(models.downloads.size(), 1u);
  EXPECT_EQ(models.downloads[0].model, TranscriptionModel::baseEN);
  EXPECT_EQ(*app->draftModelDownloadProgress, 0.0);
  app->hudDisplayModeChanged();
  EXPECT_EQ(models.downloads.size(), 1u);
  models.finish(0, "offline");
  loop.runUntilIdle();
  EXPECT_EQ(*app->draftModelDownloadProgress, std::nullopt);
  app->hudDisplayModeChanged();
  EXPECT_EQ(models.downloads.size(), 2u);
}

// Download indices are 0 = cleanup model (no transcription model), 1 = draft model, 2 = smallEN.
// Each report lands in its own progress field.
TEST_F(AppStateTest, DownloadsOfEachKindReportTheirOwnProgressSideBySide) {
  models.installed.insert(TranscriptionModel::mediumEN);
  start([](AppSettings& settings) {
    settings.model = TranscriptionModel::mediumEN;
    settings.cleanupEnabled = true;
  });
  ASSERT_EQ(models.downloads.size(), 2u);
  ASSERT_EQ(models.downloads[0].model, std::nullopt) << "the clean-up model first";
  ASSERT_EQ(models.downloads[1].model, TranscriptionModel::baseEN) << "then the draft model";
  app->downloadModel(TranscriptionModel::smallEN);
  ASSERT_EQ(models.downloads.size(), 3u);

  models.report(0, 0.25);
  models.report(1, 0.5);
  models.report(2, 0.75);
  loop.runUntilIdle();
  EXPECT_EQ(*app->cleanupDownloadProgress, 0.25) << "a later download of another kind does not silence this one";
  EXPECT_EQ(*app->draftModelDownloadProgress, 0.5);
  EXPECT_EQ(*app->downloadProgress, 0.75);
  press();
  // Pressing while setup runs is refused with the cleanup download's 25%, not with the draft
  // model's or smallEN's progress.
  EXPECT_EQ(*app->state(),
            EngineState::error("Tolvane Voice is finishing setup (25%) — preparing the cleanup model."));
}

// Because the cleanup model is already installed, switching clean-up on loads it through the
// bridge once, with loading texts and no download progress.
TEST_F(AppStateTest, CleanupSwitchedOnWithItsModelLoadsItInTheBackground) {
  models.cleanupInstalled = true;
  startWarm();
  app->settings().cleanupEnabled = true;
  app->cleanupSettingChanged();
  EXPECT_EQ(*app->setupTitle, "Loading Qwen2.5 1.5B Instruct cleanup LLM");
  EXPECT_EQ(*app->setupDetail, "qwen2.5-1.5b-instruct-q4_k_m.gguf · warming local cleanup engine");
  EXPECT_EQ(*app->cleanupDownloadProgress, std::nullopt);
  EXPECT_EQ(bridge->loads.size(), 1u);
  EXPECT_TRUE(models.downloads.empty());
}

// The preferred list includes Chinese, Japanese and Korean, and alertAnswer = 1 picks the second
// button, so the migration ends on Whisper Large v3 Turbo rather than Parakeet.
TEST_F(AppStateTest, ParakeetSwitchShowsTheLanguageNoticeOnceAndHonoursTheAnswer) {
  preferred = {"en-US", "ja-JP", "ko-KR", "zh-CN"};
  ui.alertAnswer = 1;
  models.installed = {TranscriptionModel::baseEN};
  start([](AppSettings& settings) {
    settings.model = TranscriptionModel::baseEN;
    settings.parakeetMigrationDone = false;
  });
  ASSERT_EQ(models.downloads.size(), 1u);
  const std::size_t migration = 0;
  ASSERT_EQ(models.downloads[migration].model, TranscriptionModel::parakeetV3);
  // Only after the Parakeet migration download finishes does the notice appear.
  models.finish(migration);
  loop.runUntilIdle();

  ASSERT_EQ(ui.alerts.size(), 1u);
  EXPECT_EQ(ui.alerts[0].messageText, "Dictation is now about 15× faster");
  EXPECT_NE(ui.alerts[0].informativeText.find("It does not cover Chinese, Japanese and Korean, and it will not"),
            std::string::npos)
      << ui.alerts[0].informativeText;
  EXPECT_EQ(ui.alerts[0].buttons,
            (std::vector<std::string>{"Keep Parakeet (x15 speed)", "Switch to Whisper Large v3 Turbo"}));
  // Both flags are set whatever button is chosen; the restart at the end depends on them to skip
  // the notice.
  EXPECT_TRUE(*app->settings().parakeetMigrationDone);
  EXPECT_TRUE(*app->settings().languageNoticeShown);
  EXPECT_EQ(*app->settings().model, TranscriptionModel::largeV3Turbo);
  ASSERT_EQ(models.downloads.back().model, TranscriptionModel::largeV3Turbo) << "the chosen model is fetched";
  EXPECT_EQ(*app->downloadProgress, 0.0);
  models.finish(models.downloads.size() - 1);
  loop.runUntilIdle();
  EXPECT_EQ(recognition.prewarms.back(), TranscriptionModel::largeV3Turbo);

  app.reset();
  ui.alerts.clear();
  start();
  EXPECT_TRUE(ui.alerts.empty()) << "the notice is shown once";
}

// With a Whisper model active the warm-up fetches the voice-activity model
// once, silently; with Parakeet it never does. A failed or running fetch
// never stands in dictation's way.
TEST_F(AppStateTest, WarmupFetchesTheVoiceActivityModelForWhisperOnly) {
  // With Parakeet active, start-up requests no voice-activity model even though none is installed;
  // the coordinator is then rebuilt with baseEN.
  models.voiceActivityInstalled = false;
  models.installed.insert(TranscriptionModel::baseEN);
  start();
  EXPECT_TRUE(models.voiceActivityDownloads.empty()) << "Parakeet needs no voice-activity model";
  app.reset();

  startWarm([](AppSettings& settings) { settings.model = TranscriptionModel::baseEN; });
  ASSERT_EQ(models.voiceActivityDownloads.size(), 1u);
  EXPECT_EQ(*app->downloadProgress, std::nullopt) << "no progress is shown for it";
  EXPECT_EQ(app->state()->kind(), EngineState::Kind::idle);

  dictate(tone(1.0));
  // The voice-activity fetch is still running here, and the dictation is typed anyway.
  EXPECT_EQ(typed(), "hello world") << "dictation does not wait for the fetch";

  // The failed fetch leaves the engine idle and shows no error.
  models.finishVoiceActivity(0, "offline");
  loop.runUntilIdle();
  EXPECT_EQ(app->state()->kind(), EngineState::Kind::idle) << "a failed fetch shows nothing";
  dictate(tone(1.0));
  EXPECT_EQ(typed(), "hello worldhello world");
  EXPECT_EQ(models.voiceActivityDownloads.size(), 1u) << "a dictation does not fetch it again";
}

// Choosing another model while a download runs cancels it and fetches the
// new one; quitting cancels what still runs.
TEST_F(AppStateTest, ChoosingAnotherModelOrQuittingCancelsDownloads) {
  models.installed.clear();
  // Nothing is installed, so start-up fetches smallEN plus the voice-activity model, since smallEN
  // is a Whisper model.
  models.voiceActivityInstalled = false;
  start([](AppSettings& settings) {
    settings.model = TranscriptionModel::smallEN;
    settings.parakeetMigrationDone = true;
  });
  const auto downloadOf = [&](TranscriptionModel model) -> const ScriptedModels::Download* {
    for (const auto& download : models.downloads) {
      if (download.model == model) return &download;
    }
    return nullptr;
  };
  const std::size_t before = models.downloads.size();
  ASSERT_NE(downloadOf(TranscriptionModel::smallEN), nullptr);
  ASSERT_EQ(models.voiceActivityDownloads.size(), 1u);
  EXPECT_TRUE(*app->isPrewarming);

  app->settings().model = TranscriptionModel::mediumEN;
  app->downloadModel(TranscriptionModel::mediumEN);
  ASSERT_EQ(models.downloads.size(), before + 1);
  ASSERT_NE(downloadOf(TranscriptionModel::mediumEN), nullptr);
  EXPECT_TRUE(downloadOf(TranscriptionModel::smallEN)->cancellation.isCancelled());
  EXPECT_FALSE(downloadOf(TranscriptionModel::mediumEN)->cancellation.isCancelled());

  // The cancelled download's end neither shows an error nor clears the new
  // download's progress; it closes the warm-up window it opened.
  const auto small = static_cast<std::size_t>(downloadOf(TranscriptionModel::smallEN) - models.downloads.data());
  models.finish(small, "The download of ggml-small.en.bin was cancelled.");
  loop.runUntilIdle();
  EXPECT_EQ(app->state()->kind(), EngineState::Kind::idle);
  // The 0.0 is the new mediumEN download's progress; the cancelled smallEN end left it alone.
  EXPECT_EQ(*app->downloadProgress, 0.0);
  EXPECT_FALSE(*app->isPrewarming);

  // A download of a model that is not the active one still joins.
  app->downloadModel(TranscriptionModel::largeV3Turbo);
  // The count is still before + 1 because largeV3Turbo was joined rather than started.
  EXPECT_EQ(models.downloads.size(), before + 1);

  app->cancelDownloads();  // as at quit
  // Every model download is cancelled, whatever its state, and so is the voice-activity fetch.
  for (const auto& download : models.downloads) EXPECT_TRUE(download.cancellation.isCancelled());
  EXPECT_TRUE(models.voiceActivityDownloads[0].cancellation.isCancelled());
}

}  // namespace
}  // namespace tolvane::test
