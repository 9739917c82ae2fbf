// float32 → float16 conversion against memory bandwidth: the planar
// conversion of n floats, beside a memcpy of the same 4n bytes, and the
// aligned-array conversion of the runtime utilities on a [1, n] array.

#include "TessaroAudio/Shared/ANEMemoryUtils.h"
#include "platform/ml/Float16.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Seed 7 is fixed, so every benchmark and every run converts the same values; with a standard
// deviation of 0.3, nearly all of them lie within ±1.
std::vector<float> samples(std::size_t count) {
  std::mt19937 generator(7);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> values(count);
  for (float& value : values) value = noise(generator);
  return values;
}

void MemcpySameBytes(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<float> source = samples(count);
  std::vector<float> destination(count);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), count * sizeof(float));
    // ClobberMemory makes the compiler treat the copied bytes as read, so the copy cannot be
    // dropped from the timed loop.
    benchmark::ClobberMemory();
  }
  // Counts the 4n bytes read, as the conversions do, so the reported rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count * sizeof(float)));
}

void ConvertFloatToHalf(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<float> source = samples(count);
  std::vector<uint16_t> destination(count);
  for (auto _ : state) {
    platform::ml::convertFloatToHalf(source.data(), destination.data(), count);
    benchmark::ClobberMemory();
  }
  // Still counts the 4n source bytes, not the 2n written, keeping the figure on the same footing
  // as the copy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count * sizeof(float)));
}

void ConvertFloatToHalfScalar(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<float> source = samples(count);
  std::vector<uint16_t> destination(count);
  for (auto _ : state) {
    // One call per element: the planar call's gain is measured against this loop.
    for (std::size_t i = 0; i < count; ++i) destination[i] = platform::ml::floatToHalf(source[i]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count * sizeof(float)));
}

void ConvertToFloat16Array(benchmark::State& state) {
  const auto count = static_cast<int64_t>(state.range(0));
  platform::ml::MultiArray source({1, count}, platform::ml::DataType::float32);
  source.setFloatValues(samples(static_cast<std::size_t>(count)));
  // DoNotOptimize keeps the returned array alive, so the conversion cannot be skipped.
  for (auto _ : state) benchmark::DoNotOptimize(tessaro::ANEMemoryUtils::convertToFloat16(source));
  // For example, 240,000 samples over 10 iterations count 9,600,000 bytes.
  state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(sizeof(float)));
}

// 240,000 samples: one 15 s recognition window; 4 M: well past the caches.
BENCHMARK(MemcpySameBytes)->Arg(4096)->Arg(240000)->Arg(4 << 20);
// 4 << 20 is 4,194,304 floats, a 16 MiB source.
BENCHMARK(ConvertFloatToHalf)->Arg(4096)->Arg(240000)->Arg(4 << 20);
BENCHMARK(ConvertFloatToHalfScalar)->Arg(4096)->Arg(240000)->Arg(4 << 20);
// Only the window size is measured here.
BENCHMARK(ConvertToFloat16Array)->Arg(240000);

}  // namespace

BENCHMARK_MAIN();
