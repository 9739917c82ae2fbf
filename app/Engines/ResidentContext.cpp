/*
 * Keeps at most one whisper context together with the path and GPU flag it was loaded with.
 * ensureLoaded reuses it only when both match and otherwise frees it and loads anew. freeLoaded
 * clears the context and the path together.
 */
#include "app/Engines/ResidentContext.h"

#include "app/Engines/WhisperError.h"

#include <filesystem>

namespace tolvane {

// The destructor frees without taking mutex_.
ResidentContext::~ResidentContext() { freeLoaded(); }

void ResidentContext::unload() {
  std::lock_guard lock(mutex_);
  freeLoaded();
}

void ResidentContext::freeLoaded() {
  if (context_ != nullptr) whisper_free(context_);
  context_ = nullptr;
  loadedModelPath_.reset();
}

whisper_context* ResidentContext::ensureLoaded(const std::string& modelPath, bool useGPU) {
  std::error_code error;
  // The file is checked before any reuse, so a deleted model fails even while loaded. A filesystem
  // error counts as missing.
  if (!std::filesystem::exists(modelPath, error)) throw WhisperError::modelMissing(modelPath);
  if (context_ != nullptr && loadedModelPath_ == modelPath && loadedUseGPU_ == useGPU) return context_;

  // Freeing first means a failed load leaves no context loaded.
  freeLoaded();
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = useGPU;
  params.flash_attn = true;
  context_ = whisper_init_from_file_with_params(modelPath.c_str(), params);
  if (context_ == nullptr) throw WhisperError::loadFailed(modelPath);
  loadedModelPath_ = modelPath;
  loadedUseGPU_ = useGPU;
  return context_;
}

}  // namespace tolvane
