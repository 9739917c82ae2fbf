// The Parakeet encoder's speed by weight type and thread count, and the
// engine's cost around the parakeet library.
//
// - Variant (arguments: weight type, threads): a bare parakeet_full on the
//   encoder stored in f16, q8_0 and q4_0 (as the published files store it),
//   each with 2 and 4 threads, and the default file with 1 and 8 as well.
//   Counters "rtf_5s" and "rtf_10s" = the best decode's time / the audio's
//   length for 5 s and 10 s of audio (the real-time factor: below 1 is
//   faster than real time), "load_ms" = reading the file into a context,
//   "peak_mb" = the process's peak resident memory from just before the load
//   to the end (model, state and graphs).
// - EngineOverhead (arguments: threads, lengths): ParakeetEngine::transcribe
//   end to end on the default file (queue hop, the model's kept library
//   state, abort checks, segment reading) against a bare parakeet_full on the
//   context's own state; same file, same threads, 10 s of audio, both sides
//   keeping one state from call to call. With lengths 0 every call hears the
//   same 10 s; with 1 each iteration hears a length of its own (10 s plus a
//   10 ms hop per iteration), as dictations do, so that both sides build the
//   encoder's graph for the new length on every call. Counter
//   "engine_per_direct" = engine / bare (goal: <= 1.02), "rtf" = the bare
//   call's real-time factor, "engine_rtf" the engine's.
//
// - Dictation (argument: threads): ParakeetEngine::transcribe of a 5 s
//   dictation on the default file, as the application recognizes one, with
//   counters "mean_s", "best_s" and "slowest_s"; "mean_s" at 4 threads is the
//   figure app/Models/MeasuredSpeeds.h gives a user who has not dictated yet.
// - VoidedDraftStops (argument: threads): a 5 s draft on the default file
//   (ParakeetModel::transcribe with an abort check) voided at a moment
//   between a tenth and seven tenths of a whole recognition's time, which is
//   mostly its encoder; a new moment each iteration. Counters "stop_mean_ms",
//   "stop_best_ms" and "stop_slowest_ms" run from the voiding to the
//   recognition's return, which comes after its last graph node has ended
//   (goal: within 20 ms); "whole_ms" is the recognition not voided.
//
// Times are the best iteration of each side (means are reported too). Pin
// the program to idle cores (taskset) for figures that mean something; the
// program's threads wait for each other as the application's do
// (RecognitionBenchmarkMain.h).
//
// The models are build/bench-data/ggml-parakeet-encoder-size-<type>.bin,
// each written on its first use by gen_parakeet_model --encoder-size --type
// (f16 about 1.2 GB, q8_0 about 0.65 GB, q4_0 about 0.35 GB; made only when
// this program runs, never by the build): the encoder of the real model
// with random fixed-seed weights, so the encoder costs what the real one
// costs; its decoder says two words whatever the audio, where a real
// transcript of 10 s would have a few dozen. TOLVANE_BENCH_PARAKEET_MODEL
// may name another Parakeet model file (the real one) to measure instead of
// every generated variant.

#include "app/Engines/ParakeetEngine.h"
#include "app/Engines/ParakeetModel.h"
#include "platform/core/Cancellation.h"

#include "bench/support/BenchData.h"
#include "bench/support/EngineTiming.h"
#include "bench/support/RecognitionBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <parakeet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tolvane::bench::Clock;
using tolvane::bench::millisecondsSince;
using tolvane::bench::onFreshThread;

// The weight types the generator writes; the engine's default file first.
constexpr std::array<const char*, 3> variants = {"q8_0", "f16", "q4_0"};
constexpr int defaultVariant = 0;

// The model file of a weight type, generated on first use.
fs::path parakeetModel(int variant) {
  if (const char* model = std::getenv("TOLVANE_BENCH_PARAKEET_MODEL")) return model;
  const std::string type = variants.at(static_cast<std::size_t>(variant));
  return tolvane::bench::generatedBenchData("ggml-parakeet-encoder-size-" + type + ".bin", "gen_parakeet_model",
                                            {"--encoder-size", "--type", type});
}

