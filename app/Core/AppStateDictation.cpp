// The road of one dictation: the trigger's press and release, the live
// drafts, recognition, clean-up, voice macros, the throw timing, the two
// refusals and the typing; the retry of the last recording and the samples
// the preferences offer.

#include "app/Core/AppState.h"
#include "app/Core/CaptureAudit.h"
#include "app/Core/DraftSilenceGate.h"
#include "app/Core/MainLoopFuture.h"
#include "app/Core/PendingTask.h"
#include "app/Core/RecognitionTimes.h"
#include "app/Engines/VocabularyPrompt.h"
#include "app/Refinement/CleanupGuard.h"
#include "app/Refinement/VoiceMacros.h"
#include "platform/core/FreeProcessors.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace tolvane {
namespace {

// Converts a count of seconds held in a double, such as 0.35, into the platform's duration type;
// duration_cast truncates toward zero. The throw overlay's impact delays use it.
platform::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(value));
}

}  // namespace

void AppState::beginCapture() {
  const EngineState& state = *state_;
  // Error is accepted as a starting state so that a refusal shown after one press never blocks the
  // next. A run that is still transcribing (runInFlight_) blocks a new capture even after the
  // state has gone back to idle.
  if (!state.is(EngineState::Kind::idle) && !state.is(EngineState::Kind::error)) return;
  if (runInFlight_) return;

  // Taken at press time, before any refusal. insertFinalText compares the frontmost app against it
  // before typing, and refine checks it against the clean-up targets.
  captureTargetBundleID_ = services_.workspace.frontmostApplicationID();

  const TranscriptionModel model = settings_->activeModel();
  if (!services_.models.isInstalled(model)) {
    setState(EngineState::error(std::string(model.displayName()) + modelMissingSuffix));
    return;
  }

  // Without its model the clean-up pass waits for the download. Once a
  // download has failed (no network), dictation goes on without clean-up and
  // the download is tried again in the background, so the trigger never
  // stays refused for good.
  if (*settings_->cleanupEnabled && !services_.models.isCleanupInstalled()) {
    // Starts the clean-up download only when none is running. The progress value is set while that
    // download runs and is reset to nullopt when it ends.
    if (!cleanupDownloadProgress->has_value()) ensureCleanupModel();
    if (!cleanupDownloadFailure_) {
      std::string message = finishingSetupPrefix;
      if (const auto progress = cleanupDownloadProgress.get()) {
        // The fraction is truncated to a whole percent: 0.437 shows as "(43%)".
        message += " (" + std::to_string(static_cast<long long>(std::trunc(*progress * 100))) + "%)";
      }
      setState(EngineState::error(message + finishingSetupSuffix));
      return;
    }
  }

  // If the recorder cannot start, its exception message becomes the error state and no flags are
  // set, so the next press tries again from scratch.
  try {
    recorder_->start(*settings_->inputDeviceUID);
  } catch (const std::exception& error) {
    setState(EngineState::error(error.what()));
    return;
  }
  // The recognition's threads follow what other programs do while the user speaks.
  platform::FreeProcessors::shared().look();
  // runInFlight_ stays set until finishCapture, across the whole transcription. captureOpen_ lasts
  // only until the release, which lets endCapture close the recording even when the state has
  // meanwhile left listening.
  runInFlight_ = true;
  captureOpen_ = true;
  setState(EngineState::listening());
  // The draft loop runs only when the HUD is set to show the live transcript.
  if (*settings_->hudDisplayMode == HUDDisplayMode::liveTranscript) startDraftLoop();
}

// An open capture is ended by its release even when a
// failed download has meanwhile put the state in error: otherwise the
// microphone would stay on and what was said would be lost.
void AppState::endCapture() {
  if (state_->is(EngineState::Kind::listening) || captureOpen_) endCaptureAndProcess({});
}

