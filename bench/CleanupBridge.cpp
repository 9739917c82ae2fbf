// The language-model bridge's cost around llama: one completion of a
// 150-token prompt with the generated chain model (" world!" and the end
// token), through tol_llama_engine_complete and through a bare loop of the
// same llama calls. Goal: bridge / bare <= 1.05.
//
// The model is build/test-data/models/chain.gguf (target tolvane_test_models),
// found beside this program's bin/ folder or through TOLVANE_TEST_DATA.
//
// BM_CleanupSizeTokensPerSecond: the clean-up model's speed as the
// application runs it (the bridge, its 8192-token context, the chat prompt
// in parts, 2 and 4 threads), with a generated model of the default clean-up
// model's dimensions and weight types: about 1.1 GB, written on first use to
// build/bench-data/gguf-cleanup-size.gguf by gen_gguf_model --cleanup-size
// (a few minutes), or the file TOLVANE_BENCH_CLEANUP_MODEL names. The prompt
// is 230 tokens, what the clean-up instructions and ten seconds of
// transcript come to; the answer is 64 tokens, as the model never ends early.
// Counters: "prompt_tok_s" (prompt tokens over the best time of a completion
// of one token), "gen_tok_s" (64 over the best time of a completion of 65
// tokens less that of one), "answer_best_ms", "answer_mean_ms" and
// "answer_slowest_ms" (the completion of 65 tokens: what a dictation with
// clean-up waits for), "load_ms" (the bridge's load, page cache warm). The
// second argument is the load: 0 leaves the processors to the model, 1 keeps
// every processor the program may run on but the first busy with a looping
// process of its own (BusyProcessors.h) from a second before the first
// completion to the end, as a desktop's other programs do.

#include "bench/support/BenchData.h"
#include "bench/support/BusyProcessors.h"
#include "bench/support/RecognitionBenchmarkMain.h"
#include "bridge/tol_llama_engine.h"
#include "platform/core/FreeProcessors.h"

#include <benchmark/benchmark.h>
#include <llama.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t contextLength = 8192;
constexpr int32_t threads = 2;
constexpr int32_t promptTokens = 150;
constexpr int32_t nPredict = 64;

std::string modelPath() {
  if (const char* data = std::getenv("TOLVANE_TEST_DATA")) return std::string(data) + "/models/chain.gguf";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-data/models/chain.gguf")
      .string();
}

std::vector<llama_token> tokenize(const llama_vocab* vocab, const std::string& text) {
  std::vector<llama_token> tokens(text.size() + 8);
  const int32_t n = llama_tokenize(vocab, text.c_str(), static_cast<int32_t>(text.size()), tokens.data(),
                                   static_cast<int32_t>(tokens.size()), true, true);
  if (n < 0) throw std::runtime_error("tokenize failed");
  tokens.resize(static_cast<std::size_t>(n));
  return tokens;
}

// The bare loop's own model, context and greedy sampler, loaded like the bridge loads.
struct BareLlama {
  llama_model* model = nullptr;
  llama_context* context = nullptr;
  llama_sampler* sampler = nullptr;
  const llama_vocab* vocab = nullptr;

  BareLlama() {
    // The bridge initialises the backend (and quiets the library's log) once per process.
    tol_llama_engine_destroy(tol_llama_engine_create());
    llama_model_params modelParams = llama_model_default_params();
    modelParams.n_gpu_layers = 0;
    model = llama_model_load_from_file(modelPath().c_str(), modelParams);
    if (!model) throw std::runtime_error("cannot load " + modelPath());
    llama_context_params contextParams = llama_context_default_params();
    contextParams.n_ctx = contextLength;
    contextParams.n_batch = contextLength;
    contextParams.n_ubatch = 512;
    contextParams.n_threads = threads;
    contextParams.n_threads_batch = threads;
    contextParams.no_perf = true;
    context = llama_init_from_model(model, contextParams);
    llama_sampler_chain_params chainParams = llama_sampler_chain_default_params();
    chainParams.no_perf = true;
    sampler = llama_sampler_chain_init(chainParams);
    llama_sampler_chain_add(sampler, llama_sampler_init_greedy());
    vocab = llama_model_get_vocab(model);
  }
  ~BareLlama() {
    llama_sampler_free(sampler);
    llama_free(context);
    llama_model_free(model);
  }