// `seconds` of audio: 3 s of loud tone in the middle and faint noise elsewhere.
std::vector<float> utterance(double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  const double toneStart = (seconds - 3.0) / 2.0;
  unsigned state = 12345;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    state = state * 1103515245u + 12345u;
    samples[i] = 0.0005f * (static_cast<float>(state >> 16 & 0x7fff) / 16384.0f - 1.0f);
    const double t = static_cast<double>(i) / 16000;
    if (t >= toneStart && t < toneStart + 3.0) {
      samples[i] += 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * t));
    }
  }
  return samples;
}

// The process's peak resident memory since the last reset, in MB.
double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Starts the peak resident memory again from the present one.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void silenceLibrary() { parakeet_log_set([](ggml_log_level, const char*, void*) {}, nullptr); }

parakeet_context* loadContext(const fs::path& model) {
  parakeet_context_params contextParams = parakeet_context_default_params();
  contextParams.use_gpu = false;
  parakeet_context* context = parakeet_init_from_file_with_params(model.c_str(), contextParams);
  if (context == nullptr) throw std::runtime_error("cannot load " + model.string());
  return context;
}

// One bare decode on a thread of its own, as the engine runs it; its time in ms.
double timeBare(parakeet_context* context, const parakeet_full_params& params, const std::vector<float>& samples) {
  const auto start = Clock::now();
  const int result = onFreshThread([&] {
    const int code = parakeet_full(context, params, samples.data(), static_cast<int>(samples.size()));
    benchmark::DoNotOptimize(parakeet_full_get_segment_text(context, 0));
    return code;
  });
  if (result != 0) throw std::runtime_error("parakeet_full failed");
  return millisecondsSince(start);
}

void Variant(benchmark::State& state) {
  silenceLibrary();
  const int variant = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const fs::path model = parakeetModel(variant);
  const auto shortAudio = utterance(5.0);
  const auto longAudio = utterance(10.0);
  state.SetLabel(std::string(variants.at(static_cast<std::size_t>(variant))) + " " + std::to_string(threads) +
                 (threads == 1 ? " thread" : " threads"));

  resetPeakResident();
  const auto loadStart = Clock::now();
  parakeet_context* context = loadContext(model);
  const double loadMs = millisecondsSince(loadStart);
  parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
  params.n_threads = threads;

  double shortBest = 1e300;
  double longBest = 1e300;
  for (auto _ : state) {
    const double shortOnce = timeBare(context, params, shortAudio);
    const double longOnce = timeBare(context, params, longAudio);
    shortBest = std::min(shortBest, shortOnce);
    longBest = std::min(longBest, longOnce);
    state.SetIterationTime((shortOnce + longOnce) / 1000.0);
  }
  state.counters["peak_mb"] = peakResidentMB();
  parakeet_free(context);
  state.counters["load_ms"] = loadMs;
  state.counters["rtf_5s"] = shortBest / 5000.0;
  state.counters["rtf_10s"] = longBest / 10000.0;
}

