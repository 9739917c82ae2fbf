// Whisper decoding of 3 s of speech inside 10 s of audio, two goals, each
// measured with 2 and 4 decoding threads (the benchmark's argument):
//
// - WindowSizedBySpeech: the engine's decode with whisper's own voice-activity
//   filtering and the encoder window cut to the speech the probe finds (750
//   positions, 15 s) against the same decode over the full 30 s window without
//   filtering; same model, same threads. Counter "speedup" = full / sized.
//   The window never goes below 750 positions (15 s), so the encoder's
//   positions can at most halve; the shorter audio the filtering leaves adds
//   little, as whisper pads every window's features to 30 s. Counters
//   "encoder_speedup" (whisper's own encode time, full / sized) and
//   "encoder_share_pct" (the encoder's part of the full-window decode) show
//   how much of the decode the window can reach.
// - EngineOverhead: WhisperEngine::transcribe end to end (queue hop, window
//   probe, parameters, segment reading, repetition guard) against a bare
//   whisper_full with the same parameters on a context of its own. Counter
//   "overhead_pct" = (engine - bare) / bare. Goal: overhead <= 2 %. The
//   probe is one voice-activity pass over the whole utterance, the same work
//   as the filtering step inside whisper_full; for 10 s of audio the engine
//   skips it, since no amount of speech in it can give more than the
//   smallest window ("probe_skipped" = 1). Counter "probe_ms" times the
//   probe run by hand, "vad_ms" the filtering step alone (a voice-activity
//   context with whisper's own defaults, as whisper_full creates it),
//   "probe_share_pct" = probe / bare: what the skip saves.
//
// - BaseSizeRealTime: the real-time factor of the English base model's size
//   class as the application runs it: WhisperEngine::transcribe of 10 s of
//   speech (beam search, voice-activity filtering, the engine's window),
//   counters "rtf" (best decode / 10 s), "rtf_mean", "decode_best_ms",
//   "decode_mean_ms", "decode_slowest_ms" and "load_ms" (the engine's first
//   load of the model, page cache warm). Its second argument is the load: 0
//   leaves the processors to the decode, 1 keeps every processor the program
//   may run on but the first busy with a looping process of its own
//   (BusyProcessors.h) from a second before the first decode to the end, as
//   a desktop's other programs do; the engine's threads are the first
//   argument. The
//   model answers a fixed 30-word phrase, about what 10 s of speech gives; an
//   iteration with any other answer is an error, so a decode that ran on to
//   whisper's token limit or fell back to higher temperatures never counts.
//
// Ratios are taken from the best iteration of each side (means are reported
// too): whisper's threads wait for each other after every graph node, so on
// a machine whose cores are busy with other work a decode slows down several
// times, and the slowest runs measure the neighbours rather than the code.
//
// The Whisper model is build/bench-data/ggml-tiny-size-hello.bin (target
// tolvane_bench_models): the generated " hello world" model with the
// dimensions of Whisper's smallest size class and a random encoder, so the
// encoder costs what a real one of that size costs; the decoder says its
// few tokens whatever the audio, which a real transcript of 3 s would
// outnumber. TOLVANE_BENCH_WHISPER_MODEL may name another Whisper model file
// to measure instead. The voice-activity model is
// build/test-data/models/ggml-silero-v5.1.2.bin (target tolvane_test_models),
// or below TOLVANE_TEST_DATA. BaseSizeRealTime measures
// build/bench-data/ggml-base-size-phrase.bin (the same target; about 150 MB,
// random encoder, the base model's dimensions), or the file
// TOLVANE_BENCH_WHISPER_BASE_MODEL names.

#include "app/Engines/AudioWindow.h"
#include "app/Engines/WhisperEngine.h"
#include "app/Engines/WhisperPass.h"
#include "platform/core/FreeProcessors.h"
#include "platform/folders/Folders.h"

#include "bench/support/BusyProcessors.h"
#include "bench/support/EngineTiming.h"
#include "bench/support/RecognitionBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tolvane::bench::Clock;
using tolvane::bench::millisecondsSince;
using tolvane::bench::onFreshThread;

fs::path buildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

fs::path testData() {
  if (const char* data = std::getenv("TOLVANE_TEST_DATA")) return data;
  return buildFolder() / "test-data";
}

std::string whisperModel() {
  if (const char* model = std::getenv("TOLVANE_BENCH_WHISPER_MODEL")) return model;
  return (buildFolder() / "bench-data" / "ggml-tiny-size-hello.bin").string();
}

std::string baseSizeModel() {
  if (const char* model = std::getenv("TOLVANE_BENCH_WHISPER_BASE_MODEL")) return model;
  return (buildFolder() / "bench-data" / "ggml-base-size-phrase.bin").string();
}

// Resources folder holding models/ggml-silero-v5.1.2.bin: the test data folder.
class TestDataResources final : public platform::Folders {
public:
  fs::path applicationSupport() const override { return testData(); }
  fs::path caches() const override { return testData(); }
  fs::path configuration() const override { return testData(); }
  fs::path temporary() const override { return testData(); }
  fs::path resources() const override { return testData(); }
};

