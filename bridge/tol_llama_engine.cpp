// The C bridge over llama: one model, one context and one greedy sampler per
// handle, reused across completions with the memory cleared in between.

#include "bridge/tol_llama_engine.h"

#include <llama.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The library backend is process-wide: whichever handle is created first
// initialises it, once.
std::atomic<bool> g_backend_ready{false};

// The library reports every load and decode detail; only its errors are
// worth a line on standard error.
void logErrorsOnly(ggml_log_level level, const char* text, void*) {
  // Per thread, because a continuation line (GGML_LOG_LEVEL_CONT) inherits the level of the
  // message before it on the same thread; a multi-line error is thus printed whole.
  static thread_local bool inError = false;
  if (level != GGML_LOG_LEVEL_CONT) inError = level == GGML_LOG_LEVEL_ERROR;
  if (inError && text) std::fputs(text, stderr);
}

struct ModelDeleter {
  void operator()(llama_model* model) const { llama_model_free(model); }
};
struct ContextDeleter {
  void operator()(llama_context* context) const { llama_free(context); }
};
struct SamplerDeleter {
  void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};

// What one load produced. Members are destroyed in reverse order: the
// sampler, then the context, then the model the context uses.
struct Loaded {
  std::unique_ptr<llama_model, ModelDeleter> model;
  std::unique_ptr<llama_context, ContextDeleter> context;
  std::unique_ptr<llama_sampler, SamplerDeleter> sampler;
};

// The bounded C string copy of the interface: at most len - 1 bytes and a
// terminating NUL, nothing at all without a buffer.
void writeMessage(char* buffer, int32_t len, const char* message) {
  if (buffer && len > 0) std::snprintf(buffer, static_cast<std::size_t>(len), "%s", message);
}

int32_t fail(char* err, int32_t err_len, const char* message) {
  writeMessage(err, err_len, message);
  return 0;
}

bool tokenizeInto(const llama_vocab* vocab, const char* text, bool parseSpecial, std::vector<llama_token>& tokens) {
  const std::size_t length = std::char_traits<char>::length(text);
  if (length == 0) return true;
  // llama_tokenize takes an int32_t length, so longer text is refused rather than truncated.
  if (length > static_cast<std::size_t>(INT32_MAX)) return false;
  const auto textLength = static_cast<int32_t>(length);
  const std::size_t start = tokens.size();
  // A token usually covers a byte or more; one more for a leading space.
  tokens.resize(start + length + 1);
  int32_t n = llama_tokenize(vocab, text, textLength, tokens.data() + start,
                             static_cast<int32_t>(tokens.size() - start), false, parseSpecial);
  // A negative result is the token count needed; INT32_MIN is kept as a failure because negating
  // it would overflow int32_t.
  if (n < 0 && n != INT32_MIN) {
    tokens.resize(start + static_cast<std::size_t>(-n));
    n = llama_tokenize(vocab, text, textLength, tokens.data() + start, -n, false, parseSpecial);
  }
  if (n < 0) return false;
  // Shrinks to what was produced, so the next piece appends right after this one.
  tokens.resize(start + static_cast<std::size_t>(n));
  return true;
}

// A negative result from llama_token_to_piece is the size needed: a 200-byte piece gives -200, and
// the second call writes into a 200-byte string.
void appendPiece(const llama_vocab* vocab, llama_token token, std::string& text) {
  char buffer[128];
  int32_t n = llama_token_to_piece(vocab, token, buffer, sizeof buffer, 0, false);
  if (n >= 0) {
    text.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  std::string piece(static_cast<std::size_t>(-n), '\0');
  n = llama_token_to_piece(vocab, token, piece.data(), static_cast<int32_t>(piece.size()), 0, false);
  if (n > 0) text.append(piece.data(), static_cast<std::size_t>(n));
}

}  // namespace

// The settings of the current load, compared by load() to tell a repeated load from a new one;
// use_gpu starts at -1 and loaded empty, so the first load always runs.
struct tol_llama_engine {
  std::unique_ptr<Loaded> loaded;
  std::string model_path;
  int32_t use_gpu = -1;
  int32_t n_ctx = 0;
  int32_t n_threads = 0;
};

