#pragma once
// A Parakeet TDT model file loaded into the parakeet library of the pinned
// ggml tree: one library context per loaded model, shared by every
// recognition, and a fresh decoder state per recognition, so that drafts and
// finals can run at the same time and none inherits another's state. The
// library runs on the CPU.

#include "app/Engines/ParakeetRecognizer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

struct parakeet_context;

namespace tolvane {

class ParakeetModel final : public ParakeetRecognizer {
public:
  // Checks the file's layout (ParakeetModelFile), then loads it. `threads`
  // computes each recognition (at least 1). Throws ParakeetError
  // (modelMissing, modelInvalid, loadFailed). Blocks for as long as reading
  // the weights takes.
  static std::shared_ptr<ParakeetModel> load(const std::filesystem::path& file, int threads);

  // The thread count of the default engine: the processors this process may
  // run on, at most as many as still make a recognition faster.
  static int defaultThreads();

  ~ParakeetModel() override;
  ParakeetModel(const ParakeetModel&) = delete;
  ParakeetModel& operator=(const ParakeetModel&) = delete;

  // Audio shorter than three 10 ms hops is padded with silence to that
  // length: the library measures each mel band's spread over the input's
  // hops and has nothing to measure below that.
  //
  // The library decides each token itself and takes no language, so the
  // language acts on the written text only: the decoder goes on from the
  // token it chose. Candidates are the languageCandidates best pieces of the
  // step.
  std::string transcribe(const std::vector<float>& samples, std::optional<tessaro::Language> language,
                         const AbortCheck& abort) const override;

  static constexpr int languageCandidates = 64;

private:
  ParakeetModel(parakeet_context* context, int threads);

  parakeet_context* const context_;
  const int threads_;
  // Every piece by its id (the blank has none).
  std::unordered_map<int, std::string> pieces_;
};

}  // namespace tolvane
