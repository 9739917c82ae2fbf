#include "app/Engines/ParakeetModel.h"

#include "app/Engines/LibraryLog.h"
#include "app/Engines/ParakeetError.h"
#include "app/Engines/ParakeetModelFile.h"
#include "platform/core/Cancellation.h"
#include "platform/core/FreeProcessors.h"
#include "platform/core/Processors.h"
#include "TessaroAudio/Shared/TokenLanguageFilter.h"

#include "parakeet.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>

namespace tolvane {

namespace {

// Three hops of 10 ms: the least audio the library's mel normalisation can measure.
constexpr size_t minimumSamples = 3 * PARAKEET_HOP_LENGTH;
constexpr int maximumDefaultThreads = 4;

void routeLibraryLog() {
  static std::once_flag once;
  static char category[] = "Parakeet";
  std::call_once(once, [] { parakeet_log_set(libraryLog::forward, category); });
}

struct AbortContext {
  const ParakeetRecognizer::AbortCheck* check;
  // Set once the library has been told to stop; read by the log forwarder
  // on the recognition's thread.
  std::atomic<bool> aborted = false;
};

bool askAbort(void* data) {
  auto* context = static_cast<AbortContext*>(data);
  if (!context->aborted.load() && *context->check && (*context->check)()) context->aborted = true;
  return context->aborted.load();
}

// The pieces a recognition emits, each already in the wanted script.
struct LanguageChoice {
  const std::unordered_map<int, std::string>* pieces;
  tessaro::Script script;
  int vocabulary;
  std::vector<int> emitted;
};

// Called for every emitted token while the library's logits are still those
// of its step.
void chooseInScript(parakeet_context*, parakeet_state* state, const parakeet_token_data* token, void* data) {
  auto* choice = static_cast<LanguageChoice*>(data);
  int id = token->id;
  const auto piece = choice->pieces->find(id);
  std::string text = piece == choice->pieces->end() ? std::string() : piece->second;
  for (auto at = text.find(tessaro::TokenLanguageFilter::wordStartMarker); at != std::string::npos;
       at = text.find(tessaro::TokenLanguageFilter::wordStartMarker, at)) {
    text.erase(at, tessaro::TokenLanguageFilter::wordStartMarker.size());
  }
  if (!text.empty() && !tessaro::TokenLanguageFilter::matches(text, choice->script)) {
    const float* logits = parakeet_get_logits_from_state(state);
    std::vector<int> ranked(static_cast<size_t>(choice->vocabulary));
    std::iota(ranked.begin(), ranked.end(), 0);
    const auto count = std::min<size_t>(ranked.size(), ParakeetModel::languageCandidates);
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count), ranked.end(),
                      [logits](int a, int b) { return logits[a] > logits[b] || (logits[a] == logits[b] && a < b); });
    ranked.resize(count);
    std::vector<float> rankedLogits;
    for (int candidate : ranked) rankedLogits.push_back(logits[candidate]);
    if (const auto found = tessaro::TokenLanguageFilter::filterTopK(ranked, rankedLogits, *choice->pieces, choice->script))
      id = found->tokenId;
  }
  choice->emitted.push_back(id);
}

// The text of `ids` as the library writes a segment: word-start markers
// become spaces, except before the first piece.
std::string textOf(parakeet_context* context, const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) {
    const char* piece = parakeet_token_to_str(context, id);
    const int length = parakeet_token_to_text(piece, text.empty(), nullptr, 0);
    std::string part(static_cast<size_t>(length) + 1, '\0');
    parakeet_token_to_text(piece, text.empty(), part.data(), length + 1);
    part.resize(static_cast<size_t>(length));
    text += part;
  }
  return text;
}

}  // namespace

std::shared_ptr<ParakeetModel> ParakeetModel::load(const std::filesystem::path& file, int threads) {
  ParakeetModelFile::check(file);
  routeLibraryLog();
  parakeet_context_params params = parakeet_context_default_params();
  params.use_gpu = false;
  parakeet_context* context = nullptr;
  try {
    context = parakeet_init_from_file_with_params_no_state(file.c_str(), params);
  } catch (const std::exception&) {
    // The library throws when it cannot place a tensor; the file is at fault.
    context = nullptr;
  }
  if (!context) throw ParakeetError::loadFailed(file.string());
  return std::shared_ptr<ParakeetModel>(new ParakeetModel(context, std::max(1, threads)));
}

int ParakeetModel::defaultThreads() { return std::min(platform::allowedProcessors(), maximumDefaultThreads); }

ParakeetModel::ParakeetModel(parakeet_context* context, int threads) : context_(context), threads_(threads) {
  for (int id = 0; id < parakeet_n_vocab(context_); ++id) pieces_.emplace(id, parakeet_token_to_str(context_, id));
}

ParakeetModel::~ParakeetModel() {
  idleStates_.clear();
  parakeet_free(context_);
}

void ParakeetModel::StateDeleter::operator()(parakeet_state* state) const { parakeet_free_state(state); }

ParakeetModel::State ParakeetModel::takeState() const {
  {
    std::lock_guard lock(stateMutex_);
    if (!idleStates_.empty()) {
      State state = std::move(idleStates_.back());
      idleStates_.pop_back();
      return state;
    }
  }
  return State(parakeet_init_state(context_));
}

void ParakeetModel::keepState(State state) const {
  std::lock_guard lock(stateMutex_);
  if (idleStates_.size() < keptStates) idleStates_.push_back(std::move(state));
}

std::string ParakeetModel::transcribe(const std::vector<float>& samples, std::optional<tessaro::Language> language,
                                      const AbortCheck& abort) const {
  std::vector<float> padded;
  const std::vector<float>* input = &samples;
  if (samples.size() < minimumSamples) {
    padded = samples;
    padded.resize(minimumSamples, 0.0f);
    input = &padded;
  }

  State state = takeState();
  if (!state) throw ParakeetError::decodeFailed(-1);

  AbortContext abortContext{&abort};
  parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
  // No more threads than the processors other programs leave free: a thread
  // that shares its processor holds every other one back at each graph node.
  params.n_threads = std::min(threads_, platform::FreeProcessors::shared().count());
  params.no_context = true;
  params.abort_callback = askAbort;
  params.abort_callback_user_data = &abortContext;
  LanguageChoice choice{&pieces_, language ? tessaro::script(*language) : tessaro::Script::latin,
                        parakeet_n_vocab(context_), {}};
  if (language) {
    params.new_token_callback = chooseInScript;
    params.new_token_callback_user_data = &choice;
  }

  // no_context: the state's decoder starts afresh, whatever it recognized last.
  int result = 0;
  {
    const libraryLog::ComputationScope computing(abortContext.aborted);
    result = parakeet_full_with_state(context_, state.get(), params, input->data(), static_cast<int>(input->size()));
  }
  // The library stops between graph nodes and sets its scheduler back for the
  // next graph, so a stopped state is sound; one that failed is not trusted
  // again.
  if (abortContext.aborted) {
    keepState(std::move(state));
    throw platform::CancellationError();
  }
  if (result != 0) throw ParakeetError::decodeFailed(result);

  std::string text;
  if (language) {
    text = textOf(context_, choice.emitted);
  } else {
    const int segments = parakeet_full_n_segments_from_state(state.get());
    for (int i = 0; i < segments; ++i) text += parakeet_full_get_segment_text_from_state(state.get(), i);
  }
  keepState(std::move(state));
  return text;
}

}  // namespace tolvane