namespace {

int32_t load(tol_llama_engine* engine, const char* model_path, int32_t use_gpu, int32_t n_ctx, int32_t n_threads,
             char* err, int32_t err_len) {
  if (!engine || !model_path || n_ctx < 1 || n_threads < 1) return fail(err, err_len, "invalid arguments");
  if (engine->loaded && engine->model_path == model_path && engine->use_gpu == use_gpu && engine->n_ctx == n_ctx &&
      engine->n_threads == n_threads)
    return 1;

  // The old model is released before the new one loads, so two models are never resident together.
  engine->loaded.reset();

  llama_model_params modelParams = llama_model_default_params();
  modelParams.n_gpu_layers = use_gpu ? 99 : 0;  // more layers than the model has: all of them

  llama_context_params contextParams = llama_context_default_params();
  contextParams.n_ctx = static_cast<uint32_t>(n_ctx);
  contextParams.n_batch = static_cast<uint32_t>(n_ctx);  // a whole prompt decodes in one call
  // Micro-batches of at most 512 tokens: n_ctx 2048 gives 512, n_ctx 256 gives 256.
  contextParams.n_ubatch = static_cast<uint32_t>(std::min(n_ctx, 512));
  contextParams.n_threads = n_threads;
  contextParams.n_threads_batch = n_threads;
  contextParams.no_perf = true;

  auto loaded = std::make_unique<Loaded>();
  loaded->model.reset(llama_model_load_from_file(model_path, modelParams));
  if (loaded->model) loaded->context.reset(llama_init_from_model(loaded->model.get(), contextParams));
  // If the model loaded but the context did not, `loaded` frees the model as it goes out of scope
  // here.
  if (!loaded->model || !loaded->context) return fail(err, err_len, "failed to load model/context");

  llama_sampler_chain_params chainParams = llama_sampler_chain_default_params();
  chainParams.no_perf = true;
  loaded->sampler.reset(llama_sampler_chain_init(chainParams));
  llama_sampler_chain_add(loaded->sampler.get(), llama_sampler_init_greedy());

  // The handle changes only after the model, context and sampler all exist.
  engine->loaded = std::move(loaded);
  engine->model_path = model_path;
  engine->use_gpu = use_gpu;
  engine->n_ctx = n_ctx;
  engine->n_threads = n_threads;
  return 1;
}

int32_t complete(tol_llama_engine* engine, const tol_llama_prompt_part* parts, int32_t n_parts, int32_t n_predict,
                 char* out, int32_t out_len, char* err, int32_t err_len) {
  if (!engine || !engine->loaded || !parts || n_parts < 1) return fail(err, err_len, "engine not loaded");
  for (int32_t p = 0; p < n_parts; ++p)
    if (!parts[p].text) return fail(err, err_len, "engine not loaded");
  if (!out || out_len < 1) return fail(err, err_len, "invalid arguments");

  llama_context* context = engine->loaded->context.get();
  llama_sampler* sampler = engine->loaded->sampler.get();
  const llama_vocab* vocab = llama_model_get_vocab(engine->loaded->model.get());

  // Each completion starts with empty memory and a fresh sampler, so earlier prompts never leak
  // into this one.
  llama_memory_clear(llama_get_memory(context), true);
  llama_sampler_reset(sampler);

  std::vector<llama_token> tokens;
  if (llama_vocab_get_add_bos(vocab)) tokens.push_back(llama_vocab_bos(vocab));
  for (int32_t p = 0; p < n_parts; ++p)
    if (!tokenizeInto(vocab, parts[p].text, parts[p].parse_special != 0, tokens))
      return fail(err, err_len, "prompt too long for context");
  if (llama_vocab_get_add_eos(vocab)) tokens.push_back(llama_vocab_eos(vocab));

  const std::size_t limit = llama_n_ctx(context);
  // Keeps at least four positions free: with a context of 2048, a prompt of 2043 tokens passes and
  // one of 2044 fails.
  if (tokens.size() + 4 >= limit) return fail(err, err_len, "prompt too long for context");
  const auto promptLength = static_cast<int32_t>(tokens.size());
  // An empty prompt is possible only when the vocabulary adds neither BOS nor EOS and every part
  // is empty; since n_batch equals n_ctx, the whole prompt fits one decode.
  if (promptLength == 0 || llama_decode(context, llama_batch_get_one(tokens.data(), promptLength)) != 0)
    return fail(err, err_len, "llama_decode failed on prompt");

  std::string text;
  // About 4 bytes a token; no answer outgrows the context.
  if (n_predict > 0) text.reserve(4 * std::min(static_cast<std::size_t>(n_predict), limit));
  for (int32_t step = 0; step < n_predict; ++step) {
    // Index -1 samples from the logits of the last decoded token; the chain holds only the greedy
    // sampler.
    llama_token token = llama_sampler_sample(sampler, context, -1);
    // Any end-of-generation token stops early without being written.
    if (llama_vocab_is_eog(vocab, token)) break;
    appendPiece(vocab, token, text);
    // The last token's own continuation is never needed.
    if (step + 1 < n_predict && llama_decode(context, llama_batch_get_one(&token, 1)) != 0)
      return fail(err, err_len, "llama_decode failed during generation");
  }
  if (text.empty()) return fail(err, err_len, "empty output");
  // The answer is truncated to out_len - 1 bytes by writeMessage.
  writeMessage(out, out_len, text.c_str());
  return 1;
}

}  // namespace

