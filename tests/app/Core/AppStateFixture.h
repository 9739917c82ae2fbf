/*
 * Builds the coordinator over test doubles for the services it takes, all driven by one
 * virtual-clock main loop that moves only when a test advances or drains it. The HUD, panel,
 * toast, throw, window, onboarding, preferences and output doubles append to one shared ordered
 * log, so a test compares the whole fan-out of a state change as a single list; drafts, levels and
 * alerts go to separate vectors. The recognition and model doubles record each call and answer
 * later through the loop, with answers and delays set by fields a test may change between runs.
 * AppStateTest owns every double as a member, passes them by reference into AppState::Services,
 * and offers press, release, speak and dictate helpers that drain or advance the loop after each
 * step.
 */
#pragma once
// The coordinator over doubles of every service, on the virtual-clock loop.
// What the overlays, the windows and the output muter are asked lands in one
// ordered log, so a test sees the fan-out as it happened.

#include "app/Core/AppState.h"
#include "platform/audio/OutputMute.h"
#include "platform/audio/ScriptedAudioInput.h"
#include "platform/core/VirtualMainLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/folders/Folders.h"
#include "platform/keys/KeyEvent.h"
#include "platform/keys/ScriptedKeyEventTaps.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/permissions/SettablePermissions.h"
#include "platform/relocation/ScriptedRelocation.h"
#include "platform/textinput/RecordingTextInput.h"
#include "platform/workspace/SettableWorkspace.h"
#include "app/Core/AppRelocation.h"
#include "tests/app/Refinement/ScriptedLlamaBridge.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unordered_set>

namespace tolvane {
// Lets GoogleTest print an EngineState in a failed expectation by its status line.
inline void PrintTo(const EngineState& state, std::ostream* out) { *out << state.statusLine(); }
}  // namespace tolvane

namespace tolvane::test {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

// State and slow flag go to the shared log; levels are kept apart so level updates never fill the
// ordered log.
class RecordingHUD final : public HUDController {
public:
  explicit RecordingHUD(Log& log) : log_(log) {}
  void update(const EngineState& state) override { log_.push_back("hud " + state.statusLine()); }
  void setLevel(float level) override { levels.push_back(level); }
  void setSlow(bool slow) override { log_.push_back(slow ? "hud slow" : "hud normal"); }
  std::vector<float> levels;

private:
  Log& log_;
};

// Drafts are kept in their own vector, not in the log, so tests can check draft text without
// disturbing the fan-out order.
class RecordingPanel final : public TranscriptPanelController {
public:
  explicit RecordingPanel(Log& log) : log_(log) {}
  void update(const EngineState& state) override { log_.push_back("panel " + state.statusLine()); }
  void setSlow(bool slow) override { log_.push_back(slow ? "panel slow" : "panel normal"); }
  void setDraft(const std::string& text) override { drafts.push_back(text); }
  std::vector<std::string> drafts;

private:
  Log& log_;
};

class RecordingToast final : public ErrorToastController {
public:
  explicit RecordingToast(Log& log) : log_(log) {}
  void show(const std::string& message) override { log_.push_back("toast " + message); }
  void dismiss() override { log_.push_back("toast dismiss"); }

private:
  Log& log_;
};

// Reads lands and delay by reference from RecordingUserInterface, so a test may change throwLands
// or throwDelay after the coordinator has made its throw controller.
class RecordingThrow final : public ThrowController {
public:
  RecordingThrow(Log& log, bool& lands, double& delay) : log_(log), lands_(lands), delay_(delay) {}
  // Returns the current throwLands value; with the default false the coordinator is told the throw
  // will not land.
  bool launch() override {
    log_.push_back("throw launch");
    return lands_;
  }
  // Returns throwDelay in seconds: 0.5 shows up as a 500 ms wait before typing.
  double armImpact() override {
    log_.push_back("throw arm");
    return delay_;
  }
  void impact() override { log_.push_back("throw impact"); }
  void recall() override { log_.push_back("throw recall"); }

private:
  Log& log_;
  bool& lands_;
  double& delay_;
};

class RecordingLaunchWindow final : public LaunchWindowController {
public:
  explicit RecordingLaunchWindow(Log& log) : log_(log) {}
  void show(AppState&) override { log_.push_back("launch window show"); }
  void dismiss() override { log_.push_back("launch window dismiss"); }

private:
  Log& log_;
};

// Tracks visibility so isVisible answers what the last show or close did.
class RecordingOnboarding final : public OnboardingController {
public:
  explicit RecordingOnboarding(Log& log) : log_(log) {}
  void show() override {
    visible_ = true;
    log_.push_back("onboarding show");
  }
  void close() override {
    visible_ = false;
    log_.push_back("onboarding close");
  }
  bool isVisible() const override { return visible_; }

private:
  bool visible_ = false;
  Log& log_;
};

class RecordingPreferences final : public PreferencesController {
public:
  explicit RecordingPreferences(Log& log) : log_(log) {}
  void show() override { log_.push_back("preferences show"); }

private:
  Log& log_;
};

// Keeps raw pointers to the HUD and panel it hands out; the coordinator owns them through
// unique_ptr, so the pointers are valid only while that coordinator lives.
class RecordingUserInterface final : public UserInterface {
public:
  explicit RecordingUserInterface(Log& log) : log_(log) {}

