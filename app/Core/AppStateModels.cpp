// Model readiness: the start-up warm-up (or download) behind the warm-up
// window with its estimated progress, downloads chosen in the preferences,
// the clean-up and draft models, the one-time switch to Parakeet and its
// language notice.

#include "app/Core/AppState.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// Separator between a model's raw name and its detail text.
constexpr const char* middleDot = " \u00B7 ";

// Joins names with commas and " and " before the last. For example, [A] gives "A", [A, B] gives "A
// and B", [A, B, C] gives "A, B and C", and an empty list gives "".
std::string languageList(const std::vector<UnsupportedLanguage>& languages) {
  std::string list;
  for (std::size_t index = 0; index < languages.size(); ++index) {
    if (index > 0) list += index + 1 == languages.size() ? " and " : ", ";
    list += languages[index].englishName;
  }
  return list;
}

}  // namespace

bool AppState::needsModelDownload() { return !services_.models.isInstalled(settings_->activeModel()); }

// Seconds from start to the loop's current time, as a double.
double AppState::secondsSince(platform::TimePoint start) const {
  return std::chrono::duration<double>(loop_.now() - start).count();
}

// Fills the setup window's three text fields for a model already on disk.
void AppState::setLoadingWhisper(TranscriptionModel model) {
  setupTitle = "Loading " + std::string(model.setupName());
  setupDetail = std::string(model.rawValue()) + middleDot + "warming local transcription engine";
  // The ggml build computes on the CPU alone: the GPU choice changes nothing.
  setupFootnote = *settings_->useGPU ? "Using CPU mode: this build has no GPU acceleration." : "Using CPU mode.";
}

// Same fields for a model being downloaded, with its approximate size from the model store.
void AppState::setDownloadingWhisper(TranscriptionModel model) {
  setupTitle = "Downloading " + std::string(model.setupName());
  setupDetail = std::string(model.rawValue()) + middleDot + "about " +
                std::to_string(services_.models.approxSizeMB(model)) + " MB";
  setupFootnote = model.isParakeet()
                      ? "Speech-to-text model from VEVORA Parakeet, run on this computer's processor. Audio stays on "
                        "this computer."
                      : "Speech-to-text model from whisper.cpp. Audio stays on this computer.";
}

void AppState::setLoadingCleanupLLM() {
  setupTitle = "Loading " + services_.models.cleanupModelDisplayName();
  setupDetail = services_.models.cleanupModelFile() + middleDot + "warming local cleanup engine";
  setupFootnote = "This LLM runs locally after Whisper finishes transcription.";
}

void AppState::showLaunchWindow() {
  isPrewarming = true;
  launchWindow_ = services_.userInterface.makeLaunchWindow();
  launchWindow_->show(*this);
}

void AppState::startUpWarmup() {
  const TranscriptionModel model = settings_->activeModel();
  // The voice-activity model is requested whether or not the speech model is installed.
  ensureVoiceActivityModel();
  if (services_.models.isInstalled(model)) {
    setLoadingWhisper(model);
    showLaunchWindow();
    warmUpBehindWindow(model);
    return;
  }
  setDownloadingWhisper(model);
  showLaunchWindow();
  // Marked as running before the first report, so that a download asked for
  // meanwhile (the preferences) joins this one instead of starting another.
  downloadProgress = 0.0;
  speechDownloadModel_ = model;
  // newDownloadProgress increments speechDownloadGeneration_, so the value read next is this
  // download's generation. The completion compares against it to learn whether a later download
  // replaced this one.
  auto progress = newDownloadProgress(&AppState::downloadProgress, &AppState::speechDownloadGeneration_);
  const std::uint64_t generation = speechDownloadGeneration_;
  services_.models.download(
      model, std::move(progress),
      [weak = weak_from_this(), model, generation](std::optional<std::string> failure) {
        auto self = weak.lock();
        if (!self) return;
        if (self->speechDownloadGeneration_ != generation) {
          // The user chose another model meanwhile, whose download runs
          // without the warm-up window.
          self->finishLaunchWindow();
          return;
        }
        self->downloadProgress = std::nullopt;
        self->speechDownloadModel_.reset();
        if (failure) {
          // On failure the window closes before the error state is set.
          self->finishLaunchWindow();
          self->setState(EngineState::error(downloadFailedPrefix + *failure));
          return;
        }
        self->setLoadingWhisper(model);
        self->warmUpBehindWindow(model);
      },
      newDownloadCancellation(speechDownloadCancel_));
}