// 10 s of audio with 3 s of loud tone from 3.5 s on (speech to the generated
// voice-activity model) and faint noise elsewhere.
std::vector<float> utterance() {
  std::vector<float> samples(10 * 16000);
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

// 10 s of speech to the generated voice-activity model: loud tone throughout.
std::vector<float> tenSecondsOfSpeech() {
  std::vector<float> samples(10 * 16000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = 0.4f * static_cast<float>(std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / 16000));
  }
  return samples;
}

int threadsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

whisper_context* loadContext() {
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = false;
  params.flash_attn = true;
  whisper_context* context = whisper_init_from_file_with_params(whisperModel().c_str(), params);
  if (context == nullptr) throw std::runtime_error("cannot load " + whisperModel());
  return context;
}

void quiet() {
  whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
}

void WindowSizedBySpeech(benchmark::State& state) {
  quiet();
  const auto samples = utterance();
  const int threads = threadsOf(state);
  auto engine = tolvane::WhisperEngine::create({std::make_shared<TestDataResources>(), {}, threads, nullptr});
  const auto vadPath = engine->vadModelPath();
  if (!vadPath) {
    state.SkipWithError("the voice-activity model is missing");
    return;
  }
  const std::int32_t window = onFreshThread([&] { return engine->encoderContext(samples); });
  whisper_context* context = loadContext();
  using tolvane::PassSettings;
  const PassSettings sized{PassSettings::Strategy::beamSearch, "en", "", 0.0f, window, vadPath, threads};
  const PassSettings full{PassSettings::Strategy::beamSearch, "en", "", 0.0f, tolvane::AudioWindow::full,
                          std::nullopt, threads};
  double sizedMs = 0;
  double fullMs = 0;
  double sizedBest = 1e300;
  double fullBest = 1e300;
  double sizedEncoderBest = 1e300;
  double fullEncoderBest = 1e300;
  double fullEncoderOfBest = 0;
  // The two decodes alternate which goes first, so neither always runs
  // behind the other's idle threads.
  bool sizedFirst = true;
  for (auto _ : state) {
    // The decode's wall time and whisper's own time for its encoder pass.
    auto timed = [&](const PassSettings& settings, double& encoderBest) {
      whisper_reset_timings(context);
      const auto start = Clock::now();
      benchmark::DoNotOptimize(onFreshThread([&] { return tolvane::runPass(context, settings, samples); }));
      const double once = millisecondsSince(start);
      whisper_timings* timings = whisper_get_timings(context);
      const double encoder = timings != nullptr ? timings->encode_ms : 0.0;
      delete timings;
      encoderBest = std::min(encoderBest, encoder);
      return std::pair(once, encoder);
    };
    double sizedOnce = 0;
    double fullOnce = 0;
    double fullEncoder = 0;
    if (sizedFirst) {
      sizedOnce = timed(sized, sizedEncoderBest).first;
      std::tie(fullOnce, fullEncoder) = timed(full, fullEncoderBest);
    } else {
      std::tie(fullOnce, fullEncoder) = timed(full, fullEncoderBest);
      sizedOnce = timed(sized, sizedEncoderBest).first;
    }
    if (fullOnce < fullBest) fullEncoderOfBest = fullEncoder;
    sizedFirst = !sizedFirst;
    sizedMs += sizedOnce;
    fullMs += fullOnce;
    sizedBest = std::min(sizedBest, sizedOnce);
    fullBest = std::min(fullBest, fullOnce);
    state.SetIterationTime((sizedOnce + fullOnce) / 1000.0);
  }
  whisper_free(context);
  const auto n = static_cast<double>(state.iterations());
  state.counters["window"] = window;
  state.counters["sized_ms"] = sizedMs / n;
  state.counters["full_ms"] = fullMs / n;
  state.counters["sized_best_ms"] = sizedBest;
  state.counters["full_best_ms"] = fullBest;
  state.counters["speedup"] = fullBest / sizedBest;
  state.counters["encoder_sized_best_ms"] = sizedEncoderBest;
  state.counters["encoder_full_best_ms"] = fullEncoderBest;
  state.counters["encoder_speedup"] = fullEncoderBest / sizedEncoderBest;
  state.counters["encoder_share_pct"] = 100.0 * fullEncoderOfBest / fullBest;
}

