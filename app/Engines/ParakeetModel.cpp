#include "app/Engines/ParakeetModel.h"

#include "app/Engines/ParakeetError.h"
#include "app/Engines/ParakeetModelFile.h"
#include "platform/core/Cancellation.h"
#include "platform/log/SystemLog.h"

#include "parakeet.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace tolvane {

namespace {

// Three hops of 10 ms: the least audio the library's mel normalisation can measure.
constexpr size_t minimumSamples = 3 * PARAKEET_HOP_LENGTH;
constexpr int maximumDefaultThreads = 4;

// The library reports every allocation at info level; only its warnings and
// errors are worth the log.
void forwardLibraryLog(ggml_log_level level, const char* text, void*) {
  if (level != GGML_LOG_LEVEL_ERROR && level != GGML_LOG_LEVEL_WARN) return;
  std::string message = text ? text : "";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  platform::systemLog()->write(level == GGML_LOG_LEVEL_ERROR ? platform::LogLevel::error : platform::LogLevel::warning,
                               "Tolvane Voice", "Parakeet", message);
}

void routeLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { parakeet_log_set(forwardLibraryLog, nullptr); });
}

struct StateDeleter {
  void operator()(parakeet_state* state) const { parakeet_free_state(state); }
};

struct AbortContext {
  const ParakeetRecognizer::AbortCheck* check;
  bool aborted = false;
};

bool askAbort(void* data) {
  auto* context = static_cast<AbortContext*>(data);
  if (!context->aborted && *context->check && (*context->check)()) context->aborted = true;
  return context->aborted;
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

int ParakeetModel::defaultThreads() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors, 1, maximumDefaultThreads);
}

ParakeetModel::ParakeetModel(parakeet_context* context, int threads) : context_(context), threads_(threads) {}

ParakeetModel::~ParakeetModel() { parakeet_free(context_); }

std::string ParakeetModel::transcribe(const std::vector<float>& samples, const AbortCheck& abort) const {
  std::vector<float> padded;
  const std::vector<float>* input = &samples;
  if (samples.size() < minimumSamples) {
    padded = samples;
    padded.resize(minimumSamples, 0.0f);
    input = &padded;
  }

  const std::unique_ptr<parakeet_state, StateDeleter> state(parakeet_init_state(context_));
  if (!state) throw ParakeetError::decodeFailed(-1);

  AbortContext abortContext{&abort};
  parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
  params.n_threads = threads_;
  params.no_context = true;
  params.abort_callback = askAbort;
  params.abort_callback_user_data = &abortContext;

  const int result =
      parakeet_full_with_state(context_, state.get(), params, input->data(), static_cast<int>(input->size()));
  if (abortContext.aborted) throw platform::CancellationError();
  if (result != 0) throw ParakeetError::decodeFailed(result);

  std::string text;
  const int segments = parakeet_full_n_segments_from_state(state.get());
  for (int i = 0; i < segments; ++i) text += parakeet_full_get_segment_text_from_state(state.get(), i);
  return text;
}

}  // namespace tolvane
