/*
 * Picks the engine for each request from the model: transcribe and prewarm look for a local file
 * in the store, while draft asks isParakeet. Collaborators are injected through Options or
 * defaulted in the constructor. prewarm wraps its work in a task on queue_, while transcribe and
 * draft return the engines' own futures.
 */
#include "app/Engines/Transcriber.h"

#include "app/Engines/ModelStore.h"
#include "app/Engines/ParakeetEngine.h"
#include "app/Engines/WhisperEngine.h"

namespace tolvane {

namespace {

// The draft model is English-only, whatever the caller's language.
constexpr const char* draftLanguage = "en";

}  // namespace

Transcriber::Transcriber(Options options)
    : whisper_(options.whisper ? std::move(options.whisper) : WhisperEngine::create()),
      parakeet_(options.parakeet ? std::move(options.parakeet) : ParakeetEngine::shared()),
      store_(options.store ? std::move(options.store) : ModelStore::shared()),
      queue_(orDetachedThreads(std::move(options.queue))) {}

Transcriber::~Transcriber() = default;

std::future<void> Transcriber::prewarm(TranscriptionModel model, bool useGPU) {
  const auto modelFile = store_->localURL(model);
  // A model without a local file is served by the Parakeet engine.
  if (!modelFile) {
    // The loading itself runs on the engine's queue; waiting for it here
    // only turns its outcome into "done" (a failure is dropped).
    return runQueued<void>(queue_, [loading = parakeet_->prewarm()] {
      try {
        loading.get();
      } catch (...) {
      }
    });
  }
  // The task holds its own shared_ptr to the engine, so the engine outlives the Transcriber while
  // the warm-up is still queued.
  return runQueued<void>(queue_, [whisper = whisper_, modelFile = *modelFile, useGPU] { whisper->prewarm(modelFile, useGPU); });
}

std::future<std::string> Transcriber::transcribe(std::vector<float> samples, TranscriptionModel model, bool useGPU,
                                                 std::string language, std::string vocabulary) {
  const auto modelFile = store_->localURL(model);
  // Parakeet takes no vocabulary, so it is dropped here.
  if (!modelFile) return parakeet_->transcribe(std::move(samples), std::move(language));
  return whisper_->transcribe(std::move(samples), *modelFile, useGPU, std::move(language), std::move(vocabulary));
}

std::future<std::optional<std::string>> Transcriber::draft(std::vector<float> samples, TranscriptionModel model,
                                                           bool useGPU, std::string language, std::string vocabulary) {
  // Unlike transcribe, the route here is decided by isParakeet and not by a local file.
  if (model.isParakeet()) return parakeet_->draft(std::move(samples), std::move(language));
  const auto draftFile = store_->localURL(whisperDraftModel);
  // A local URL alone is not enough; the draft model must also be installed, or the draft is an
  // empty optional at once.
  if (!draftFile || !store_->isInstalled(whisperDraftModel)) return readyFuture(std::optional<std::string>());
  return whisper_->draft(std::move(samples), *draftFile, useGPU, draftLanguage, std::move(vocabulary));
}

void Transcriber::cancelDraft() {
  whisper_->cancelDraft();
  parakeet_->cancelDraft();
}

// Depends only on the model, not on what is installed.
std::optional<TranscriptionModel> Transcriber::draftModelToInstall(TranscriptionModel model) {
  if (model.isParakeet()) return std::nullopt;
  return whisperDraftModel;
}

}  // namespace tolvane