  std::string complete(const std::string& prompt) {
    llama_memory_clear(llama_get_memory(context), true);
    llama_sampler_reset(sampler);
    std::vector<llama_token> tokens = tokenize(vocab, prompt);
    if (llama_decode(context, llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size()))) != 0)
      throw std::runtime_error("decode failed");
    std::string text;
    for (int32_t step = 0; step < nPredict; ++step) {
      llama_token token = llama_sampler_sample(sampler, context, -1);
      if (llama_vocab_is_eog(vocab, token)) break;
      char piece[128];
      const int32_t n = llama_token_to_piece(vocab, token, piece, sizeof piece, 0, false);
      text.append(piece, static_cast<std::size_t>(n));
      if (step + 1 < nPredict && llama_decode(context, llama_batch_get_one(&token, 1)) != 0)
        throw std::runtime_error("decode failed");
    }
    return text;
  }
};

BareLlama& bare() {
  static BareLlama instance;
  return instance;
}

// Filler bytes (no chain word) and "hello" at the end, grown to exactly 150 tokens.
const std::string& prompt() {
  static const std::string text = [] {
    for (std::size_t filler = 100; filler < 400; ++filler) {
      std::string candidate = std::string(filler, 'x') + " hello";
      if (tokenize(bare().vocab, candidate).size() == static_cast<std::size_t>(promptTokens)) return candidate;
    }
    throw std::runtime_error("no filler length gives a 150-token prompt");
  }();
  return text;
}

void BM_BareLlamaLoop(benchmark::State& state) {
  const std::string& text = prompt();
  for (auto _ : state) {
    std::string out = bare().complete(text);
    if (out != " world!") state.SkipWithError(("unexpected answer: " + out).c_str());
    benchmark::DoNotOptimize(out);
  }
}

struct Bridge {
  tol_llama_engine* engine = tol_llama_engine_create();
  std::vector<char> out = std::vector<char>(4096);
  char err[256] = {};

  Bridge() {
    if (tol_llama_engine_load(engine, modelPath().c_str(), 0, contextLength, threads, err, sizeof err) != 1)
      throw std::runtime_error(err);
  }
  ~Bridge() { tol_llama_engine_destroy(engine); }

  bool complete(const std::string& text) {
    return tol_llama_engine_complete(engine, text.c_str(), nPredict, out.data(), static_cast<int32_t>(out.size()),
                                     err, sizeof err) == 1 &&
           std::string(out.data()) == " world!";
  }
};

void BM_BridgeComplete(benchmark::State& state) {
  const std::string& text = prompt();
  Bridge bridge;
  for (auto _ : state) {
    if (!bridge.complete(text)) state.SkipWithError(bridge.err);
    benchmark::DoNotOptimize(bridge.out.data());
  }
}

// Both paths in every iteration, in alternating order, so that a busy machine
// slows both alike. Counters: mean times, and "ratio", the median over the
// iterations of the bridge's time over the bare loop's (robust against a
// neighbour's burst landing on one side of a pair).
void BM_BridgeOverBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& text = prompt();
  Bridge bridge;
  Clock::duration bareTotal{}, bridgeTotal{};
  std::vector<double> ratios;
  bool bridgeFirst = false;
  for (auto _ : state) {
    Clock::duration bareTime{}, bridgeTime{};
    for (int pass = 0; pass < 2; ++pass) {
      const Clock::time_point start = Clock::now();
      if ((pass == 0) == bridgeFirst) {
        if (!bridge.complete(text)) state.SkipWithError(bridge.err);
        bridgeTime = Clock::now() - start;
      } else {
        benchmark::DoNotOptimize(bare().complete(text));
        bareTime = Clock::now() - start;
      }
    }
    bridgeFirst = !bridgeFirst;
    bareTotal += bareTime;
    bridgeTotal += bridgeTime;
    ratios.push_back(std::chrono::duration<double>(bridgeTime) / std::chrono::duration<double>(bareTime));
  }
  if (ratios.empty()) return;
  const auto micros = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(ratios.size());
  };
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["bare_us"] = micros(bareTotal);
  state.counters["bridge_us"] = micros(bridgeTotal);
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// The clean-up-size model, generated on first use.
std::string cleanupSizeModel() {
  if (const char* model = std::getenv("TOLVANE_BENCH_CLEANUP_MODEL")) return model;
  return tolvane::bench::generatedBenchData("gguf-cleanup-size.gguf", "gen_gguf_model", {"--cleanup-size"}).string();
}

constexpr int32_t cleanupPromptTokens = 230;
constexpr int32_t cleanupAnswerTokens = 64;