// The draft loop and any draft in flight are cancelled before the recorder stops, so no draft
// reads the recording as it closes. Each path calls done, provided the object still exists when
// recognition reports back.
void AppState::endCaptureAndProcess(std::function<void()> done) {
  cancelDraftLoop();
  whisper_.cancelDraft();
  if (!state_->is(EngineState::Kind::listening) && !captureOpen_) {
    if (done) done();
    return;
  }
  captureOpen_ = false;
  setState(EngineState::transcribing());
  setSlow(false);

  // Rearms the slow notice for this capture. Any earlier timer is cancelled, and a fresh task
  // turns the slow indicator on after slowNoticeDelay unless finishCapture cancels it first.
  if (slowNoticeTask_) slowNoticeTask_->cancel(loop_);
  slowNoticeTask_ = std::make_shared<PendingTask>();
  PendingTask::after(slowNoticeTask_, loop_, slowNoticeDelay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->setSlow(true);
  });

  std::vector<float> samples;
  try {
    samples = recorder_->stopAndReadFloat();
  } catch (const std::exception& error) {
    setState(EngineState::error(error.what()));
    finishCapture();
    if (done) done();
    return;
  }
  // A recording judged too short gets its notice and never reaches recognition or the
  // saved-recording slot.
  if (CaptureAudit::verdict(samples) == CaptureAudit::Verdict::tooShort) {
    setState(EngineState::error(CaptureAudit::tooShortMessage));
    finishCapture();
    if (done) done();
    return;
  }
  // Saved before recognition, so retryLastDictation can replay it even if transcription fails. A
  // failed save leaves the previous lastRecordingURL in place.
  if (auto saved = services_.recordings.save(samples)) lastRecordingURL = std::move(saved);

  transcribeAndInject(std::move(samples),
                      [weak = weak_from_this(), done = std::move(done)](std::optional<std::string> error) {
                        auto self = weak.lock();
                        if (!self) return;
                        // Only a recognition error reported back here becomes an error state. The
                        // refusals set their own state and pass nullopt, so their message is not
                        // overwritten.
                        if (error) self->setState(EngineState::error(*error));
                        self->finishCapture();
                        if (done) done();
                      });
}

// Ends every capture and every failed start after the recorder began. It clears the in-flight flag
// so the trigger works again, and it stops the slow notice and hides the indicator.
void AppState::finishCapture() {
  runInFlight_ = false;
  if (slowNoticeTask_) slowNoticeTask_->cancel(loop_);
  slowNoticeTask_.reset();
  setSlow(false);
}

void AppState::setSlow(bool slow) {
  if (hud_) hud_->setSlow(slow);
  if (transcriptPanel_) transcriptPanel_->setSlow(slow);
}

void AppState::startDraftLoop() {
  // Resetting the count makes the silence gate judge the first snapshot as new audio.
  lastDraftSampleCount_ = 0;
  if (draftTask_) draftTask_->cancel(loop_);
  // A fresh task replaces the old one. Callbacks still holding the cancelled task see it as
  // cancelled and stop rescheduling.
  draftTask_ = std::make_shared<PendingTask>();
  scheduleDraftPass(draftTask_);
}

void AppState::cancelDraftLoop() {
  if (draftTask_) draftTask_->cancel(loop_);
  draftTask_.reset();
}

void AppState::scheduleDraftPass(const std::shared_ptr<PendingTask>& task) {
  // Each pass schedules the next one only after it finishes, or after its draft returns. At most
  // one draft per loop is outstanding.
  PendingTask::after(task, loop_, draftInterval, [weak = weak_from_this(), task] {
    if (auto self = weak.lock()) self->runDraftPass(task);
  });
}

void AppState::runDraftPass(const std::shared_ptr<PendingTask>& task) {
  // Once the state leaves listening, the loop ends here and no further pass is scheduled.
  if (!state_->is(EngineState::Kind::listening)) return;
  std::vector<float> snapshot = recorder_->snapshotFloat();
  // When there is too little audio, or the silence gate finds nothing new since the last draft,
  // this tick is skipped but the loop stays alive.
  if (snapshot.size() < draftMinSamples || DraftSilenceGate::shouldSkip(snapshot, lastDraftSampleCount_)) {
    scheduleDraftPass(task);
    return;
  }
  const std::size_t count = snapshot.size();
  // Only the newest samples are sent. Say draftWindowSamples is 80000: a 100000-sample snapshot
  // sends its last 80000 samples, while a 50000-sample snapshot is sent whole.
  std::vector<float> window(snapshot.end() - static_cast<std::ptrdiff_t>(std::min(count, draftWindowSamples)),
                            snapshot.end());
  const std::string prompt = VocabularyPrompt::build(*settings_->dictionary).prompt;
  whisper_.draft(std::move(window), settings_->activeModel(), *settings_->useGPU, settings_->language(), prompt,
                 [weak = weak_from_this(), task, count](std::optional<std::string> draft) {
                   auto self = weak.lock();
                   // A loop cancelled by its release ends here: by now a newer
                   // capture may be listening, and the draft is not of its audio.
                   if (!self || task->cancelled) return;
                   if (draft) {
                     if (!self->state_->is(EngineState::Kind::listening)) return;
                     // Records how far the audio reached for this draft, so the silence gate
                     // judges the next snapshot against it. A failed draft leaves the count
                     // unchanged and only reschedules.
                     self->lastDraftSampleCount_ = count;
                     if (self->transcriptPanel_) self->transcriptPanel_->setDraft(TextInjector::sanitize(*draft));
                   }
                   self->scheduleDraftPass(task);
                 });
}

