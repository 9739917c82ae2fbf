// The batch recognizers' own readers against their outside peers, in one
// program so the figures are ratios: Cohere's float16 logits (16,384 per
// decoding step) and Paraformer's float16 encoder rows (512 × 512) widened
// through the recognizers' readers against one bulk F16C conversion of the
// same count, and Cohere's log-mel features of 35 s against the shared mel
// front end with the same FFT size, hop and bands.

#include "TessaroAudio/ASR/Cohere/CohereMelSpectrogram.h"
#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"
#include "TessaroAudio/ASR/Paraformer/ParaformerManager.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/Float16.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

namespace ml = platform::ml;

ml::MultiArray halfArray(std::vector<int64_t> shape) {
  ml::MultiArray array(std::move(shape), ml::DataType::float16);
  std::mt19937 generator(11);
  std::normal_distribution<float> noise(0.0f, 2.0f);
  uint16_t* values = array.data<uint16_t>();
  for (int64_t i = 0; i < array.count(); ++i) values[i] = ml::floatToHalf(noise(generator));
  return array;
}

void CohereLogitsReader(benchmark::State& state) {
  const auto logits = halfArray({1, 1, 16384});
  for (auto _ : state) benchmark::DoNotOptimize(tessaro::CoherePipeline::copyLogitsFloat32(logits));
}

void CohereLogitsBulkPeer(benchmark::State& state) {
  const auto logits = halfArray({1, 1, 16384});
  for (auto _ : state) {
    std::vector<float> scores(16384);
    ml::convertHalfToFloat(logits.data<uint16_t>(), scores.data(), scores.size());
    benchmark::DoNotOptimize(scores.data());
  }
}

void ParaformerRowsReader(benchmark::State& state) {
  const auto rows = halfArray({1, 512, 512});
  for (auto _ : state) benchmark::DoNotOptimize(tessaro::ParaformerManager::rows(rows, 512, 512));
}

void ParaformerRowsBulkPeer(benchmark::State& state) {
  const auto rows = halfArray({1, 512, 512});
  for (auto _ : state) {
    std::vector<float> values(512 * 512);
    ml::convertHalfToFloat(rows.data<uint16_t>(), values.data(), values.size());
    benchmark::DoNotOptimize(values.data());
  }
}

std::vector<float> speechLike(std::size_t count) {
  std::mt19937 generator(5);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> audio(count);
  for (std::size_t i = 0; i < count; ++i)
    audio[i] = 0.3f * std::sin(0.07f * static_cast<float>(i)) + noise(generator);
  return audio;
}

void CohereMel35s(benchmark::State& state) {
  const tessaro::CohereMelSpectrogram mel({16000, 400, 160, 128, 0.0f, 8000.0f, 0.97f, 2.0f, 5.9604645e-8f, 1e-5f});
  const auto audio = speechLike(560000);
  for (auto _ : state) benchmark::DoNotOptimize(mel.compute(audio));
}

void SharedMelPeer35s(benchmark::State& state) {
  tessaro::AudioMelSpectrogram mel(16000, 128, 512, 160, 400);
  const auto audio = speechLike(560000);
  for (auto _ : state) benchmark::DoNotOptimize(mel.computeFlat(audio, 0.0f));
}

}  // namespace

BENCHMARK(CohereLogitsReader);
BENCHMARK(CohereLogitsBulkPeer);
BENCHMARK(ParaformerRowsReader);
BENCHMARK(ParaformerRowsBulkPeer);
BENCHMARK(CohereMel35s)->Unit(benchmark::kMillisecond);
BENCHMARK(SharedMelPeer35s)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
