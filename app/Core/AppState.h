#pragma once
// The dictation coordinator: the one object that owns the services of the
// dictation pipeline (settings, permissions, recorder, recognition, clean-up,
// text insertion, hotkey listener, output muter), creates the overlays and
// windows, publishes what they show, runs the start-up flow, drives each
// dictation from the trigger's press to the typed text, and keeps the models
// ready. Every assignment of the dictation state is fanned out, at once and
// in order, to the HUD, the transcript panel, the failure notice, the throw
// animation and the output muter.
//
// Main thread only. Work that outlives a call (key callbacks, timers, the
// start-up block, recognition and download completions) holds the coordinator
// weakly and does nothing once it is gone; the clean-up and draft-model
// downloads keep it alive until they end.
//
// AppState.cpp holds construction, the fan-out and the start-up flow;
// AppStateDictation.cpp the dictation run; AppStateModels.cpp the model
// readiness and warm-up.

#include "app/Core/AppSettings.h"
#include "app/Core/AudioRecorder.h"
#include "app/Core/EngineState.h"
#include "app/Core/HotkeyManager.h"
#include "app/Core/ModelInstaller.h"
#include "app/Core/PermissionsManager.h"
#include "platform/core/Published.h"
#include "app/Core/RecognitionService.h"
#include "app/Core/RecognitionTimes.h"
#include "app/Core/RecordingStore.h"
#include "app/Core/SystemAudioMuter.h"
#include "app/Core/TextInjector.h"
#include "app/Core/UserInterface.h"
#include "app/Refinement/CleanupEngine.h"
#include "platform/core/MainLoop.h"
#include "platform/workspace/Workspace.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AudioInput;
class Folders;
class KeyEventTapFactory;
class OutputMute;
class Permissions;
class Relocation;
class TextInput;
}  // namespace platform

namespace tolvane {

class RelocationHost;

class AppState : public std::enable_shared_from_this<AppState> {
public:
  // What the coordinator stands on. Every reference must outlive it.
  struct Services {
    platform::MainLoop& mainLoop;
    AppSettings::Services settings;
    platform::OutputMute& output;
    platform::Permissions& permissions;
    platform::AudioInput& audioInput;
    const platform::Folders& folders;
    RecognitionService& recognition;
    ModelInstaller& models;
    std::shared_ptr<CleanupEngine> cleanup;
    platform::TextInput& textInput;
    platform::KeyEventTapFactory& keyTaps;
    platform::Workspace& workspace;
    RecordingStore& recordings;
    platform::Relocation& relocation;
    RelocationHost& relocationHost;
    UserInterface& userInterface;
  };

  // Dictation messages shown through the error state.
  static constexpr const char* modelMissingSuffix = " not downloaded — open Preferences to get it.";
  static constexpr const char* finishingSetupPrefix = "Tolvane Voice is finishing setup";
  static constexpr const char* finishingSetupSuffix = " — preparing the cleanup model.";
  static constexpr const char* focusMovedMessage =
      "Focus moved during dictation — transcript kept. Redictate last recording to insert it here.";
  static constexpr const char* secureInputMessage =
      "Secure input is active — transcript kept. Redictate last recording once it's off.";
  static constexpr const char* noThrowTargetMessage =
      "No window to throw into. A dictation here would insert normally, with no animation.";
  static constexpr const char* throwingOffMessage =
      "Throwing is switched off, so this does nothing. Turn it on above to try it.";
  static constexpr const char* downloadFailedPrefix = "Download failed: ";
  // Shown beside the status while dictation goes on without its clean-up
  // model, which could not be downloaded; followed by the download's error.
  static constexpr const char* cleanupUnavailablePrefix =
      "Dictating without cleanup: its model could not be downloaded. ";