// The application's chat prompt: markers as control tokens around plain
// text, the text grown until the whole prompt is cleanupPromptTokens long.
std::vector<tol_llama_prompt_part> cleanupPrompt(const std::string& model, std::string& text) {
  llama_model_params params = llama_model_default_params();
  params.vocab_only = true;
  llama_model* vocabOnly = llama_model_load_from_file(model.c_str(), params);
  if (!vocabOnly) throw std::runtime_error("cannot load " + model);
  const llama_vocab* vocab = llama_model_get_vocab(vocabOnly);
  auto count = [&](const std::string& piece, bool special) {
    std::vector<llama_token> tokens(piece.size() + 8);
    const int32_t n = llama_tokenize(vocab, piece.c_str(), static_cast<int32_t>(piece.size()), tokens.data(),
                                     static_cast<int32_t>(tokens.size()), false, special);
    if (n < 0) throw std::runtime_error("tokenize failed");
    return n;
  };
  const char* opening = "<|im_start|>system\n";
  const char* closing = "<|im_end|>\n<|im_start|>assistant\n";
  const int32_t markers = count(opening, true) + count(closing, true);
  const std::string words = "um can you uh send me the the report when you get a chance i need it ";
  text.clear();
  while (markers + count(text, false) < cleanupPromptTokens) text += words[text.size() % words.size()];
  const bool exact = markers + count(text, false) == cleanupPromptTokens;
  llama_model_free(vocabOnly);
  if (!exact) throw std::runtime_error("no text gives the prompt size");
  return {{opening, 1}, {text.c_str(), 0}, {closing, 1}};
}

void BM_CleanupSizeTokensPerSecond(benchmark::State& state) {
  const auto threadCount = static_cast<int32_t>(state.range(0));
  const std::string model = cleanupSizeModel();
  tol_llama_engine* engine = tol_llama_engine_create();
  std::string text;
  const std::vector<tol_llama_prompt_part> parts = cleanupPrompt(model, text);
  char err[256] = {};
  const auto loadStart = std::chrono::steady_clock::now();
  if (tol_llama_engine_load(engine, model.c_str(), 0, contextLength, threadCount, err, sizeof err) != 1) {
    tol_llama_engine_destroy(engine);
    state.SkipWithError(err);
    return;
  }
  const double loadMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
  std::vector<char> out(16384);
  auto timed = [&](int32_t nPredict) {
    const auto start = std::chrono::steady_clock::now();
    // As the clean-up engine computes each completion: with no more threads
    // than the processors other programs leave free.
    tol_llama_engine_set_threads(engine, std::min(threadCount, platform::FreeProcessors::shared().count()));
    const int32_t ok = tol_llama_engine_complete_parts(engine, parts.data(), static_cast<int32_t>(parts.size()),
                                                       nPredict, out.data(), static_cast<int32_t>(out.size()), err,
                                                       sizeof err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ok != 1) throw std::runtime_error(err);
    return seconds;
  };
  std::unique_ptr<tolvane::bench::BusyProcessors> load;
  if (state.range(1) != 0) {
    load = std::make_unique<tolvane::bench::BusyProcessors>();
    // As a dictation's start does in the application, and a second of
    // speech: the first completion counts the processors the loops leave free.
    platform::FreeProcessors::shared().look();
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  double promptBest = 1e300;
  double answerBest = 1e300;
  double answerSlowest = 0;
  double answerTotal = 0;
  try {
    for (auto _ : state) {
      const double prompt = timed(1);
      const double answer = timed(cleanupAnswerTokens + 1);
      promptBest = std::min(promptBest, prompt);
      answerBest = std::min(answerBest, answer);
      answerSlowest = std::max(answerSlowest, answer);
      answerTotal += answer;
      state.SetIterationTime(prompt + answer);
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
  load.reset();
  tol_llama_engine_destroy(engine);
  state.counters["load_ms"] = loadMs;
  state.counters["prompt_tok_s"] = cleanupPromptTokens / promptBest;
  state.counters["gen_tok_s"] = cleanupAnswerTokens / (answerBest - promptBest);
  state.counters["answer_best_ms"] = 1000 * answerBest;
  state.counters["answer_mean_ms"] = 1000 * answerTotal / static_cast<double>(state.iterations());
  state.counters["answer_slowest_ms"] = 1000 * answerSlowest;
}

BENCHMARK(BM_BareLlamaLoop)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BridgeComplete)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BridgeOverBare)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_CleanupSizeTokensPerSecond)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"threads", "load"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return tolvane::bench::runRecognitionBenchmarks(argc, argv); }
