// Log-mel features of 30 s of 16 kHz audio, one thread each:
//
// - WhisperShaped: AudioMelSpectrogram set up as whisper's front end (400-point
//   frames, hop 160, 80 bands, periodic window, no pre-emphasis, clamped log
//   guard) against whisper.cpp's own whisper_pcm_to_mel on the same audio.
//   Counter "speed_ratio" = whisper time / our time. Goal: >= 1.0.
// - Recognizer: the recognizers' configuration (512-point frames, 128 bands,
//   pre-emphasis), frame-major, against the same whisper call, for reference.
//
// whisper_pcm_to_mel needs a context: the tiny test model
// build/test-data/models/ggml-tiny-hello.bin (target tolvane_test_models),
// found beside this program's bin/ folder or through TOLVANE_TEST_DATA.

#include "TessaroAudio/Shared/AudioMelSpectrogram.h"

#include <benchmark/benchmark.h>
#include <whisper.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tessaro::AudioMelSpectrogram;

fs::path testData() {
  if (const char* data = std::getenv("TOLVANE_TEST_DATA")) return data;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "test-data";
}

std::vector<float> speechLike(std::size_t count) {
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / 16000;
    samples[i] = float(0.3 * std::sin(2 * std::numbers::pi * 180 * t) * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) +
                       0.1 * std::sin(2 * std::numbers::pi * 2400 * t)) +
                 noise(random);
  }
  return samples;
}

struct Whisper {
  Whisper() {
    whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    auto params = whisper_context_default_params();
    params.use_gpu = false;
    const auto model = (testData() / "models" / "ggml-tiny-hello.bin").string();
    context = whisper_init_from_file_with_params(model.c_str(), params);
    if (!context) throw std::runtime_error("cannot load " + model + " (build the target tolvane_test_models)");
  }
  ~Whisper() { whisper_free(context); }
  whisper_context* context = nullptr;
};

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

template <typename Ours>
void against(benchmark::State& state, Ours&& ours) {
  static Whisper whisper;
  const auto audio = speechLike(30 * 16000);
  double ourTime = 0, whisperTime = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ours(audio);
    ourTime += seconds(Clock::now() - start);
    start = Clock::now();
    if (whisper_pcm_to_mel(whisper.context, audio.data(), int(audio.size()), 1) != 0)
      state.SkipWithError("whisper_pcm_to_mel failed");
    whisperTime += seconds(Clock::now() - start);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ourTime / n * 1000;
  state.counters["whisper_ms"] = whisperTime / n * 1000;
  state.counters["speed_ratio"] = whisperTime / ourTime;
}

void WhisperShaped(benchmark::State& state) {
  AudioMelSpectrogram mel(16000, 80, 400, 160, 400, 0.0f, 1, 1e-10f, AudioMelSpectrogram::LogFloorMode::clamped, true);
  against(state, [&](const std::vector<float>& audio) { benchmark::DoNotOptimize(mel.computeFlat(audio, 0).mel.data()); });
}

void Recognizer(benchmark::State& state) {
  AudioMelSpectrogram mel;
  against(state, [&](const std::vector<float>& audio) {
    benchmark::DoNotOptimize(mel.computeFlatTransposed(audio, 0).mel.data());
  });
}

}  // namespace

BENCHMARK(WhisperShaped)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Recognizer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
