/*
 * Builds the coordinator and runs its start-up. The constructor makes the pipeline services and
 * loads the settings; create() then wires the hotkey and queues the start-up flow, which either
 * hands over to the relocation guard or builds the overlays, readies the models and polls the
 * permissions each second until all are granted. setState and fanOut push each state to the
 * overlays and the output muter. Callbacks hold the coordinator weakly and do nothing once it is
 * gone.
 */
#include "app/Core/AppState.h"

#include "app/Core/AppRelocation.h"
#include "app/Core/PendingTask.h"
#include "TolvaneKit/Updater/TolvaneUpdater.h"

namespace tolvane {
namespace {

std::weak_ptr<AppState>& currentAppState() {
  // A weak pointer, so current() never keeps a coordinator alive and returns null after it is
  // destroyed.
  static std::weak_ptr<AppState> current;
  return current;
}

}  // namespace

AppState::AppState(Services services)
    : services_(std::move(services)),
      loop_(services_.mainLoop),
      audioMuter_(std::make_unique<SystemAudioMuter>(services_.output)),
      permissions_(std::make_unique<PermissionsManager>(services_.permissions)),
      recorder_(std::make_unique<AudioRecorder>(services_.audioInput, services_.mainLoop, services_.folders)),
      whisper_(services_.recognition),
      cleanup_(services_.cleanup),
      injector_(std::make_unique<TextInjector>(services_.textInput)) {
  // Loaded here, after the initializers; the hotkey that reads the bindings is built only in
  // create().
  settings_ = AppSettings::load(services_.settings);
  lastRecordingURL = services_.recordings.latest();
  kit::TolvaneUpdater::shared().start();
}

std::shared_ptr<AppState> AppState::create(Services services) {
  // Plain new because the constructor is private. configureHotkey and setupPermissionsFlow need
  // weak_from_this, which works only once a shared_ptr owns the object, so they cannot run in the
  // constructor.
  std::shared_ptr<AppState> appState(new AppState(std::move(services)));
  appState->configureHotkey();
  appState->setupPermissionsFlow();
  currentAppState() = appState;
  return appState;
}

std::shared_ptr<AppState> AppState::current() { return currentAppState().lock(); }

// The coordinator's timers hold it weakly; they are ended with it so that a
// repeating one does not tick on for nothing.
AppState::~AppState() {
  cancelDownloads();
  if (permissionTimer_) loop_.cancel(*permissionTimer_);
  if (warmupTimer_) loop_.cancel(*warmupTimer_);
  if (draftTask_) draftTask_->cancel(loop_);
  if (slowNoticeTask_) slowNoticeTask_->cancel(loop_);
}

void AppState::cancelDownloads() {
  for (auto* source : {&speechDownloadCancel_, &cleanupDownloadCancel_, &draftDownloadCancel_,
                       &voiceActivityDownloadCancel_}) {
    // Kinds that never started a download have a null source and are skipped.
    if (*source) (*source)->cancel();
  }
}

void AppState::setState(EngineState state) {
  // Stored first so that subscribers and fanOut both see the new value.
  state_.set(state);
  fanOut(state);
}

void AppState::fanOut(const EngineState& state) {
  if (hud_) hud_->update(state);
  if (transcriptPanel_) transcriptPanel_->update(state);
  if (errorToast_) {
    if (state.is(EngineState::Kind::error)) {
      errorToast_->show(state.message());
    } else {
      errorToast_->dismiss();
    }
  }
  if (throwOverlay_) {
    if (state.is(EngineState::Kind::transcribing)) {
      // Launched when transcription starts, recalled on listening or error, and left alone in
      // every other state.
      throwOverlay_->launch();
    } else if (state.is(EngineState::Kind::listening) || state.is(EngineState::Kind::error)) {
      throwOverlay_->recall();
    }
  }
  // Output is muted only while listening with the setting on; every other state restores it, so
  // turning the setting off takes effect at the next state change.
  if (state.is(EngineState::Kind::listening) && *settings_->autoMuteSystemAudio) {
    audioMuter_->muteForDictation();
  } else {
    audioMuter_->restore();
  }
}

std::optional<double> AppState::setupProgress() const {
  // The order sets the priority: speech download, clean-up, draft, then warm-up. For example,
  // clean-up at 0.4 and warm-up at 0.9 give 0.4. A present 0.0 counts, because the optional, not
  // its value, is tested.
  for (const auto* progress : {&downloadProgress, &cleanupDownloadProgress, &draftModelDownloadProgress,
                               &warmupProgress}) {
    if (progress->get()) return progress->get();
  }
  return std::nullopt;
}

bool AppState::setupProgressIsDownload() const {
  return downloadProgress->has_value() || cleanupDownloadProgress->has_value() ||
         draftModelDownloadProgress->has_value();
}

void AppState::configureHotkey() {
  // The bindings are read only here, so changed bindings need reloadHotkey() to take effect.
  auto manager =
      std::make_unique<HotkeyManager>(*settings_->holdHotkey, *settings_->toggleHotkey, services_.keyTaps);
  std::weak_ptr<AppState> weak = weak_from_this();
  platform::MainLoop& loop = loop_;
  // The key callbacks only post to the main loop; capture starts and ends there, and only if the
  // coordinator still exists.
  manager->onPress = [weak, &loop] {
    loop.post([weak] {
      if (auto self = weak.lock()) self->beginCapture();
    });
  };
  manager->onRelease = [weak, &loop] {
    loop.post([weak] {
      if (auto self = weak.lock()) self->endCapture();
    });
  };
  manager->start();
  hotkey_ = std::move(manager);
}

void AppState::setupPermissionsFlow() {
  // Posting defers the start-up until create() has returned and the main loop runs.
  loop_.post([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->runStartupFlow();
  });
}

void AppState::runStartupFlow() {
  // When the guard handles a translocated copy, nothing else is built.
  if (AppRelocation::presentGuardIfTranslocated(services_.relocation, services_.relocationHost)) return;

  UserInterface& ui = services_.userInterface;
  hud_ = ui.makeHUD(*settings_);
  transcriptPanel_ = ui.makeTranscriptPanel(*settings_);
  errorToast_ = ui.makeErrorToast(*settings_);
  throwOverlay_ = ui.makeThrow(*settings_);

  recorder_->setOnLevel([weak = weak_from_this()](float level) {
    auto self = weak.lock();
    if (self && self->hud_) self->hud_->setLevel(level);
  });

  permissions_->refresh();
  if (*settings_->cleanupEnabled) ensureCleanupModel();
  if (*settings_->hudDisplayMode == HUDDisplayMode::liveTranscript) ensureDraftModel();
  migrateToParakeetIfWanted();
  presentLanguageNoticeIfNeeded();
  startUpWarmup();

  // The listener made in create() is stopped and rebuilt after the overlays exist and the
  // permissions were refreshed.
  if (hotkey_) hotkey_->stop();
  configureHotkey();
  permissions_->requestMicrophoneIfUndetermined();
  if (!permissions_->allGranted()) {
    onboarding_ = ui.makeOnboarding(*permissions_, *settings_);
    onboarding_->show();
  }
  permissionTimer_ = loop_.scheduleRepeating(permissionPollInterval, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->pollPermissions();
  });
}