// Runs recognition, then clean-up, then voice macros, then the optional throw delay, then typing.
// Each stage hands on through a callback. done gets an error string only when recognition itself
// fails; every other ending passes nullopt.
void AppState::transcribeAndInject(std::vector<float> samples, std::function<void(std::optional<std::string>)> done) {
  const TranscriptionModel model = settings_->activeModel();
  VocabularyPrompt::Result prompt = VocabularyPrompt::build(*settings_->dictionary);
  // Terms that VocabularyPrompt could not fit into the prompt are kept in droppedVocabularyTerms
  // for this run.
  droppedVocabularyTerms = prompt.dropped;
  const platform::TimePoint started = loop_.now();
  whisper_.transcribe(
      std::move(samples), model, *settings_->useGPU, settings_->language(), prompt.prompt,
      [weak = weak_from_this(), done = std::move(done), model, started](TranscriptOutcome outcome) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!outcome.text) {
          done(outcome.error);
          return;
        }
        // The time is recorded per model, only for successful outcomes. It is measured from just
        // before transcribe was called.
        RecognitionTimes::record(self->services_.settings.defaults, model, self->secondsSince(started));
        std::string text = TextInjector::sanitize(*outcome.text);
        // Text that sanitizes to nothing counts as no speech. The error state is set here, and
        // done gets nullopt so the caller does not set a second error.
        if (text.empty()) {
          self->setState(EngineState::error(CaptureAudit::noSpeechMessage));
          done(std::nullopt);
          return;
        }
        self->refine(std::move(text), [weak, done = std::move(done)](std::string refined) mutable {
          auto self = weak.lock();
          if (!self) return;
          // Macros run on the refined text, after clean-up, so the clean-up model never sees or
          // alters what the macros produce.
          std::string finalText = VoiceMacros::apply(*self->settings_->voiceMacros, refined);
          self->lastTranscript = finalText;
          self->transcriptionCount = *self->transcriptionCount + 1;
          if (self->transcriptPanel_) self->transcriptPanel_->setDraft(finalText);

          // armImpact gives the delay before impact in seconds. A zero, negative, NaN or infinite
          // delay types the text at once.
          const double delay = self->throwOverlay_ ? self->throwOverlay_->armImpact() : 0;
          if (delay > 0 && std::isfinite(delay)) {
            self->loop_.scheduleOnce(seconds(delay), [weak, finalText, done = std::move(done)]() mutable {
              if (auto self = weak.lock()) self->insertFinalText(finalText, std::move(done));
            });
          } else {
            self->insertFinalText(finalText, std::move(done));
          }
        });
      });
}

void AppState::insertFinalText(const std::string& text, std::function<void(std::optional<std::string>)> done) {
  if (injector_->isSecureInputEnabled()) {
    setState(EngineState::error(secureInputMessage));
    done(std::nullopt);
    return;
  }
  // The focus check is skipped when no frontmost app was known at the press. Both refusals set
  // their own error and still finish the run through done.
  if (captureTargetBundleID_ && services_.workspace.frontmostApplicationID() != captureTargetBundleID_) {
    setState(EngineState::error(focusMovedMessage));
    done(std::nullopt);
    return;
  }
  setState(EngineState::injecting());
  injector_->insert(text);
  // The overlay's impact comes right after the text is inserted, and then the state returns to
  // idle.
  if (throwOverlay_) throwOverlay_->impact();
  setState(EngineState::idle());
  done(std::nullopt);
}