void EngineOverhead(benchmark::State& state) {
  quiet();
  const auto samples = utterance();
  const std::string model = whisperModel();
  const int threads = threadsOf(state);
  auto engine = tolvane::WhisperEngine::create({std::make_shared<TestDataResources>(), {}, threads, nullptr});
  onFreshThread([&] {
    engine->prewarm(model, false);
    return 0;
  });
  const auto vadPath = engine->vadModelPath();
  if (!vadPath) {
    state.SkipWithError("the voice-activity model is missing");
    return;
  }
  whisper_context* context = loadContext();
  whisper_vad_context* vad = whisper_vad_init_from_file_with_params(vadPath->c_str(),
                                                                    whisper_vad_default_context_params());
  if (vad == nullptr) throw std::runtime_error("cannot load " + *vadPath);
  using tolvane::PassSettings;
  const PassSettings bare{PassSettings::Strategy::beamSearch, "en", "", 0.0f,
                          onFreshThread([&] { return engine->encoderContext(samples); }), vadPath, threads};
  double engineMs = 0;
  double bareMs = 0;
  double probeMs = 0;
  double vadMs = 0;
  double engineBest = 1e300;
  double bareBest = 1e300;
  double probeBest = 1e300;
  double vadBest = 1e300;
  bool engineFirst = true;
  for (auto _ : state) {
    auto timeEngine = [&] {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(engine->transcribe(samples, model, false, "en", "").get());
      return millisecondsSince(start);
    };
    auto timeBare = [&] {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(onFreshThread([&] { return tolvane::runPass(context, bare, samples); }));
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
    const auto start = Clock::now();
    benchmark::DoNotOptimize(onFreshThread([&] { return engine->speechSeconds(samples); }));
    const double probeOnce = millisecondsSince(start);
    probeMs += probeOnce;
    probeBest = std::min(probeBest, probeOnce);
    const auto vadStart = Clock::now();
    benchmark::DoNotOptimize(onFreshThread([&] {
      whisper_vad_segments* segments =
          whisper_vad_segments_from_samples(vad, whisper_vad_default_params(), samples.data(),
                                            static_cast<int>(samples.size()));
      whisper_vad_free_segments(segments);
      return segments != nullptr;
    }));
    const double vadOnce = millisecondsSince(vadStart);
    vadMs += vadOnce;
    vadBest = std::min(vadBest, vadOnce);
    engineMs += engineOnce;
    bareMs += bareOnce;
    engineBest = std::min(engineBest, engineOnce);
    bareBest = std::min(bareBest, bareOnce);
    state.SetIterationTime((engineOnce + bareOnce) / 1000.0);
  }
  whisper_vad_free(vad);
  whisper_free(context);
  const auto n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineMs / n;
  state.counters["bare_ms"] = bareMs / n;
  state.counters["probe_ms"] = probeMs / n;
  state.counters["engine_best_ms"] = engineBest;
  state.counters["bare_best_ms"] = bareBest;
  state.counters["probe_best_ms"] = probeBest;
  state.counters["vad_ms"] = vadMs / n;
  state.counters["vad_best_ms"] = vadBest;
  state.counters["probe_share_pct"] = 100.0 * probeBest / bareBest;
  state.counters["overhead_pct"] = 100.0 * (engineBest - bareBest) / bareBest;
  state.counters["probe_skipped"] = tolvane::WhisperEngine::mayUseFloorWithoutProbe(samples.size()) ? 1 : 0;
}

void BaseSizeRealTime(benchmark::State& state) {
  quiet();
  const auto samples = tenSecondsOfSpeech();
  const double audioMs = 1000.0 * static_cast<double>(samples.size()) / 16000.0;
  const std::string model = baseSizeModel();
  auto engine = tolvane::WhisperEngine::create({std::make_shared<TestDataResources>(), {}, threadsOf(state), nullptr});
  if (!engine->vadModelPath()) {
    state.SkipWithError("the voice-activity model is missing");
    return;
  }
  const auto loadStart = Clock::now();
  onFreshThread([&] {
    engine->prewarm(model, false);
    return 0;
  });
  const double loadMs = millisecondsSince(loadStart);
  std::string expected = " hello world";
  for (int word = 2; word < 30; ++word) expected += " word" + std::to_string(word);
  std::unique_ptr<tolvane::bench::BusyProcessors> load;
  if (state.range(1) != 0) {
    load = std::make_unique<tolvane::bench::BusyProcessors>();
    // As a dictation's start does in the application, and a second of
    // speech: the first decode counts the processors the loops leave free.
    platform::FreeProcessors::shared().look();
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  double totalMs = 0;
  double bestMs = 1e300;
  double slowestMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string text = engine->transcribe(samples, model, false, "en", "").get();
    const double once = millisecondsSince(start);
    if (text != expected) {
      state.SkipWithError(("unexpected transcript: " + text.substr(0, 200)).c_str());
      return;
    }
    totalMs += once;
    bestMs = std::min(bestMs, once);
    slowestMs = std::max(slowestMs, once);
    state.SetIterationTime(once / 1000.0);
  }
  const double meanMs = totalMs / static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadMs;
  state.counters["decode_best_ms"] = bestMs;
  state.counters["decode_mean_ms"] = meanMs;
  state.counters["decode_slowest_ms"] = slowestMs;
  state.counters["rtf"] = bestMs / audioMs;
  state.counters["rtf_mean"] = meanMs / audioMs;
  state.counters["busy_loops"] = load ? static_cast<double>(load->count()) : 0;
}

}  // namespace

BENCHMARK(WindowSizedBySpeech)
    ->ArgName("threads")
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(10.0);
BENCHMARK(EngineOverhead)
    ->ArgName("threads")
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(10.0);

BENCHMARK(BaseSizeRealTime)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"threads", "load"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

int main(int argc, char** argv) { return tolvane::bench::runRecognitionBenchmarks(argc, argv); }