// Estimates progress while prewarm runs, then stores the measured time. The window stays until
// warmupWindowHoldSeconds have passed since the start. For example, with a 2 s hold and a 0.5 s
// warm-up it closes 1.5 s later; a warm-up longer than the hold closes it at once.
void AppState::warmUpBehindWindow(TranscriptionModel model) {
  beginWarmupProgress(model);
  const bool useGPU = *settings_->useGPU;
  const platform::TimePoint start = loop_.now();
  whisper_.prewarm(model, useGPU, [weak = weak_from_this(), model, start] {
    auto self = weak.lock();
    if (!self) return;
    const double elapsed = self->secondsSince(start);
    self->endWarmupProgress(model, elapsed);
    const double hold = std::max(0.0, warmupWindowHoldSeconds - elapsed);
    if (hold <= 0) {
      self->finishLaunchWindow();
      return;
    }
    self->loop_.scheduleOnce(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(hold)),
                             [weak] {
                               if (auto self = weak.lock()) self->finishLaunchWindow();
                             });
  });
}

void AppState::beginWarmupProgress(TranscriptionModel model) {
  const double stored =
      services_.settings.defaults.doubleValue(warmupKeyPrefix + std::string(model.rawValue())).value_or(0);
  const platform::TimePoint start = loop_.now();
  warmupProgress = 0.0;
  if (warmupTimer_) loop_.cancel(*warmupTimer_);
  // The expected time is the stored average raised to at least 1 s. When nothing has been stored,
  // firstWarmupSeconds is used.
  const double expected = stored > 0 ? std::max(stored, 1.0) : firstWarmupSeconds;
  warmupTimer_ = loop_.scheduleRepeating(warmupTick, [weak = weak_from_this(), start, expected] {
    auto self = weak.lock();
    if (!self) return;
    const double t = self->secondsSince(start);
    // The curve 1 − e^(−2.6 t / expected) gives about 0.93 at t = expected. The cap at 0.98 leaves
    // the bar unfilled until endWarmupProgress sets it to 1.
    self->warmupProgress = std::min(1 - std::exp(-2.6 * t / expected), 0.98);
  });
}

void AppState::endWarmupProgress(TranscriptionModel model, double elapsed) {
  if (warmupTimer_) loop_.cancel(*warmupTimer_);
  warmupTimer_.reset();
  warmupProgress = 1.0;
  const std::string key = warmupKeyPrefix + std::string(model.rawValue());
  const double old = services_.settings.defaults.doubleValue(key).value_or(0);
  // Keeps a running mean: a stored 4 s and a new 2 s give 3 s. A first measurement, or a stored
  // value that is not positive, is stored as measured.
  services_.settings.defaults.setDouble(key, old > 0 ? (elapsed + old) * 0.5 : elapsed);
}

// Can be called repeatedly: each step checks or resets its own field. It also stops the estimate
// timer when a download path closes the window.
void AppState::finishLaunchWindow() {
  if (launchWindow_) launchWindow_->dismiss();
  launchWindow_.reset();
  isPrewarming = false;
  if (warmupTimer_) loop_.cancel(*warmupTimer_);
  warmupTimer_.reset();
  warmupProgress = std::nullopt;
}

// Increments the generation through the pointer-to-member counter and returns a reporter bound to
// that value. A report is written only while no newer download of that kind has started and the
// field still has a value. Reports that arrive after completion, or from a replaced download, are
// dropped.
std::function<void(double)> AppState::newDownloadProgress(ProgressField progress, GenerationCounter counter) {
  const std::uint64_t generation = ++(this->*counter);
  return [weak = weak_from_this(), progress, counter, generation](double fraction) {
    auto self = weak.lock();
    if (self && (*self).*counter == generation && ((*self).*progress)->has_value()) (*self).*progress = fraction;
  };
}

// Cancels the download the previous source governed, if any, then hands out a token from a fresh
// source. Each kind of download keeps a single source.
platform::CancellationToken AppState::newDownloadCancellation(std::unique_ptr<platform::CancellationSource>& source) {
  if (source) source->cancel();
  source = std::make_unique<platform::CancellationSource>();
  return source->token();
}

