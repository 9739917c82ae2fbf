#pragma once
// A Whisper recognition context kept loaded between decodes, for one model
// file and GPU setting at a time, under its own lock. The lock is held from
// the look-up (and any load) of the context to the end of the work done with
// it, so a context is never freed or replaced while a decode uses it.

#include <whisper.h>

#include <mutex>
#include <optional>
#include <string>

namespace tolvane {

class ResidentContext {
public:
  ResidentContext() = default;
  ~ResidentContext();
  ResidentContext(const ResidentContext&) = delete;
  ResidentContext& operator=(const ResidentContext&) = delete;

  // Runs `use(context)` with the context for (modelPath, useGPU), loading it
  // first unless it is already loaded for exactly that path string and
  // setting; a change of either frees the old context before the new load.
  // Throws WhisperError::modelMissing when no file exists at the path (a
  // loaded context stays loaded) and WhisperError::loadFailed when whisper
  // cannot create the context (none is loaded afterwards).
  template <typename Use>
  auto withContext(const std::string& modelPath, bool useGPU, Use&& use) {
    std::lock_guard lock(mutex_);
    return use(ensureLoaded(modelPath, useGPU));
  }

  // Frees the context, if any.
  void unload();

private:
  whisper_context* ensureLoaded(const std::string& modelPath, bool useGPU);
  void freeLoaded();

  std::mutex mutex_;
  whisper_context* context_ = nullptr;
  std::optional<std::string> loadedModelPath_;
  bool loadedUseGPU_ = true;
};

}  // namespace tolvane
