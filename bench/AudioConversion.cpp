// Conversion of 60 s of 48 kHz stereo to 16 kHz mono: AudioConverter's
// buffer path (down-mix, mastering-quality libsoxr resampling, output handed
// over in buffers and drained to the end) against libsoxr called directly on
// the same audio with the same quality and the same down-mix.
//
// Counter "speed_ratio" = direct libsoxr time / converter time. Goal: >= 0.9.
// The direct call hands libsoxr the whole mixed recording at once, as a
// plain use of the library would; "speed_ratio_blockwise" compares against
// libsoxr fed the same 8192-frame blocks the converter uses, which isolates
// the converter's own overhead. Goal: >= 0.95.
//
// The converter and the blockwise peer alternate which runs first, and the
// ratios are taken from each side's best iteration (means are reported
// too): on a machine busy with other work the slowest runs measure the
// neighbours, and whichever side always ran first after the large direct
// call would pay for fresh memory pages the other finds ready.

#include "TessaroAudio/Shared/AudioConverter.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double inputRate = 48000;
constexpr double outputRate = 16000;
constexpr std::uint32_t frames = 60 * 48000;

// Two channels of speech-like content: a few tones and noise.
tessaro::AudioPCMBuffer stereoInput() {
  auto format = tessaro::AudioFormat::make(tessaro::AudioCommonFormat::pcmFloat32, inputRate, 2, false);
  auto buffer = tessaro::AudioPCMBuffer::make(*format, frames);
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  for (std::uint32_t c = 0; c < 2; ++c) {
    float* plane = buffer->floatChannelData(c);
    for (std::uint32_t i = 0; i < frames; ++i) {
      const double t = i / inputRate;
      plane[i] = float(0.3 * std::sin(2 * std::numbers::pi * (220 + 110 * c) * t) +
                       0.2 * std::sin(2 * std::numbers::pi * 1870 * t)) +
                 noise(random);
    }
  }
  buffer->setFrameLength(frames);
  return std::move(*buffer);
}

std::vector<float> directSoxr(const tessaro::AudioPCMBuffer& input) {
  const float* left = input.floatChannelData(0);
  const float* right = input.floatChannelData(1);
  std::vector<float> mono(input.frameLength());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (left[i] + right[i]) * 0.5f;

  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t error = nullptr;
  soxr_t soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
  if (error) throw std::runtime_error(error);
  std::vector<float> out(std::size_t(std::ceil(mono.size() * outputRate / inputRate)) + 4096);
  std::size_t used = 0, produced = 0, total = 0;
  soxr_process(soxr, mono.data(), mono.size(), &used, out.data(), out.size(), &produced);
  total += produced;
  do {
    soxr_process(soxr, nullptr, 0, nullptr, out.data() + total, out.size() - total, &produced);
    total += produced;
  } while (produced > 0);
  soxr_delete(soxr);
  out.resize(total);
  return out;
}

std::vector<float> blockwiseSoxr(const tessaro::AudioPCMBuffer& input) {
  constexpr std::size_t block = 8192;
  const float* left = input.floatChannelData(0);
  const float* right = input.floatChannelData(1);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t error = nullptr;
  soxr_t soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
  if (error) throw std::runtime_error(error);
  std::vector<float> out(std::size_t(std::ceil(input.frameLength() * outputRate / inputRate)) + 4096);
  std::vector<float> mono(block);
  std::size_t total = 0, produced = 0;
  for (std::size_t start = 0; start < input.frameLength();) {
    const std::size_t count = std::min<std::size_t>(block, input.frameLength() - start);
    for (std::size_t i = 0; i < count; ++i) mono[i] = (left[start + i] + right[start + i]) * 0.5f;
    std::size_t used = 0;
    soxr_process(soxr, mono.data(), count, &used, out.data() + total, out.size() - total, &produced);
    total += produced;
    start += used;
  }
  do {
    soxr_process(soxr, nullptr, 0, nullptr, out.data() + total, out.size() - total, &produced);
    total += produced;
  } while (produced > 0);
  soxr_delete(soxr);
  out.resize(total);
  return out;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void ConverterAgainstDirectSoxr(benchmark::State& state) {
  const auto input = stereoInput();
  const tessaro::AudioConverter converter;
  double ours = 0, peer = 0, blockwise = 0;
  double oursBest = 1e300, peerBest = 1e300, blockwiseBest = 1e300;
  std::size_t oursCount = 0, peerCount = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    auto timeOurs = [&] {
      const auto start = Clock::now();
      auto converted = converter.resampleBuffer(input);
      const double once = seconds(Clock::now() - start);
      oursCount = converted.size();
      benchmark::DoNotOptimize(converted.data());
      ours += once;
      oursBest = std::min(oursBest, once);
    };
    auto timeBlockwise = [&] {
      const auto start = Clock::now();
      auto blocks = blockwiseSoxr(input);
      const double once = seconds(Clock::now() - start);
      benchmark::DoNotOptimize(blocks.data());
      blockwise += once;
      blockwiseBest = std::min(blockwiseBest, once);
    };
    if (oursFirst) {
      timeOurs();
      timeBlockwise();
    } else {
      timeBlockwise();
      timeOurs();
    }
    oursFirst = !oursFirst;
    const auto start = Clock::now();
    auto direct = directSoxr(input);
    const double once = seconds(Clock::now() - start);
    peer += once;
    peerBest = std::min(peerBest, once);
    peerCount = direct.size();
    benchmark::DoNotOptimize(direct.data());
  }
  const double n = double(state.iterations());
  state.counters["converter_ms"] = ours / n * 1000;
  state.counters["converter_best_ms"] = oursBest * 1000;
  state.counters["soxr_ms"] = peer / n * 1000;
  state.counters["speed_ratio"] = peerBest / oursBest;
  state.counters["blockwise_soxr_ms"] = blockwise / n * 1000;
  state.counters["blockwise_soxr_best_ms"] = blockwiseBest * 1000;
  state.counters["speed_ratio_blockwise"] = blockwiseBest / oursBest;
  state.counters["speed_ratio_blockwise_mean"] = blockwise / ours;
  state.counters["samples_out"] = double(oursCount);
  state.counters["soxr_samples_out"] = double(peerCount);
}

}  // namespace

BENCHMARK(ConverterAgainstDirectSoxr)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