void AppState::downloadModel(TranscriptionModel model, std::function<void()> done) {
  const bool isActive = model == settings_->activeModel();
  // While a speech download runs, a request returns at once and calls done. The one exception is a
  // request for the active model while a different model is downloading: that request replaces the
  // running one.
  if (downloadProgress->has_value()) {
    const bool replaced = isActive && speechDownloadModel_ && *speechDownloadModel_ != model;
    if (!replaced) {
      if (done) done();
      return;
    }
  }
  // ensureVoiceActivityModel skips parakeet models, so a voice-activity download still running is
  // cancelled when one of them becomes active.
  if (isActive && model.isParakeet() && voiceActivityDownloadCancel_) voiceActivityDownloadCancel_->cancel();
  setDownloadingWhisper(model);
  downloadProgress = 0.0;
  speechDownloadModel_ = model;
  // A standing error is reset to idle as the download starts.
  if (state_->is(EngineState::Kind::error)) setState(EngineState::idle());
  auto progress = newDownloadProgress(&AppState::downloadProgress, &AppState::speechDownloadGeneration_);
  const std::uint64_t generation = speechDownloadGeneration_;
  services_.models.download(
      model, std::move(progress),
      [weak = weak_from_this(), model, generation, done = std::move(done)](std::optional<std::string> failure) {
        auto self = weak.lock();
        if (!self) return;
        // The replaced download's completion returns here because the generation has moved on. Its
        // cancellation was already triggered by newDownloadCancellation.
        if (self->speechDownloadGeneration_ != generation) {
          // Replaced by the download of the model the user chose instead.
          if (done) done();
          return;
        }
        self->downloadProgress = std::nullopt;
        self->speechDownloadModel_.reset();
        if (failure) {
          self->setState(EngineState::error(downloadFailedPrefix + *failure));
          if (done) done();
          return;
        }
        // A model that is no longer active once its download finishes is only installed. Only the
        // active model is warmed, after the voice-activity model has been requested.
        if (model != self->settings_->activeModel()) {
          if (done) done();
          return;
        }
        self->setLoadingWhisper(model);
        self->ensureVoiceActivityModel();
        self->whisper_.prewarm(model, *self->settings_->useGPU, [done] {
          if (done) done();
        });
      },
      newDownloadCancellation(speechDownloadCancel_));
}

void AppState::prewarmCleanup(bool useGPU) {
  if (cleanup_) cleanup_->prewarm(useGPU);
}

void AppState::ensureCleanupModel() {
  // An installed model only shows the loading text and is prewarmed.
  if (services_.models.isCleanupInstalled()) {
    const bool useGPU = *settings_->useGPU;
    setLoadingCleanupLLM();
    prewarmCleanup(useGPU);
    return;
  }
  // Only one clean-up download runs at a time.
  if (cleanupDownloadProgress->has_value()) return;
  setupTitle = "Downloading " + services_.models.cleanupModelDisplayName();
  setupDetail = services_.models.cleanupModelFile() + middleDot + "about " +
                std::to_string(services_.models.cleanupApproxSizeMB()) + " MB";
  setupFootnote = "Local cleanup model for punctuation, filler removal, and jargon.";
  cleanupDownloadProgress = 0.0;
  auto progress = newDownloadProgress(&AppState::cleanupDownloadProgress, &AppState::cleanupDownloadGeneration_);
  services_.models.downloadCleanupModel(
      std::move(progress),
      [self = shared_from_this()](std::optional<std::string> failure) {
        if (failure) {
          self->cleanupDownloadProgress = std::nullopt;
          // The remembered failure lets beginCapture go on without clean-up instead of refusing;
          // the notice shows the reason.
          self->cleanupDownloadFailure_ = *failure;
          self->cleanupNotice = std::string(cleanupUnavailablePrefix) + *failure;
          return;
        }
        const bool useGPU = *self->settings_->useGPU;
        self->setLoadingCleanupLLM();
        self->prewarmCleanup(useGPU);
        self->cleanupDownloadProgress = std::nullopt;
        // Success clears the failure and the notice, so clean-up applies again from the next
        // dictation.
        self->cleanupDownloadFailure_.reset();
        if (self->cleanupNotice->has_value()) self->cleanupNotice = std::nullopt;
      },
      newDownloadCancellation(cleanupDownloadCancel_));
}