void AppState::refine(std::string text, std::function<void(std::string)> done) {
  // Clean-up runs only when it is enabled, an engine exists and is available, and the target app
  // is allowed. Otherwise the recognised text passes through unchanged.
  if (!*settings_->cleanupEnabled || !cleanup_ || !cleanup_->isAvailable() ||
      !settings_->cleanupTargets->allows(captureTargetBundleID_)) {
    done(std::move(text));
    return;
  }
  std::future<std::string> cleaned;
  try {
    cleaned = cleanup_->clean(text, *settings_->dictionary, *settings_->useGPU);
  } catch (const std::exception&) {
    // A clean-up that fails to start, throws while finishing, or answers with nothing falls back
    // to the recognised text, so dictation still types what was heard.
    done(std::move(text));
    return;
  }
  // The future is awaited through loop_. The callback captures the original text so that it can
  // fall back to it.
  whenReady<std::future<std::string>>(loop_, std::move(cleaned),
                         [weak = weak_from_this(), text, done = std::move(done)](std::future<std::string>& result) {
                           auto self = weak.lock();
                           if (!self) return;
                           std::string answer;
                           try {
                             answer = result.get();
                           } catch (const std::exception&) {
                             done(text);
                             return;
                           }
                           if (answer.empty()) {
                             done(text);
                             return;
                           }
                           // Even a non-empty answer goes through CleanupGuard::verified, together
                           // with the original text and the dictionary.
                           done(CleanupGuard::verified(text, answer, *self->settings_->dictionary));
                         });
}

// Replays this session's saved recording, or the store's latest when there is none. The target app
// is taken at the moment of the retry. No slow notice is armed, and only runInFlight_ is cleared
// at the end.
void AppState::retryLastDictation() {
  if (state_->isBusy() || runInFlight_) return;
  std::optional<std::filesystem::path> recording = lastRecordingURL.get();
  if (!recording) recording = services_.recordings.latest();
  if (!recording) return;
  captureTargetBundleID_ = services_.workspace.frontmostApplicationID();
  runInFlight_ = true;
  setState(EngineState::transcribing());
  // Loading happens in a posted task, so this call returns with the transcribing state already
  // set.
  loop_.post([weak = weak_from_this(), recording = *recording] {
    auto self = weak.lock();
    if (!self) return;
    std::vector<float> samples;
    try {
      samples = RecordingStore::loadFloat(recording);
    } catch (const std::exception& error) {
      self->runInFlight_ = false;
      self->setState(EngineState::error(error.what()));
      return;
    }
    self->transcribeAndInject(std::move(samples), [weak](std::optional<std::string> error) {
      auto self = weak.lock();
      if (!self) return;
      self->runInFlight_ = false;
      if (error) self->setState(EngineState::error(*error));
    });
  });
}

void AppState::pauseHotkeyForRecording() {
  // Only stops the hotkey monitor; nothing in this code restarts it.
  if (hotkey_) hotkey_->stop();
}

void AppState::tryThrow() {
  // A sample throw. When launch fails, the message depends on the throwAnimation setting: no
  // target when throwing is on, throwing off when it is off.
  if (state_->isBusy() || !throwOverlay_) return;
  if (!throwOverlay_->launch()) {
    setState(EngineState::error(*settings_->throwAnimation ? noThrowTargetMessage : throwingOffMessage));
    return;
  }
  // After sampleThrowHold, the impact follows the same delay rule as a real dictation's typing.
  loop_.scheduleOnce(sampleThrowHold, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->throwOverlay_) return;
    const double delay = self->throwOverlay_->armImpact();
    if (delay > 0 && std::isfinite(delay)) {
      self->loop_.scheduleOnce(seconds(delay), [weak] {
        auto self = weak.lock();
        if (self && self->throwOverlay_) self->throwOverlay_->impact();
      });
    } else {
      self->throwOverlay_->impact();
    }
  });
}

void AppState::previewFailureNotice() {
  // Shows the too-short notice as a preview, ignored while busy.
  if (state_->isBusy()) return;
  setState(EngineState::error(CaptureAudit::tooShortMessage));
}

}  // namespace tolvane
