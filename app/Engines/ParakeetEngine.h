#pragma once
// Runs the multilingual Parakeet TDT transducer (version 3) for the
// application through the parakeet library of the pinned ggml tree. The
// model file (ModelStore::parakeetModelFile in the models folder) is fetched
// and loaded on first use and stays loaded for the life of the process; any
// number of concurrent callers share one loading; a final transcription
// voids a draft that is still running, and that draft's recognition stops
// at its next graph node, also inside its encoder. Samples go to the model unchanged (16 kHz mono floats in
// −1…1).
//
// Language: the model finds the language itself and the library takes no
// hint; a known language code only makes the written text prefer pieces in
// that language's script (ParakeetRecognizer::transcribe).
//
// Threads: every member may be called from any thread. The state (the
// loaded model, the loading in flight, the draft flag) sits behind one mutex
// that is never held while loading or recognizing. Loading and recognition
// run as items on the work queue; an item that recognizes waits for the
// loading item, so the queue must run items concurrently (the default
// starts a thread per item).

#include "app/Engines/ParakeetRecognizer.h"
#include "app/Engines/ProgressCallback.h"
#include "app/Engines/WorkQueue.h"

#include "platform/core/Cancellation.h"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class ModelStore;

class ParakeetEngine : public std::enable_shared_from_this<ParakeetEngine> {
public:
  using Recognizer = std::shared_ptr<const ParakeetRecognizer>;
  // Puts the model file on disk when it is missing and loads it. Blocks;
  // runs on the work queue. Should stop promptly once `cancellation` fires.
  using Loader = std::function<Recognizer(const ProgressCallback& progress, const platform::CancellationToken& cancellation)>;

  struct Options {
    // storeLoader(ModelStore::shared(), ParakeetModel::defaultThreads()) when empty.
    Loader load;
    // Detached threads when empty.
    WorkQueue queue;
  };

  static std::shared_ptr<ParakeetEngine> create(Options options = {});
  // The process-wide engine, made with the default options on first use.
  static std::shared_ptr<ParakeetEngine> shared();

  // A loader of the store's Parakeet file: the store fetches it when it is
  // not installed (reporting the transfer's fractions), then it is loaded
  // with `threads`. Throws the store's ModelDownloadError and ParakeetError.
  // Holds the store weakly (the store holds its engine).
  static Loader storeLoader(std::weak_ptr<ModelStore> store, int threads);
  // A loader of the model file at `file` that fetches nothing.
  static Loader fileLoader(std::filesystem::path file, int threads);

  // Brings the engine to the loaded state and yields the model. A loading in
  // flight is joined (its starter's progress callback alone gets the
  // reports); a loaded engine answers at once. The future throws the
  // loader's error; the next call then starts a new loading.
  std::shared_future<Recognizer> prewarm(ProgressCallback progress = {});

  // Cancels a loading in flight and drops the loaded model. A loading that
  // still completes after the cancellation stores its model.
  void unload();
  // A model is loaded.
  bool isLoaded() const;

  // The transcript of `samples` (possibly empty). `language` is a two-letter
  // code ("en") or "auto"; see languageHint. Voids a running draft before
  // anything else. No samples: "" at once, without loading. The
  // future throws the loader's errors and ParakeetError.
  std::future<std::string> transcribe(std::vector<float> samples, std::string language);

  // A live draft. Never fails: nothing when there are no samples (at once,
  // without loading or touching the draft flag), when loading or recognition
  // fails, or when a transcribe or cancelDraft came before the draft ended.
  std::future<std::optional<std::string>> draft(std::vector<float> samples, std::string language);

  // Makes the draft now running answer nothing and stops its recognition at
  // its next graph node. Returns at once.
  void cancelDraft();

  // The recognizer's language hint for a code: none for "auto" (exactly) and
  // for codes the speech package does not know.
  static std::optional<tessaro::Language> languageHint(std::string_view code);

private:
  explicit ParakeetEngine(Options options);

  bool draftAborted() const;

  struct Loading;

  const Loader load_;
  const WorkQueue queue_;
  mutable std::mutex mutex_;
  Recognizer model_;                  // guarded by mutex_
  std::shared_ptr<Loading> loading_;  // guarded by mutex_
  bool draftAborted_ = false;         // guarded by mutex_
};

}  // namespace tolvane