void AppState::ensureDraftModel() {
  // Downloads only when whisper_ names a draft model for the active model and that model is
  // missing. Progress is cleared whatever the outcome.
  const auto draft = whisper_.draftModelToInstall(settings_->activeModel());
  if (!draft) return;
  if (services_.models.isInstalled(*draft)) return;
  if (draftModelDownloadProgress->has_value()) return;
  draftModelDownloadProgress = 0.0;
  auto progress = newDownloadProgress(&AppState::draftModelDownloadProgress, &AppState::draftDownloadGeneration_);
  services_.models.download(
      *draft, std::move(progress),
      [self = shared_from_this()](std::optional<std::string>) { self->draftModelDownloadProgress = std::nullopt; },
      newDownloadCancellation(draftDownloadCancel_));
}

void AppState::ensureVoiceActivityModel() {
  if (settings_->activeModel().isParakeet()) return;
  // The running flag stops a second request while one is under way. It is cleared whatever the
  // outcome, so a later call can try again.
  if (voiceActivityDownloadRunning_ || services_.models.isVoiceActivityInstalled()) return;
  voiceActivityDownloadRunning_ = true;
  // A failure is logged by the store; Whisper then decodes its full window.
  services_.models.downloadVoiceActivityModel(
      [weak = weak_from_this()](std::optional<std::string>) {
        if (auto self = weak.lock()) self->voiceActivityDownloadRunning_ = false;
      },
      newDownloadCancellation(voiceActivityDownloadCancel_));
}

void AppState::migrateToParakeetIfWanted() {
  if (!settings_->wantsParakeetMigration()) return;
  // Downloads parakeetV3 with no progress reporting and a default cancellation token.
  services_.models.download(
      TranscriptionModel::parakeetV3, [](double) {},
      [weak = weak_from_this()](std::optional<std::string> failure) {
        auto self = weak.lock();
        if (!self || failure) return;
        // Checked again because the wish may have changed while the download ran; the switch
        // happens only if it still holds.
        if (!self->settings_->wantsParakeetMigration()) return;
        self->settings_->model = TranscriptionModel::parakeetV3;
        self->settings_->parakeetMigrationDone = true;
        self->settings_->save();
        self->presentLanguageNoticeIfNeeded();
        self->whisper_.prewarm(TranscriptionModel::parakeetV3, *self->settings_->useGPU, [] {});
      },
      platform::CancellationToken());
}

void AppState::presentLanguageNoticeIfNeeded() {
  // Shown at most once, and only when the selected model is parakeetV3 and there are languages to
  // warn about.
  if (*settings_->languageNoticeShown || *settings_->model != TranscriptionModel::parakeetV3) return;
  const std::vector<UnsupportedLanguage> languages = settings_->languagesToWarnAbout();
  if (languages.empty()) return;
  // The flag is saved before the alert runs, so the notice is not shown again whichever button is
  // chosen.
  settings_->languageNoticeShown = true;
  settings_->save();

  Alert alert;
  alert.style = Alert::Style::informational;
  alert.messageText = "Dictation is now about 15× faster";
  alert.informativeText =
      "Tolvane Voice switched to Parakeet, a new engine that transcribes in about a tenth of a second instead of one "
      "to two seconds. It covers English and 24 other European languages.\n\nIt does not cover " +
      languageList(languages) +
      ", and it will not refuse them either — it writes them out in Latin letters, which looks like a working "
      "transcript and is not one. If you dictate in any of those, switch now. Everything else is simply faster.";
  alert.buttons = {"Keep Parakeet (x15 speed)", "Switch to Whisper Large v3 Turbo"};
  // Index 1 is the second button, the switch; any other answer keeps parakeetV3.
  if (services_.userInterface.runAlert(alert) != 1) return;

  settings_->model = TranscriptionModel::largeV3Turbo;
  settings_->save();
  // Prewarms largeV3Turbo if it is installed. Otherwise downloadModel fetches it, and that warms
  // it once done if it is still the active model.
  loop_.post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (self->services_.models.isInstalled(TranscriptionModel::largeV3Turbo)) {
      self->whisper_.prewarm(TranscriptionModel::largeV3Turbo, *self->settings_->useGPU, [] {});
    } else {
      self->downloadModel(TranscriptionModel::largeV3Turbo);
    }
  });
}

}  // namespace tolvane
