// The Parakeet engine's cost around the parakeet library, on 10 s of audio,
// with 2 and 4 threads (the benchmark's argument):
//
// - EngineOverhead: ParakeetEngine::transcribe end to end (queue hop, a
//   fresh library state per call, abort checks, segment reading) against a
//   bare parakeet_full on the context's own state, which it reuses; same
//   model file, same threads. Counter "engine_per_direct" = engine / bare.
//   Goal: <= 1.02. Counter "rtf" = the bare call's time / the audio's length
//   (the real-time factor: below 1 is faster than real time).
//
// Ratios are taken from the best iteration of each side (means are reported
// too): ggml's OpenMP threads spin while they wait, so on a machine whose
// cores are busy with other work the slowest runs measure the neighbours
// rather than the code.
//
// The model is build/bench-data/ggml-parakeet-encoder-size.bin, written on
// the first run by gen_parakeet_model --encoder-size (about 1.2 GB, so it is
// made only when this program runs, never by the build): the encoder of the
// real model with random fixed-seed weights, so the encoder costs what the
// real one costs; its decoder says two words whatever the audio, where a
// real transcript of 10 s would have a few dozen. TOLVANE_BENCH_PARAKEET_MODEL
// may name another Parakeet model file (the real one) to measure instead.

#include "app/Engines/ParakeetEngine.h"

#include "bench/support/EngineTiming.h"

#include <benchmark/benchmark.h>
#include <parakeet.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tolvane::bench::Clock;
using tolvane::bench::millisecondsSince;
using tolvane::bench::onFreshThread;

constexpr double audioSeconds = 10.0;

fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The model file, generated on first use.
fs::path parakeetModel() {
  if (const char* model = std::getenv("TOLVANE_BENCH_PARAKEET_MODEL")) return model;
  const fs::path file = binFolder().parent_path() / "bench-data" / "ggml-parakeet-encoder-size.bin";
  if (fs::exists(file)) return file;
  fs::create_directories(file.parent_path());
  std::string generator = (binFolder() / "gen_parakeet_model").string();
  std::string flag = "--encoder-size";
  std::string output = file.string();
  char* argv[] = {generator.data(), flag.data(), output.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, generator.c_str(), nullptr, nullptr, argv, environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cannot generate " + output + " with " + generator);
  }
  return file;
}

// 10 s: 3 s of loud tone from 3.5 s on and faint noise elsewhere.
std::vector<float> utterance() {
  std::vector<float> samples(static_cast<std::size_t>(audioSeconds * 16000));
  unsigned state = 12345;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    state = state * 1103515245u + 12345u;
    samples[i] = 0.0005f * (static_cast<float>(state >> 16 & 0x7fff) / 16384.0f - 1.0f);
    if (i >= 3.5 * 16000 && i < 6.5 * 16000) {
      samples[i] += 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 16000));
    }
  }
  return samples;
}

void EngineOverhead(benchmark::State& state) {
  parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
  const int threads = static_cast<int>(state.range(0));
  const auto samples = utterance();
  const fs::path model = parakeetModel();

  auto engine = tolvane::ParakeetEngine::create({tolvane::ParakeetEngine::fileLoader(model, threads), {}});
  engine->prewarm().get();
  // fileLoader's model routes the library's log; silence it again.
  parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr);

  parakeet_context_params contextParams = parakeet_context_default_params();
  contextParams.use_gpu = false;
  parakeet_context* context = parakeet_init_from_file_with_params(model.c_str(), contextParams);
  if (context == nullptr) throw std::runtime_error("cannot load " + model.string());
  parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
  params.n_threads = threads;

  double engineMs = 0;
  double bareMs = 0;
  double engineBest = 1e300;
  double bareBest = 1e300;
  bool engineFirst = true;
  for (auto _ : state) {
    auto timeEngine = [&] {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(engine->transcribe(samples, "en").get());
      return millisecondsSince(start);
    };
    auto timeBare = [&] {
      const auto start = Clock::now();
      const int result = onFreshThread([&] {
        const int code = parakeet_full(context, params, samples.data(), static_cast<int>(samples.size()));
        benchmark::DoNotOptimize(parakeet_full_get_segment_text(context, 0));
        return code;
      });
      if (result != 0) throw std::runtime_error("parakeet_full failed");
      return millisecondsSince(start);
    };
    double engineOnce = 0;
    double bareOnce = 0;
    if (engineFirst) {
      engineOnce = timeEngine();
      bareOnce = timeBare();
    } else {
      bareOnce = timeBare();
      engineOnce = timeEngine();
    }
    engineFirst = !engineFirst;
    engineMs += engineOnce;
    bareMs += bareOnce;
    engineBest = std::min(engineBest, engineOnce);
    bareBest = std::min(bareBest, bareOnce);
    state.SetIterationTime((engineOnce + bareOnce) / 1000.0);
  }
  parakeet_free(context);
  const auto n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineMs / n;
  state.counters["direct_ms"] = bareMs / n;
  state.counters["engine_best_ms"] = engineBest;
  state.counters["direct_best_ms"] = bareBest;
  state.counters["engine_per_direct"] = engineBest / bareBest;
  state.counters["rtf"] = bareBest / (audioSeconds * 1000.0);
}

}  // namespace

BENCHMARK(EngineOverhead)->Arg(2)->Arg(4)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