  std::unique_ptr<HUDController> makeHUD(AppSettings&) override {
    auto made = std::make_unique<RecordingHUD>(log_);
    hud = made.get();
    return made;
  }
  std::unique_ptr<TranscriptPanelController> makeTranscriptPanel(AppSettings&) override {
    auto made = std::make_unique<RecordingPanel>(log_);
    panel = made.get();
    return made;
  }
  std::unique_ptr<ErrorToastController> makeErrorToast(AppSettings&) override {
    return std::make_unique<RecordingToast>(log_);
  }
  std::unique_ptr<ThrowController> makeThrow(AppSettings&) override {
    return std::make_unique<RecordingThrow>(log_, throwLands, throwDelay);
  }
  std::unique_ptr<LaunchWindowController> makeLaunchWindow() override {
    return std::make_unique<RecordingLaunchWindow>(log_);
  }
  std::unique_ptr<OnboardingController> makeOnboarding(PermissionsManager&, AppSettings&) override {
    return std::make_unique<RecordingOnboarding>(log_);
  }
  std::unique_ptr<PreferencesController> makePreferences(std::weak_ptr<AppState>) override {
    ++preferencesMade;
    return std::make_unique<RecordingPreferences>(log_);
  }
  // Records each alert and answers with the button index in alertAnswer, 0 by default.
  std::size_t runAlert(const Alert& alert) override {
    alerts.push_back(alert);
    return alertAnswer;
  }

  RecordingHUD* hud = nullptr;
  RecordingPanel* panel = nullptr;
  bool throwLands = false;
  double throwDelay = 0;
  int preferencesMade = 0;
  std::vector<Alert> alerts;
  std::size_t alertAnswer = 0;

private:
  Log& log_;
};

// An output whose mute switch writes into the log.
class RecordingOutput final : public platform::OutputMute {
public:
  explicit RecordingOutput(Log& log) : log_(log) {}
  std::optional<DeviceID> defaultOutputDevice() override { return inner.defaultOutputDevice(); }
  bool hasMute(DeviceID device) override { return inner.hasMute(device); }
  std::optional<bool> isMuted(DeviceID device) override { return inner.isMuted(device); }
  // Logs the request, then forwards it to the in-memory muter, so the log and the mute state
  // agree.
  bool setMuted(DeviceID device, bool muted) override {
    log_.push_back(muted ? "mute" : "unmute");
    return inner.setMuted(device, muted);
  }
  platform::InMemoryOutputMute inner;

private:
  Log& log_;
};

// Records each call with sample count, model, language, vocabulary and loop time, then answers
// through the loop after the configured delay.
class ScriptedRecognition final : public RecognitionService {
public:
  struct Call {
    std::size_t samples;
    TranscriptionModel model;
    std::string language;
    std::string vocabulary;
    platform::TimePoint at;
  };

  explicit ScriptedRecognition(platform::MainLoop& loop) : loop_(loop) {}

  void prewarm(TranscriptionModel model, bool, std::function<void()> done) override {
    prewarms.push_back(model);
    loop_.scheduleOnce(prewarmTime, std::move(done));
  }
  void transcribe(std::vector<float> samples, TranscriptionModel model, bool, std::string language,
                  std::string vocabulary, std::function<void(TranscriptOutcome)> done) override {
    transcribes.push_back({samples.size(), model, language, vocabulary, loop_.now()});
    // The answer is captured when the call is made, so changing `answer` afterwards does not
    // affect a run already in flight.
    loop_.scheduleOnce(transcribeTime, [done = std::move(done), answer = answer] { done(answer); });
  }
  void draft(std::vector<float> samples, TranscriptionModel model, bool, std::string language,
             std::string vocabulary, std::function<void(std::optional<std::string>)> done) override {
    drafts.push_back({samples.size(), model, language, vocabulary, loop_.now()});
    // draftAnswer is captured the same way at call time.
    auto answer = [done = std::move(done), answer = draftAnswer] { done(answer); };
    // A zero draft time posts the answer for the next loop turn instead of scheduling a timer.
    if (draftTime > platform::Duration::zero()) {
      loop_.scheduleOnce(draftTime, std::move(answer));
    } else {
      loop_.post(std::move(answer));
    }
  }
  void cancelDraft() override { ++cancelledDrafts; }
  // No draft model for Parakeet models; any other model gets baseEN.
  std::optional<TranscriptionModel> draftModelToInstall(TranscriptionModel model) const override {
    if (model.isParakeet()) return std::nullopt;
    return TranscriptionModel::baseEN;
  }

