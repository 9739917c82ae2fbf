// Cloning a voice from a 12 s 44.1 kHz stereo WAV file: PocketTtsVoiceCloner
// reading, down-mixing and resampling the file, windowing it, running a
// zero-cost scripted encoder (a fresh zeroed [1, 125, 1024] output) and
// re-projecting the frames, against the part no cloner can avoid: libsndfile
// reading the same file, the same down-mix and libsoxr resampling it to
// 24 kHz at the quality AudioConverter resamples files with (very high).
//
// Counter "time_ratio" = cloning time / read-and-resample time, from each
// side's best iteration (the sides alternate which runs first). Goal: <= 1.3.

#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsVoiceCloner.h"
#include "platform/ml/ScriptedModels.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using Clock = std::chrono::steady_clock;
constexpr int fileRate = 44100;
constexpr double fileSeconds = 12.0;

// Speech-like stereo: two tones per channel and noise, 16-bit PCM.
fs::path writeRecording() {
  const fs::path file = fs::temp_directory_path() / ("voice-cloning-bench-" + std::to_string(::getpid()) + ".wav");
  SF_INFO info{};
  info.samplerate = fileRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!out) throw std::runtime_error("cannot write the benchmark recording");
  const auto frames = static_cast<std::size_t>(fileRate * fileSeconds);
  std::vector<float> interleaved(frames * 2);
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.03f);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / fileRate;
    interleaved[2 * i] = float(0.3 * std::sin(2 * std::numbers::pi * 180 * t) + 0.1 * std::sin(2 * std::numbers::pi * 2300 * t)) + noise(random);
    interleaved[2 * i + 1] = float(0.25 * std::sin(2 * std::numbers::pi * 240 * t)) + noise(random);
  }
  sf_writef_float(out, interleaved.data(), static_cast<sf_count_t>(frames));
  sf_close(out);
  return file;
}

// libsndfile reads blocks of one second, each is down-mixed and handed to
// one libsoxr resampler, which is drained at the end: the plain streaming use
// of the two libraries, and the faster one (soxr_oneshot over the whole file
// measured about ten times slower here).
std::vector<float> readAndResample(const fs::path& file) {
  SF_INFO info{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
  if (!in) throw std::runtime_error("cannot read the benchmark recording");
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t error = nullptr;
  soxr_t soxr = soxr_create(info.samplerate, 24000, 1, &error, &io, &quality, nullptr);
  if (error) throw std::runtime_error(error);
  const auto block = static_cast<std::size_t>(info.samplerate);
  std::vector<float> interleaved(block * 2), mono(block);
  std::vector<float> out(static_cast<std::size_t>(std::ceil(double(info.frames) * 24000 / info.samplerate)) + 4096);
  std::size_t total = 0, produced = 0;
  for (;;) {
    const auto got = static_cast<std::size_t>(sf_readf_float(in, interleaved.data(), static_cast<sf_count_t>(block)));
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) mono[i] = (interleaved[2 * i] + interleaved[2 * i + 1]) * 0.5f;
    std::size_t used = 0;
    soxr_process(soxr, mono.data(), got, &used, out.data() + total, out.size() - total, &produced);
    total += produced;
  }
  do {
    soxr_process(soxr, nullptr, 0, nullptr, out.data() + total, out.size() - total, &produced);
    total += produced;
  } while (produced > 0);
  soxr_delete(soxr);
  sf_close(in);
  out.resize(total);
  return out;
}

std::shared_ptr<ml::Model> zeroCostEncoder() {
  ml::ScriptedModel model;
  model.description.inputs = {ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, 240000})};
  model.description.outputs = {ml::ModelDescription::arrayFeature("conditioning", ml::DataType::float32, {1, 125, 1024})};
  model.recordInputs = false;
  model.predict = [](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider{{"conditioning", ml::MultiArray({1, 125, 1024}, ml::DataType::float32)}};
  };
  ml::ScriptedModels::registerScript("bench-mimi-encoder", model);
  return ml::ScriptedModels::makeModel("bench-mimi-encoder");
}

tessaro::PocketTtsVoiceCloner::SpeakerProjection projection() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-0.05f, 0.05f);
  std::vector<float> recover(32768), target(32768);
  for (auto& v : recover) v = value(random);
  for (auto& v : target) v = value(random);
  return {recover, target};
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void CloneAgainstReadAndResample(benchmark::State& state) {
  const fs::path file = writeRecording();
  const auto encoder = zeroCostEncoder();
  const auto speaker = projection();
  double ours = 0, peer = 0, oursBest = 1e300, peerBest = 1e300;
  double loadBest = 1e300, encodeBest = 1e300, plainBest = 1e300;
  std::size_t peerSamples = 0;
  int frames = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    auto timeOurs = [&] {
      const auto start = Clock::now();
      auto voice = tessaro::PocketTtsVoiceCloner::cloneVoice(file, *encoder, speaker);
      const double once = seconds(Clock::now() - start);
      frames = voice.promptLength;
      benchmark::DoNotOptimize(voice.audioPrompt.data());
      ours += once;
      oursBest = std::min(oursBest, once);
    };
    auto timePeer = [&] {
      const auto start = Clock::now();
      auto samples = readAndResample(file);
      const double once = seconds(Clock::now() - start);
      peerSamples = samples.size();
      benchmark::DoNotOptimize(samples.data());
      peer += once;
      peerBest = std::min(peerBest, once);
    };
    {
      auto start = Clock::now();
      const auto samples = tessaro::PocketTtsVoiceCloner::loadAudio(file);
      loadBest = std::min(loadBest, seconds(Clock::now() - start));
      start = Clock::now();
      auto voice = tessaro::PocketTtsVoiceCloner::cloneVoice(samples, *encoder, speaker);
      benchmark::DoNotOptimize(voice.audioPrompt.data());
      encodeBest = std::min(encodeBest, seconds(Clock::now() - start));
      start = Clock::now();
      auto plain = tessaro::PocketTtsVoiceCloner::cloneVoice(samples, *encoder, std::nullopt);
      benchmark::DoNotOptimize(plain.audioPrompt.data());
      plainBest = std::min(plainBest, seconds(Clock::now() - start));
    }
    if (oursFirst) {
      timeOurs();
      timePeer();
    } else {
      timePeer();
      timeOurs();
    }
    oursFirst = !oursFirst;
  }
  fs::remove(file);
  ml::ScriptedModels::unregisterScript("bench-mimi-encoder");
  const double n = double(state.iterations());
  state.counters["clone_ms"] = ours / n * 1000;
  state.counters["clone_best_ms"] = oursBest * 1000;
  state.counters["read_resample_ms"] = peer / n * 1000;
  state.counters["read_resample_best_ms"] = peerBest * 1000;
  state.counters["time_ratio"] = oursBest / peerBest;
  state.counters["time_ratio_mean"] = ours / peer;
  state.counters["frames"] = frames;
  // Where the cloning time goes: the audio file, then the window, encoder and projection.
  state.counters["load_audio_best_ms"] = loadBest * 1000;
  state.counters["from_samples_best_ms"] = encodeBest * 1000;
  state.counters["from_samples_no_projection_best_ms"] = plainBest * 1000;
  state.counters["peer_samples"] = double(peerSamples);
}

}  // namespace

BENCHMARK(CloneAgainstReadAndResample)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