void EngineOverhead(benchmark::State& state) {
  constexpr double audioSeconds = 10.0;
  silenceLibrary();
  const int threads = static_cast<int>(state.range(0));
  const bool lengthPerIteration = state.range(1) != 0;
  const auto longest = utterance(audioSeconds + 0.01 * static_cast<double>(state.max_iterations));
  const fs::path model = parakeetModel(defaultVariant);
  state.SetLabel(lengthPerIteration ? "a length per iteration" : "one length");

  auto engine = tolvane::ParakeetEngine::create({tolvane::ParakeetEngine::fileLoader(model, threads), {}});
  engine->prewarm().get();
  // fileLoader's model routes the library's log; silence it again.
  silenceLibrary();

  parakeet_context* context = loadContext(model);
  parakeet_full_params params = parakeet_full_default_params(PARAKEET_SAMPLING_GREEDY);
  params.n_threads = threads;

  double engineMs = 0;
  double bareMs = 0;
  double engineBest = 1e300;
  double bareBest = 1e300;
  bool engineFirst = true;
  std::size_t iteration = 0;
  for (auto _ : state) {
    const std::size_t hops = lengthPerIteration ? ++iteration : 0;
    const std::vector<float> samples(longest.begin(),
                                     longest.begin() + static_cast<std::ptrdiff_t>(audioSeconds * 16000) +
                                         static_cast<std::ptrdiff_t>(hops * 160));
    auto timeEngine = [&] {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(engine->transcribe(samples, "en").get());
      return millisecondsSince(start);
    };
    double engineOnce = 0;
    double bareOnce = 0;
    if (engineFirst) {
      engineOnce = timeEngine();
      bareOnce = timeBare(context, params, samples);
    } else {
      bareOnce = timeBare(context, params, samples);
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
  state.counters["engine_rtf"] = engineBest / (audioSeconds * 1000.0);
}

void Dictation(benchmark::State& state) {
  constexpr double dictationSeconds = 5.0;
  silenceLibrary();
  const int threads = static_cast<int>(state.range(0));
  const auto samples = utterance(dictationSeconds);
  auto engine =
      tolvane::ParakeetEngine::create({tolvane::ParakeetEngine::fileLoader(parakeetModel(defaultVariant), threads), {}});
  engine->prewarm().get();
  silenceLibrary();
  // The first recognition of a length builds its graphs, as a user's first
  // dictation after the warm-up does not.
  benchmark::DoNotOptimize(engine->transcribe(samples, "en").get());
  double best = 1e300;
  double slowest = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(engine->transcribe(samples, "en").get());
    const double once = millisecondsSince(start);
    best = std::min(best, once);
    slowest = std::max(slowest, once);
    total += once;
    state.SetIterationTime(once / 1000.0);
  }
  state.counters["mean_s"] = total / static_cast<double>(state.iterations()) / 1000.0;
  state.counters["best_s"] = best / 1000.0;
  state.counters["slowest_s"] = slowest / 1000.0;
}

void VoidedDraftStops(benchmark::State& state) {
  silenceLibrary();
  const int threads = static_cast<int>(state.range(0));
  const auto samples = utterance(5.0);
  const auto model = tolvane::ParakeetModel::load(parakeetModel(defaultVariant), threads);
  silenceLibrary();
  auto recognize = [&](const tolvane::ParakeetRecognizer::AbortCheck& abort) {
    return onFreshThread([&] {
      try {
        benchmark::DoNotOptimize(model->transcribe(samples, std::nullopt, abort));
        return false;
      } catch (const platform::CancellationError&) {
        return true;
      }
    });
  };
  recognize({});
  const auto wholeStart = Clock::now();
  recognize({});
  const double wholeMs = millisecondsSince(wholeStart);

  double best = 1e300;
  double slowest = 0;
  double total = 0;
  int iteration = 0;
  for (auto _ : state) {
    const double delayMs = wholeMs * (0.1 + 0.6 * static_cast<double>(iteration++ * 7 % 10) / 10.0);
    std::atomic<bool> voided{false};
    Clock::time_point voidedAt;
    std::thread voider([&] {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
      voidedAt = Clock::now();
      voided = true;
    });
    const bool stopped = recognize([&] { return voided.load(); });
    const auto returned = Clock::now();
    voider.join();
    if (!stopped) return state.SkipWithError("the draft ended before it was voided");
    const double once = std::chrono::duration<double, std::milli>(returned - voidedAt).count();
    best = std::min(best, once);
    slowest = std::max(slowest, once);
    total += once;
    state.SetIterationTime(once / 1000.0);
  }
  state.counters["stop_mean_ms"] = total / static_cast<double>(state.iterations());
  state.counters["stop_best_ms"] = best;
  state.counters["stop_slowest_ms"] = slowest;
  state.counters["whole_ms"] = wholeMs;
}

void variantArguments(benchmark::internal::Benchmark* benchmark) {
  for (int variant = 0; variant < static_cast<int>(variants.size()); ++variant) {
    for (int threads : {2, 4}) benchmark->Args({variant, threads});
  }
  for (int threads : {1, 8}) benchmark->Args({defaultVariant, threads});
}

}  // namespace

BENCHMARK(Variant)
    ->Apply(variantArguments)
    ->ArgNames({"variant", "threads"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EngineOverhead)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"threads", "lengths"})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Dictation)->Arg(2)->Arg(4)->ArgName("threads")->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VoidedDraftStops)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("threads")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return tolvane::bench::runRecognitionBenchmarks(argc, argv); }
