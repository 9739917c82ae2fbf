// The coordinator's shell: construction, the start-up flow, the permission
// poll and the commands of the menu; and the dictation state's texts.

#include "tests/app/Core/AppStateFixture.h"

#include "TolvaneKit/Updater/TolvaneUpdater.h"

namespace tolvane::test {
namespace {

// Only listening, transcribing and injecting count as busy. Two error states are equal exactly
// when their messages are.
TEST(EngineStateTest, StatusLinesSymbolsAndBusyness) {
  struct Case {
    EngineState state;
    std::string line;
    std::string symbol;
    bool busy;
  };
  const Case cases[] = {
      {EngineState::idle(), "Idle", "waveform", false},
      {EngineState::listening(), "Tolvane Listening…", "waveform.badge.mic", true},
      {EngineState::transcribing(), "Dizuruvi Transcribing…", "waveform.path.ecg", true},
      {EngineState::injecting(), "Materializing Text…", "text.cursor", true},
      {EngineState::error("No mic."), "Error: No mic.", "exclamationmark.triangle", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.statusLine(), c.line);
    EXPECT_EQ(c.state.symbolName(), c.symbol);
    EXPECT_EQ(c.state.isBusy(), c.busy);
  }
  EXPECT_EQ(EngineState::error("a"), EngineState::error("a"));
  EXPECT_NE(EngineState::error("a"), EngineState::error("b"));
}

TEST_F(AppStateTest, ConstructionDefersTheStartupFlowToTheMainLoop) {
  // A WAV file named like a dictation is placed in the recordings folder before construction, so
  // the latest recording is already known when the coordinator is built.
  std::ofstream(recordings.directory() / "dictation-20260101-000000-000.wav") << "x";
  app = AppState::create(services());
  EXPECT_EQ(AppState::current(), app);
  EXPECT_TRUE(kit::TolvaneUpdater::shared().isStarted());
  EXPECT_EQ(*app->lastRecordingURL, recordings.latest());
  EXPECT_TRUE(app->isHotkeyListening());
  EXPECT_EQ(ui.hud, nullptr) << "the overlays come with the start-up flow";
  EXPECT_EQ(*app->setupTitle, "Loading voice engine");

  // Before the flow runs, a state change reaches only the muter.
  app->previewFailureNotice();
  EXPECT_TRUE(log.empty());

  loop.runUntilIdle();
  ASSERT_NE(ui.hud, nullptr);
  // Two taps have been created over the run but only one is live, so the first must have been
  // replaced.
  EXPECT_EQ(taps.createdCount(), 2) << "a fresh key tap once the permissions are read";
  EXPECT_EQ(taps.liveCount(), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "onboarding show"), 0) << "everything is granted";

  app.reset();
  EXPECT_EQ(AppState::current(), nullptr);
}

// All three permissions start denied, so onboarding shows once and the poll keeps running. The
// microphone alone rebuilds nothing. Granting accessibility and input monitoring rebuilds the tap
// on the next one-second tick: not at 999 ms, but at 1000 ms.
TEST_F(AppStateTest, PermissionPollRebuildsTheHotkeyOnTheListeningEdgeAndStopsWhenAllAreGranted) {
  permissions.microphone = platform::MicrophoneAuthorization::denied;
  permissions.accessibilityTrusted = false;
  permissions.inputMonitoring = platform::InputMonitoringAccess::denied;
  app = AppState::create(services());
  loop.runUntilIdle();
  EXPECT_EQ(std::count(log.begin(), log.end(), "onboarding show"), 1);
  const int taps0 = taps.createdCount();

  permissions.microphone = platform::MicrophoneAuthorization::authorized;
  loop.advance(1s);
  EXPECT_EQ(taps.createdCount(), taps0) << "the microphone alone does not rebuild the listener";

  permissions.accessibilityTrusted = true;
  permissions.inputMonitoring = platform::InputMonitoringAccess::granted;
  loop.advance(999ms);
  EXPECT_EQ(taps.createdCount(), taps0);
  loop.advance(1ms);
  EXPECT_EQ(taps.createdCount(), taps0 + 1);
  EXPECT_EQ(taps.liveCount(), 1);
  EXPECT_EQ(log.back(), "onboarding close");

  permissions.accessibilityTrusted = false;
  loop.advance(5s);
  // Accessibility was revoked after the poll stopped, so the stale granted value remains.
  EXPECT_TRUE(*app->permissions().accessibility) << "the poll has stopped: no refresh ran since";
}

TEST_F(AppStateTest, MenuCommands) {
  startWarm();
  app->showPreferences();
  app->showPreferences();
  // Two calls make one preferences window but show it twice.
  EXPECT_EQ(ui.preferencesMade, 1) << "the preferences window is reused";
  EXPECT_EQ(std::count(log.begin(), log.end(), "preferences show"), 2);

  app->showPermissionsWindow();
  EXPECT_EQ(log.back(), "onboarding show");

  app->openRecordingsFolder();
  EXPECT_EQ(workspace.openedURLs, (std::vector<std::string>{recordings.directory().string()}));

  // This feed comes before any press, so the recorder is not running and it does not reach the
  // HUD.
  input.feed(tone(0.1));  // not running: nothing
  press();
  input.feed(tone(0.5));
  loop.runUntilIdle();
  ASSERT_FALSE(ui.hud->levels.empty()) << "the recorder's level reaches the HUD";
  EXPECT_GT(ui.hud->levels.back(), 0.1f);
}

TEST_F(AppStateTest, SetupProgressPrefersADownloadOverTheWarmupEstimate) {
  start();
  EXPECT_EQ(app->setupProgress(), 0.0);
  EXPECT_FALSE(app->setupProgressIsDownload());
  app->draftModelDownloadProgress = 0.25;
  // Any download progress takes the place of the warm-up estimate's 0.0 and marks the progress as
  // a download.
  EXPECT_EQ(app->setupProgress(), 0.25);
  EXPECT_TRUE(app->setupProgressIsDownload());
  app->cleanupDownloadProgress = 0.5;
  // With both set, the cleanup download's 0.5 is reported rather than the draft model's 0.25.
  EXPECT_EQ(app->setupProgress(), 0.5);
}

}  // namespace
}  // namespace tolvane::test
