/*
 * Implements LlamaBridge by passing each virtual call straight to the matching C engine function.
 * It converts the C++ arguments on the way: the handle by a cast, bool to 1 or 0, and strings to
 * character pointers. nativeLlamaBridge hands out one shared instance for the whole process.
 */
#include "app/Refinement/LlamaBridge.h"

#include "bridge/tol_llama_engine.h"

namespace tolvane {
namespace {

// Handles come from create, which returns the engine pointer as void*, and this cast undoes that
// conversion.
tol_llama_engine* native(LlamaBridge::Handle engine) { return static_cast<tol_llama_engine*>(engine); }

class NativeLlamaBridge final : public LlamaBridge {
public:
  Handle create() override { return tol_llama_engine_create(); }

  int32_t load(Handle engine, const std::string& modelPath, bool useGPU, int32_t nCtx, int32_t nThreads, char* err,
               int32_t errLen) override {
    return tol_llama_engine_load(native(engine), modelPath.c_str(), useGPU ? 1 : 0, nCtx, nThreads, err, errLen);
  }

  int32_t setThreads(Handle engine, int32_t nThreads) override {
    return tol_llama_engine_set_threads(native(engine), nThreads);
  }

  int32_t complete(Handle engine, const std::vector<PromptPart>& prompt, int32_t nPredict, char* out, int32_t outLen,
                   char* err, int32_t errLen) override {
    // The C parts borrow each text's buffer through c_str, so `prompt` must stay alive and
    // unchanged for the whole call.
    std::vector<tol_llama_prompt_part> parts;
    parts.reserve(prompt.size());
    for (const PromptPart& part : prompt) parts.push_back({part.text.c_str(), part.parseSpecial ? 1 : 0});
    return tol_llama_engine_complete_parts(native(engine), parts.data(), static_cast<int32_t>(parts.size()), nPredict,
                                           out, outLen, err, errLen);
  }

  void destroy(Handle engine) override { tol_llama_engine_destroy(native(engine)); }
};

}  // namespace

std::shared_ptr<LlamaBridge> nativeLlamaBridge() {
  // A function-local static is built once, on the first call and without races, and every caller
  // then shares the same field-less bridge.
  static const auto bridge = std::make_shared<NativeLlamaBridge>();
  return bridge;
}

}  // namespace tolvane
