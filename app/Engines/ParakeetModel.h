#pragma once
// A Parakeet TDT model file loaded into the parakeet library of the pinned
// ggml tree: one library context per loaded model, shared by every
// recognition, and a library state of its own for each recognition running,
// so that drafts and finals can run at the same time. A state that a
// recognition has finished with serves the next one: making a state builds
// the compute backend, both compute graphs and their buffers, a cost the
// user would otherwise wait for after every dictation. Two states are kept,
// so that the final recognition of a dictation finds one of its own while the
// draft it voided still holds the other. Each recognition starts the decoder
// afresh (no token, no recurrent memory of the last one), so none inherits
// another's text. The library runs on the CPU.

#include "app/Engines/ParakeetRecognizer.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct parakeet_context;
struct parakeet_state;

namespace tolvane {

class ParakeetModel final : public ParakeetRecognizer {
public:
  // Checks the file's layout (ParakeetModelFile), then loads it. Each
  // recognition computes with `threads` (at least 1), or with fewer when other
  // programs keep some of the processors busy (platform::FreeProcessors). Throws ParakeetError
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
  struct StateDeleter {
    void operator()(parakeet_state* state) const;
  };
  using State = std::unique_ptr<parakeet_state, StateDeleter>;

  ParakeetModel(parakeet_context* context, int threads);

  // A kept state, or a new one; nothing when the library cannot make one.
  State takeState() const;
  // Keeps `state` for a later recognition, unless keptStates are kept
  // already: a state holds the compute buffers of its last recognition.
  void keepState(State state) const;

  // A draft and the final that voids it.
  static constexpr std::size_t keptStates = 2;

  parakeet_context* const context_;
  const int threads_;
  mutable std::mutex stateMutex_;
  mutable std::vector<State> idleStates_;  // guarded by stateMutex_
  // Every piece by its id (the blank has none).
  std::unordered_map<int, std::string> pieces_;
};

}  // namespace tolvane
