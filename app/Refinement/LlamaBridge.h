#pragma once
// The clean-up engine's view of the language-model bridge: the calls of
// the C interface (bridge/tol_llama_engine.h) behind a virtual face, so that
// tests can script the model. Buffers and results keep the C contract: 1 on
// success, 0 on failure with a message in `err`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class LlamaBridge {
public:
  using Handle = void*;

  // A piece of the prompt; special-token text in it becomes control tokens
  // only when `parseSpecial` is set.
  struct PromptPart {
    std::string text;
    bool parseSpecial = false;
    bool operator==(const PromptPart&) const = default;
  };

  virtual ~LlamaBridge() = default;
  // A new handle, or nullptr.
  virtual Handle create() = 0;
  virtual int32_t load(Handle engine, const std::string& modelPath, bool useGPU, int32_t nCtx, int32_t nThreads,
                       char* err, int32_t errLen) = 0;
  // The threads of the completions that follow; 0 when nothing is loaded.
  virtual int32_t setThreads(Handle engine, int32_t nThreads) = 0;
  virtual int32_t complete(Handle engine, const std::vector<PromptPart>& prompt, int32_t nPredict, char* out,
                           int32_t outLen, char* err, int32_t errLen) = 0;
  // Accepts nullptr.
  virtual void destroy(Handle engine) = 0;
};

// The bridge over llama.
std::shared_ptr<LlamaBridge> nativeLlamaBridge();

}  // namespace tolvane
