#include "app/Engines/ParakeetEngine.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrManager.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/AsrModels.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderState.h"
#include "TessaroAudio/ModelNames/Repo.h"
#include "TessaroAudio/Shared/ModelsDirectory.h"

namespace tolvane {

struct ParakeetEngine::Loading {
  std::promise<Recognizer> promise;
  std::shared_future<Recognizer> future = promise.get_future().share();
  platform::CancellationSource cancellation;
};

std::shared_ptr<ParakeetEngine> ParakeetEngine::create(Options options) {
  return std::shared_ptr<ParakeetEngine>(new ParakeetEngine(std::move(options)));
}

std::shared_ptr<ParakeetEngine> ParakeetEngine::shared() {
  static const std::shared_ptr<ParakeetEngine> engine = create();
  return engine;
}

ParakeetEngine::ParakeetEngine(Options options)
    : load_(options.load ? std::move(options.load) : Loader(loadModelSet)),
      queue_(orDetachedThreads(std::move(options.queue))) {}

std::filesystem::path ParakeetEngine::modelsDirectory() {
  return tessaro::MLModelConfigurationUtils::defaultModelsDirectory(tessaro::Repo::parakeetV3);
}

bool ParakeetEngine::isInstalled() {
  return tessaro::AsrModels::modelsExist(modelsDirectory(), modelVersion, encoderPrecision);
}

std::shared_future<ParakeetEngine::Recognizer> ParakeetEngine::prewarm(ProgressCallback progress) {
  std::shared_ptr<Loading> loading;
  {
    std::lock_guard lock(mutex_);
    if (manager_) {
      std::promise<Recognizer> loaded;
      loaded.set_value(manager_);
      return loaded.get_future().share();
    }
    if (loading_) return loading_->future;
    loading = std::make_shared<Loading>();
    loading_ = loading;
  }

  tessaro::DownloadProgressHandler forward;
  if (progress)
    forward = [progress](const tessaro::DownloadProgress& report) { progress.report(report.fractionCompleted); };

  auto finish = [self = shared_from_this(), loading](Recognizer manager, std::exception_ptr error) {
    {
      std::lock_guard lock(self->mutex_);
      if (manager) self->manager_ = manager;
      if (self->loading_ == loading) self->loading_.reset();
    }
    if (error)
      loading->promise.set_exception(error);
    else
      loading->promise.set_value(std::move(manager));
  };

  try {
    queue_([load = load_, forward = std::move(forward), loading, finish]() {
      Recognizer manager;
      std::exception_ptr error;
      try {
        manager = load(forward, loading->cancellation.token());
        if (!manager) throw std::logic_error("The Parakeet model set loaded into no recognizer.");
      } catch (...) {
        manager.reset();
        error = std::current_exception();
      }
      finish(std::move(manager), error);
    });
  } catch (...) {
    finish(nullptr, std::current_exception());
  }
  return loading->future;
}

void ParakeetEngine::unload() {
  std::lock_guard lock(mutex_);
  if (loading_) loading_->cancellation.cancel();
  loading_.reset();
  manager_.reset();
}

bool ParakeetEngine::isLoaded() const {
  std::lock_guard lock(mutex_);
  return manager_ != nullptr;
}

std::future<std::string> ParakeetEngine::transcribe(std::vector<float> samples, std::string language) {
  {
    std::lock_guard lock(mutex_);
    draftAborted_ = true;
  }
  if (samples.empty()) return readyFuture(std::string());
  return runQueued<std::string>(queue_, [self = shared_from_this(), samples = std::move(samples),
                                         language = std::move(language)] {
    const Recognizer manager = self->prewarm().get();
    return decode(*manager, samples, language);
  });
}

std::future<std::optional<std::string>> ParakeetEngine::draft(std::vector<float> samples, std::string language) {
  if (samples.empty()) return readyFuture(std::optional<std::string>());
  {
    std::lock_guard lock(mutex_);
    draftAborted_ = false;
  }
  return runQueued<std::optional<std::string>>(
      queue_, [self = shared_from_this(), samples = std::move(samples),
               language = std::move(language)]() -> std::optional<std::string> {
        Recognizer manager;
        try {
          manager = self->prewarm().get();
        } catch (...) {
          return std::nullopt;
        }
        if (self->draftAborted()) return std::nullopt;
        std::string text;
        try {
          text = decode(*manager, samples, language);
        } catch (...) {
          return std::nullopt;
        }
        if (self->draftAborted()) return std::nullopt;
        return text;
      });
}

void ParakeetEngine::cancelDraft() {
  std::lock_guard lock(mutex_);
  draftAborted_ = true;
}

bool ParakeetEngine::draftAborted() const {
  std::lock_guard lock(mutex_);
  return draftAborted_;
}

std::optional<tessaro::Language> ParakeetEngine::languageHint(std::string_view code) {
  if (code == "auto") return std::nullopt;
  return tessaro::languageFromRawValue(code);
}

std::string ParakeetEngine::decode(tessaro::AsrManager& recognizer, const std::vector<float>& samples,
                                   const std::string& language) {
  // A fresh state per call: concurrent drafts and finals never share one.
  tessaro::TdtDecoderState state(recognizer.decoderLayerCount());
  return recognizer.transcribe(samples, state, languageHint(language)).text;
}

}  // namespace tolvane