  TranscriptOutcome answer{"hello world", ""};
  platform::Duration transcribeTime = 100ms;
  std::optional<std::string> draftAnswer = "draft text";
  platform::Duration draftTime = platform::Duration::zero();  // zero: answered on the next turn
  platform::Duration prewarmTime = 500ms;

  std::vector<Call> transcribes;
  std::vector<Call> drafts;
  std::vector<TranscriptionModel> prewarms;
  int cancelledDrafts = 0;

private:
  platform::MainLoop& loop_;
};

// Downloads only queue; none ends on its own. Tests call report and finish by index to drive
// progress and completion through the loop.
class ScriptedModels final : public ModelInstaller {
public:
  struct Download {
    std::optional<TranscriptionModel> model;  // nothing: the clean-up model
    Progress progress;
    Completion done;
    platform::CancellationToken cancellation;
  };

  explicit ScriptedModels(platform::MainLoop& loop) : loop_(loop) {}

  bool isInstalled(TranscriptionModel model) override { return installed.count(model) > 0; }
  int approxSizeMB(TranscriptionModel model) const override { return model.isParakeet() ? 1200 : 141; }
  void download(TranscriptionModel model, Progress progress, Completion done,
                const platform::CancellationToken& cancellation) override {
    downloads.push_back({model, std::move(progress), std::move(done), cancellation});
  }
  bool isCleanupInstalled() override { return cleanupInstalled; }
  int cleanupApproxSizeMB() const override { return 1120; }
  std::string cleanupModelFile() const override { return "qwen2.5-1.5b-instruct-q4_k_m.gguf"; }
  std::string cleanupModelDisplayName() const override { return "Qwen2.5 1.5B Instruct cleanup LLM"; }
  void downloadCleanupModel(Progress progress, Completion done,
                            const platform::CancellationToken& cancellation) override {
    downloads.push_back({std::nullopt, std::move(progress), std::move(done), cancellation});
  }
  bool isVoiceActivityInstalled() override { return voiceActivityInstalled; }
  void downloadVoiceActivityModel(Completion done, const platform::CancellationToken& cancellation) override {
    voiceActivityDownloads.push_back({std::nullopt, {}, std::move(done), cancellation});
  }
  void finishVoiceActivity(std::size_t index, std::optional<std::string> failure = std::nullopt) {
    if (!failure) voiceActivityInstalled = true;
    loop_.post([done = voiceActivityDownloads.at(index).done, failure] { done(failure); });
  }

  void report(std::size_t index, double fraction) {
    loop_.post([progress = downloads.at(index).progress, fraction] { progress(fraction); });
  }
  // The model is marked installed before the completion is posted, so the completion already sees
  // it installed; a failure leaves it uninstalled.
  void finish(std::size_t index, std::optional<std::string> failure = std::nullopt) {
    const Download& download = downloads.at(index);
    if (!failure) {
      if (download.model) {
        installed.insert(*download.model);
      } else {
        cleanupInstalled = true;
      }
    }
    loop_.post([done = download.done, failure] { done(failure); });
  }

  // Only parakeetV3 starts installed; clean-up is not.
  std::unordered_set<TranscriptionModel> installed{TranscriptionModel::parakeetV3};
  bool cleanupInstalled = false;
  std::vector<Download> downloads;
  // Installed unless a test says otherwise; its downloads are kept apart.
  bool voiceActivityInstalled = true;
  std::vector<Download> voiceActivityDownloads;

private:
  platform::MainLoop& loop_;
};

class QuietRelocationHost final : public RelocationHost {
public:
  // Answers 1 to any relocation prompt and ignores terminate.
  std::size_t runModal(const RelocationAlert&) override { return 1; }
  void terminate() override {}
};

// 16 kHz mono speech stand-in: a tone loud enough to pass the silence test.
inline std::vector<float> tone(double seconds, float amplitude = 0.4f) {
  // seconds × 16000 samples of a 220 Hz sine, so tone(1.0) is 16000 samples at the default 0.4
  // amplitude.
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2 * 3.14159265358979 * 220 * static_cast<double>(i) / 16000));
  }
  return samples;
}

