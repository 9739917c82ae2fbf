/*
 * Implements one shared loading of the Parakeet model and queued recognition on top of it. prewarm
 * puts a Loading record (promise, shared future, cancellation source) under the mutex and posts
 * the loader to the work queue. Its finish step stores the model and clears the record before
 * settling the promise. transcribe and draft wait on prewarm inside their own queue items, and
 * they coordinate through the one draftAborted_ flag that the draft's recognition polls.
 */
#include "app/Engines/ParakeetEngine.h"

#include "app/Engines/ModelStore.h"
#include "app/Engines/ParakeetModel.h"

namespace tolvane {

// The promise is declared before the future so it exists when the future is taken from it; every
// joining caller then shares this one result.
struct ParakeetEngine::Loading {
  std::promise<Recognizer> promise;
  std::shared_future<Recognizer> future = promise.get_future().share();
  platform::CancellationSource cancellation;
};

std::shared_ptr<ParakeetEngine> ParakeetEngine::create(Options options) {
  return std::shared_ptr<ParakeetEngine>(new ParakeetEngine(std::move(options)));
}

std::shared_ptr<ParakeetEngine> ParakeetEngine::shared() {
  // A function-local static, so concurrent first calls still create a single engine.
  static const std::shared_ptr<ParakeetEngine> engine = create();
  return engine;
}

ParakeetEngine::ParakeetEngine(Options options)
    : load_(options.load ? std::move(options.load) : storeLoader(ModelStore::shared(), ParakeetModel::defaultThreads())),
      queue_(orDetachedThreads(std::move(options.queue))) {}

ParakeetEngine::Loader ParakeetEngine::storeLoader(std::weak_ptr<ModelStore> store, int threads) {
  return [store = std::move(store), threads](const ProgressCallback& progress,
                                             const platform::CancellationToken& cancellation) -> Recognizer {
    const std::shared_ptr<ModelStore> models = store.lock();
    if (!models) throw std::logic_error("The model store is gone.");
    // The fetch blocks this queue item, and get() rethrows the download's error. The token is not
    // passed to it, so a cancel during the transfer takes effect only after the transfer ends.
    if (!models->isInstalled(TranscriptionModel::parakeetV3)) models->downloadParakeetFile(progress).get();
    if (cancellation.isCancelled()) throw platform::CancellationError();
    return ParakeetModel::load(models->parakeetModelURL(), threads);
  };
}

ParakeetEngine::Loader ParakeetEngine::fileLoader(std::filesystem::path file, int threads) {
  return [file = std::move(file), threads](const ProgressCallback&, const platform::CancellationToken&) -> Recognizer {
    return ParakeetModel::load(file, threads);
  };
}

std::shared_future<ParakeetEngine::Recognizer> ParakeetEngine::prewarm(ProgressCallback progress) {
  std::shared_ptr<Loading> loading;
  {
    std::lock_guard lock(mutex_);
    if (model_) {
      std::promise<Recognizer> loaded;
      loaded.set_value(model_);
      return loaded.get_future().share();
    }
    if (loading_) return loading_->future;
    loading = std::make_shared<Loading>();
    loading_ = loading;
  }

  // State is updated before the promise is settled, so a caller woken by the future already sees
  // the stored model. loading_ is cleared only while it is still this record, since unload may
  // have replaced or dropped it.
  auto finish = [self = shared_from_this(), loading](Recognizer model, std::exception_ptr error) {
    {
      std::lock_guard lock(self->mutex_);
      if (model) self->model_ = model;
      if (self->loading_ == loading) self->loading_.reset();
    }
    if (error)
      loading->promise.set_exception(error);
    else
      loading->promise.set_value(std::move(model));
  };

  try {
    queue_([load = load_, progress = std::move(progress), loading, finish]() {
      Recognizer model;
      std::exception_ptr error;
      try {
        model = load(progress, loading->cancellation.token());
        // A null recognizer counts as a failure, so model_ is only ever set to a usable model.
        if (!model) throw std::logic_error("The Parakeet model loaded into no recognizer.");
      } catch (...) {
        model.reset();
        error = std::current_exception();
      }
      finish(std::move(model), error);
    });
  } catch (...) {
    // If posting to the queue throws, the loading fails at once and its record is cleared, so the
    // next prewarm starts over.
    finish(nullptr, std::current_exception());
  }
  return loading->future;
}

void ParakeetEngine::unload() {
  std::lock_guard lock(mutex_);
  if (loading_) loading_->cancellation.cancel();
  loading_.reset();
  model_.reset();
}

bool ParakeetEngine::isLoaded() const {
  std::lock_guard lock(mutex_);
  return model_ != nullptr;
}

std::future<std::string> ParakeetEngine::transcribe(std::vector<float> samples, std::string language) {
  {
    std::lock_guard lock(mutex_);
    draftAborted_ = true;
  }
  if (samples.empty()) return readyFuture(std::string());
  return runQueued<std::string>(queue_, [self = shared_from_this(), samples = std::move(samples),
                                         hint = languageHint(language)] {
    const Recognizer model = self->prewarm().get();
    // A final is never voided: it runs to its end.
    return model->transcribe(samples, hint, {});
  });
}

std::future<std::optional<std::string>> ParakeetEngine::draft(std::vector<float> samples, std::string language) {
  if (samples.empty()) return readyFuture(std::optional<std::string>());
  {
    std::lock_guard lock(mutex_);
    // The flag is shared by every draft, so starting a draft also clears a void set for a draft
    // still running.
    draftAborted_ = false;
  }
  return runQueued<std::optional<std::string>>(
      queue_, [self = shared_from_this(), samples = std::move(samples),
               hint = languageHint(language)]() -> std::optional<std::string> {
        Recognizer model;
        try {
          model = self->prewarm().get();
        } catch (...) {
          return std::nullopt;
        }
        // Checked again after loading, because a transcribe or cancelDraft may have come while the
        // model loaded.
        if (self->draftAborted()) return std::nullopt;
        std::string text;
        try {
          // The recognizer polls this callback at each graph node and stops once it returns true.
          text = model->transcribe(samples, hint, [self] { return self->draftAborted(); });
        } catch (...) {
          return std::nullopt;
        }
        // The flag may be set after the last node was polled; the text is then dropped.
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

}  // namespace tolvane