  // Timing of the run and the warm-up.
  static constexpr platform::Duration draftInterval = std::chrono::milliseconds(600);
  static constexpr std::size_t draftMinSamples = 24000;    // 1.5 s at 16 kHz
  static constexpr std::size_t draftWindowSamples = 480000;  // 30 s at 16 kHz
  static constexpr platform::Duration slowNoticeDelay = std::chrono::seconds(4);
  static constexpr platform::Duration sampleThrowHold = std::chrono::milliseconds(450);
  static constexpr platform::Duration permissionPollInterval = std::chrono::seconds(1);
  static constexpr platform::Duration warmupTick = std::chrono::nanoseconds(1'000'000'000 / 30);
  static constexpr double warmupWindowHoldSeconds = 2.0;
  static constexpr double firstWarmupSeconds = 8.0;
  static constexpr const char* warmupKeyPrefix = "warmupSeconds.";

  // Builds the coordinator in the design's order (settings loaded from the
  // user defaults, hotkey listener started) and schedules the start-up flow
  // on the main loop. The new coordinator becomes current().
  static std::shared_ptr<AppState> create(Services services);
  // The live coordinator, if any.
  static std::shared_ptr<AppState> current();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // --- Observable state, read by the menu, the windows and the overlays.
  platform::ChangeNotifier objectWillChange;
  const platform::Published<EngineState>& state() const { return state_; }
  // Subscribes to the state as Published::subscribe does; assigning goes
  // through setState only, so that no assignment skips the fan-out.
  [[nodiscard]] platform::Subscription observeState(platform::Published<EngineState>::Handler handler) {
    return state_.subscribe(std::move(handler));
  }
  // Assigns the state and fans it out, also when it repeats the current one.
  void setState(EngineState state);

  platform::Published<bool> isPrewarming{false, &objectWillChange};
  platform::Published<std::string> lastTranscript{"", &objectWillChange};
  platform::Published<int> transcriptionCount{0, &objectWillChange};
  platform::Published<std::vector<std::string>> droppedVocabularyTerms{{}, &objectWillChange};
  platform::Published<std::optional<std::filesystem::path>> lastRecordingURL{std::nullopt, &objectWillChange};
  // Each present while its job runs; a second request returns while present.
  platform::Published<std::optional<double>> downloadProgress{std::nullopt, &objectWillChange};
  platform::Published<std::optional<double>> cleanupDownloadProgress{std::nullopt, &objectWillChange};
  platform::Published<std::optional<double>> draftModelDownloadProgress{std::nullopt, &objectWillChange};
  platform::Published<std::optional<double>> warmupProgress{std::nullopt, &objectWillChange};
  platform::Published<std::string> setupTitle{"Loading voice engine", &objectWillChange};
  platform::Published<std::string> setupDetail{"Preparing offline dictation", &objectWillChange};
  platform::Published<std::string> setupFootnote{"This runs locally on this computer.", &objectWillChange};
  // Present while dictation runs without clean-up because its model could
  // not be downloaded (cleanupUnavailablePrefix + the error).
  platform::Published<std::optional<std::string>> cleanupNotice{std::nullopt, &objectWillChange};

  // The first present of the three download fractions and the warm-up fraction.
  std::optional<double> setupProgress() const;
  bool setupProgressIsDownload() const;
  bool needsModelDownload();

  AppSettings& settings() { return *settings_; }
  // The model store's install state and sizes, as the preferences show them.
  ModelInstaller& models() { return services_.models; }
  // How long recognition took for the last dictations with `model` here.
  std::optional<RecognitionTimes::Median> recognitionTime(TranscriptionModel model) const {
    return RecognitionTimes::median(services_.settings.defaults, model);
  }
  PermissionsManager& permissions() { return *permissions_; }
  const std::optional<std::string>& captureTargetBundleID() const { return captureTargetBundleID_; }
  std::size_t lastDraftSampleCount() const { return lastDraftSampleCount_; }
  bool isHotkeyListening() const { return hotkey_ && hotkey_->isListening(); }

  // --- Commands of the menu, the preferences and the permissions window.
  void reloadHotkey();
  void showPreferences();
  void showPermissionsWindow();
  void openRecordingsFolder();
  void cleanupSettingChanged();
  void hudDisplayModeChanged();
  // Downloads `model`, then warms it up when it is the active model. `done`
  // (optional) runs when all of it has ended, also when it returned at once.
  // While another model's download runs this returns at once, unless the
  // user has made `model` the active one instead of the model being
  // fetched: that download is cancelled and this one takes its place.
  void downloadModel(TranscriptionModel model, std::function<void()> done = {});
  void retryLastDictation();
  void pauseHotkeyForRecording();
  // Cancels every model download still running (the application quits;
  // the clean-up and draft downloads would otherwise keep the coordinator
  // and their transfers alive until they end).
  void cancelDownloads();
  void tryThrow();
  void previewFailureNotice();

  // --- The trigger: what the hotkey's press and release start on the main loop.
  void beginCapture();
  void endCapture();

private:
  struct PendingTask;  // a cancellable chain of timers

  explicit AppState(Services services);

  // Construction and start-up (AppState.cpp).
  void configureHotkey();
  void setupPermissionsFlow();
  void runStartupFlow();
  void pollPermissions();
  void fanOut(const EngineState& state);

  // Numbers a new download of one kind and returns its progress handler,
  // which writes into `progress` only while that download is the newest of
  // its kind and still running (AppStateModels.cpp).
  using ProgressField = platform::Published<std::optional<double>> AppState::*;
  using GenerationCounter = std::uint64_t AppState::*;
  std::function<void(double)> newDownloadProgress(ProgressField progress, GenerationCounter counter);

  // The dictation run (AppStateDictation.cpp).
  void endCaptureAndProcess(std::function<void()> done);
  void finishCapture();
  void startDraftLoop();
  void scheduleDraftPass(const std::shared_ptr<PendingTask>& task);
  void runDraftPass(const std::shared_ptr<PendingTask>& task);
  void cancelDraftLoop();
  // `done` gets the description of an error that ended the run, else nothing.
  void transcribeAndInject(std::vector<float> samples, std::function<void(std::optional<std::string>)> done);
  void refine(std::string text, std::function<void(std::string)> done);
  void insertFinalText(const std::string& text, std::function<void(std::optional<std::string>)> done);
  void setSlow(bool slow);

  // Model readiness (AppStateModels.cpp).
  void startUpWarmup();
  void warmUpBehindWindow(TranscriptionModel model);
  void ensureCleanupModel();
  void ensureDraftModel();
  // Fetches the voice-activity model in the background when a Whisper model
  // is active and it is missing; silent, and dictation never waits for it.
  void ensureVoiceActivityModel();
  // A fresh cancellation source for a download of one kind, after cancelling
  // the one before it.
  platform::CancellationToken newDownloadCancellation(std::unique_ptr<platform::CancellationSource>& source);
  void prewarmCleanup(bool useGPU);
  void migrateToParakeetIfWanted();
  void presentLanguageNoticeIfNeeded();
  void setLoadingWhisper(TranscriptionModel model);
  void setDownloadingWhisper(TranscriptionModel model);
  void setLoadingCleanupLLM();
  void beginWarmupProgress(TranscriptionModel model);
  void endWarmupProgress(TranscriptionModel model, double elapsed);
  void finishLaunchWindow();
  void showLaunchWindow();
  double secondsSince(platform::TimePoint start) const;

  Services services_;
  platform::MainLoop& loop_;
  platform::Published<EngineState> state_{EngineState::idle(), &objectWillChange};
  std::unique_ptr<SystemAudioMuter> audioMuter_;
  std::unique_ptr<LaunchWindowController> launchWindow_;
  std::optional<platform::MainLoop::TimerId> warmupTimer_;
  std::shared_ptr<AppSettings> settings_;
  std::unique_ptr<PermissionsManager> permissions_;
  std::unique_ptr<AudioRecorder> recorder_;
  RecognitionService& whisper_;
  std::shared_ptr<CleanupEngine> cleanup_;
  std::unique_ptr<TextInjector> injector_;
  std::unique_ptr<HotkeyManager> hotkey_;
  std::optional<std::string> captureTargetBundleID_;
  std::unique_ptr<OnboardingController> onboarding_;
  std::optional<platform::MainLoop::TimerId> permissionTimer_;
  std::unique_ptr<HUDController> hud_;
  std::unique_ptr<TranscriptPanelController> transcriptPanel_;
  std::unique_ptr<ErrorToastController> errorToast_;
  std::unique_ptr<ThrowController> throwOverlay_;
  std::unique_ptr<PreferencesController> preferences_;
  std::shared_ptr<PendingTask> draftTask_;
  std::size_t lastDraftSampleCount_ = 0;
  std::shared_ptr<PendingTask> slowNoticeTask_;
  // True from the start of a capture (or a retry) until that dictation's run
  // has ended. A download failure can put the state in error meanwhile; the
  // trigger and the retry still wait, so that the run's end cannot land on a
  // newer one.
  bool runInFlight_ = false;
  // True from the recorder's start to the release that ends the capture,
  // whatever the state shows meanwhile (the recorder may also have stopped
  // by itself when its device was lost).
  bool captureOpen_ = false;
  // The description of the last failed clean-up download, until one succeeds.
  std::optional<std::string> cleanupDownloadFailure_;
  // Identifies the running download of each kind, so that a progress report
  // arriving after its download ended cannot mark it as running again. One
  // counter per kind: the three kinds run side by side.
  std::uint64_t speechDownloadGeneration_ = 0;
  std::uint64_t cleanupDownloadGeneration_ = 0;
  std::uint64_t draftDownloadGeneration_ = 0;
  // The speech model whose download runs (while downloadProgress is present).
  std::optional<TranscriptionModel> speechDownloadModel_;
  bool voiceActivityDownloadRunning_ = false;
  // Cancel the downloads of each kind: when the user chooses another model
  // or quits (the coordinator goes away).
  std::unique_ptr<platform::CancellationSource> speechDownloadCancel_;
  std::unique_ptr<platform::CancellationSource> cleanupDownloadCancel_;
  std::unique_ptr<platform::CancellationSource> draftDownloadCancel_;
  std::unique_ptr<platform::CancellationSource> voiceActivityDownloadCancel_;
};

}  // namespace tolvane