class AppStateTest : public testing::Test {
protected:
  // Grants every permission, sets 16 kHz mono input and writes a small clean-up model file; the
  // clean-up engine runs its work inline on the calling thread.
  AppStateTest() {
    input.format = {16000, 1};
    permissions.microphone = platform::MicrophoneAuthorization::authorized;
    permissions.accessibilityTrusted = true;
    permissions.inputMonitoring = platform::InputMonitoringAccess::granted;
    cleanupModel = root.path() / "cleanup.gguf";
    std::ofstream(cleanupModel) << "model";
    bridge = std::make_shared<ScriptedLlamaBridge>();
    cleanup = std::make_shared<CleanupEngine>([this] { return cleanupModel; }, bridge,
                                              [](std::function<void()> work) { work(); });
  }

  // Hands over references to the fixture's own members; the preferred-language list is read
  // through the lambda each time it is asked for.
  AppState::Services services() {
    return AppState::Services{
        loop,
        AppSettings::Services{defaults, &input, [this] { return preferred; }, root.path()},
        output,
        permissions,
        input,
        folders,
        recognition,
        models,
        cleanup,
        textInput,
        taps,
        workspace,
        recordings,
        relocation,
        relocationHost,
        ui};
  }

  // Creates the coordinator, lets `configure` change its settings before the
  // start-up flow runs, and runs what is due.
  void start(const std::function<void(AppSettings&)>& configure = {}) {
    app = AppState::create(services());
    if (configure) configure(app->settings());
    loop.runUntilIdle();
    // The subscription starts after the start-up drain and the lists are cleared, so tests see
    // only what follows start-up.
    stateSubscription = app->observeState([this](const EngineState& state) { states.push_back(state); });
    states.clear();
    log.clear();
  }

  // Start-up with the warm-up behind the window finished.
  void startWarm(const std::function<void(AppSettings&)>& configure = {}) {
    start(configure);
    // Three seconds covers the 500 ms prewarm.
    loop.advance(3s);
    log.clear();
  }

  void press() {
    // A press sets the Fn flag, a release clears it, and both drain the loop so the coordinator's
    // reaction is done on return.
    taps.flagsChanged(platform::virtualkey::function, platform::keyflags::fn);
    loop.runUntilIdle();
  }
  void release() {
    taps.flagsChanged(platform::virtualkey::function, 0);
    loop.runUntilIdle();
  }
  // Only feeds the input; timers such as drafts run when a test advances the loop.
  void speak(const std::vector<float>& samples) { input.feed(samples); }

  // Press, speak, release and let everything finish.
  void dictate(const std::vector<float>& samples) {
    press();
    speak(samples);
    release();
    // Ten seconds outlasts the default 100 ms recognition and the longest delay these tests set.
    loop.advance(10s);
  }

  std::string typed() const {
    const std::u16string text = textInput.typed();
    std::string result;
    // Each UTF-16 unit is narrowed to one char, so only ASCII text comes back intact.
    for (char16_t unit : text) result.push_back(static_cast<char>(unit));
    return result;
  }

  std::size_t savedRecordings() const {
    const auto folder = recordings.directory();
    // A missing folder counts as zero recordings.
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
  }

  std::vector<EngineState::Kind> kinds() const {
    std::vector<EngineState::Kind> result;
    for (const auto& state : states) result.push_back(state.kind());
    return result;
  }


  // Members are built in declaration order: root before folders, loop before the doubles that take
  // it, log before output and ui, folders before recordings.
  TemporaryFolder root;
  platform::VirtualMainLoop loop;
  platform::InMemoryUserDefaults defaults;
  std::vector<std::string> preferred{"en-US"};
  platform::ScriptedAudioInput input;
  platform::RootedFolders folders{root.path()};
  Log log;
  RecordingOutput output{log};
  platform::SettablePermissions permissions;
  ScriptedRecognition recognition{loop};
  ScriptedModels models{loop};
  std::filesystem::path cleanupModel;
  std::shared_ptr<ScriptedLlamaBridge> bridge;
  std::shared_ptr<CleanupEngine> cleanup;
  platform::RecordingTextInput textInput;
  platform::ScriptedKeyEventTaps taps{loop};
  platform::SettableWorkspace workspace;
  RecordingStore recordings{folders};
  platform::ScriptedRelocation relocation;
  QuietRelocationHost relocationHost;
  RecordingUserInterface ui{log};
  // Declared after the doubles it refers to, so it is destroyed before them.
  std::shared_ptr<AppState> app;
  platform::Subscription stateSubscription;
  std::vector<EngineState> states;
};

}  // namespace tolvane::test