void AppState::pollPermissions() {
  // Compared across the refresh, so the listener is rebuilt only when listening has just become
  // possible, not on every tick.
  const bool couldListen = permissions_->canListenForHotkey();
  permissions_->refresh();
  if (permissions_->canListenForHotkey() && !couldListen) {
    if (hotkey_) hotkey_->stop();
    configureHotkey();
  }
  // Once everything is granted, polling stops for good; permissions lost later are not noticed
  // here.
  if (permissions_->allGranted()) {
    if (onboarding_) onboarding_->close();
    onboarding_.reset();
    if (permissionTimer_) loop_.cancel(*permissionTimer_);
    permissionTimer_.reset();
  }
}

void AppState::reloadHotkey() {
  if (hotkey_) hotkey_->stop();
  configureHotkey();
}

void AppState::showPreferences() {
  // Made once and reused on later calls.
  if (!preferences_) preferences_ = services_.userInterface.makePreferences(weak_from_this());
  preferences_->show();
}

void AppState::showPermissionsWindow() {
  permissions_->refresh();
  if (!onboarding_) onboarding_ = services_.userInterface.makeOnboarding(*permissions_, *settings_);
  onboarding_->show();
}

void AppState::openRecordingsFolder() { services_.workspace.openURL(services_.recordings.directory().string()); }

void AppState::cleanupSettingChanged() {
  // Enabling clean-up fetches its model; disabling it removes nothing.
  if (*settings_->cleanupEnabled) ensureCleanupModel();
}

void AppState::hudDisplayModeChanged() {
  if (*settings_->hudDisplayMode == HUDDisplayMode::liveTranscript) ensureDraftModel();
}

}  // namespace tolvane
