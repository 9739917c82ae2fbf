#pragma once
// Rewrites a recognized transcript with the local clean-up language model:
// fillers and stutters removed, capitalization and punctuation fixed, words
// respelled as the user's dictionary spells them. One model stays resident
// between dictations; each generation runs on a worker thread.
//
// Threads: every public operation may be called from any thread. The lock
// guards the bridge handle and its load bookkeeping; it is held for the load
// check and load, released, and taken again for the whole generation, so two
// generations never share the handle at once.

#include "app/Refinement/LlamaBridge.h"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class CleanupEngine {
public:
  // Where the clean-up model file is expected, asked at every use.
  using ModelPath = std::function<std::filesystem::path()>;
  // Runs one work item off the caller's thread.
  using Submit = std::function<void(std::function<void()>)>;

  // The context the model is loaded with, in tokens.
  static constexpr int32_t contextLength = 8192;

  // `submit` defaults to a fresh worker thread per work item.
  explicit CleanupEngine(ModelPath modelPath, std::shared_ptr<LlamaBridge> bridge = nativeLlamaBridge(),
                         Submit submit = {});
  // Destroys the handle, after a generation in progress (which keeps the
  // engine's state alive) has finished.
  ~CleanupEngine();
  CleanupEngine(const CleanupEngine&) = delete;
  CleanupEngine& operator=(const CleanupEngine&) = delete;

  // True when the model file is on disk.
  bool isAvailable() const;

  // The cleaned transcript, sanitized like recognized text. A text of white
  // space only comes back unchanged at once. The future throws CleanupError:
  // modelMissing, emptyOutput (also when the prompt would not fit the
  // context, or the engine is gone before the work runs), loadFailed,
  // generationFailed.
  std::future<std::string> clean(const std::string& text, const std::vector<std::string>& dictionary, bool useGPU);

  // Loads (and exercises) the model so that the first dictation does not pay
  // for it. Never fails; the future is ready when the work is done.
  std::future<void> prewarm(bool useGPU);

  // Releases the model; waits for a generation in progress.
  void unload();

private:
  struct State;
  std::shared_ptr<State> state_;
  ModelPath modelPath_;
  Submit submit_;
};

}  // namespace tolvane