extern "C" {

tol_llama_engine* tol_llama_engine_create(void) {
  try {
    bool expected = false;
    // Only the first create wins the exchange; the log callback is set before backend
    // initialisation so its messages are filtered too.
    if (g_backend_ready.compare_exchange_strong(expected, true)) {
      llama_log_set(logErrorsOnly, nullptr);
      llama_backend_init();
    }
    // The only exception expected here is allocation failure, which becomes an absent handle.
    return new tol_llama_engine();
  } catch (...) {
    return nullptr;
  }
}

int32_t tol_llama_engine_load(tol_llama_engine* engine, const char* model_path, int32_t use_gpu, int32_t n_ctx,
                              int32_t n_threads, char* err, int32_t err_len) {
  try {
    return load(engine, model_path, use_gpu, n_ctx, n_threads, err, err_len);
  } catch (...) {
    // Whatever load left behind is dropped, so the handle ends with nothing loaded, as after any
    // failed load.
    if (engine) engine->loaded.reset();
    return fail(err, err_len, "failed to load model/context");
  }
}

int32_t tol_llama_engine_set_threads(tol_llama_engine* engine, int32_t n_threads) {
  if (!engine || !engine->loaded || n_threads < 1) return 0;
  // engine->n_threads is left unchanged on purpose, since load() compares against it.
  llama_set_n_threads(engine->loaded->context.get(), n_threads, n_threads);
  return 1;
}

int32_t tol_llama_engine_complete(tol_llama_engine* engine, const char* prompt, int32_t n_predict, char* out,
                                  int32_t out_len, char* err, int32_t err_len) {
  // Checked here because the part built below would carry the absent text.
  if (!prompt) return fail(err, err_len, "engine not loaded");
  // The single part has special-token parsing on.
  const tol_llama_prompt_part whole{prompt, 1};
  return tol_llama_engine_complete_parts(engine, &whole, 1, n_predict, out, out_len, err, err_len);
}

int32_t tol_llama_engine_complete_parts(tol_llama_engine* engine, const tol_llama_prompt_part* parts,
                                        int32_t n_parts, int32_t n_predict, char* out, int32_t out_len, char* err,
                                        int32_t err_len) {
  try {
    return complete(engine, parts, n_parts, n_predict, out, out_len, err, err_len);
  } catch (...) {
    return fail(err, err_len, "llama_decode failed during generation");
  }
}

// Deleting null does nothing; otherwise Loaded frees sampler, context, then model.
void tol_llama_engine_destroy(tol_llama_engine* engine) { delete engine; }

}  // extern "C"
