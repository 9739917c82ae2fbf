// The stateful PocketTTS engine's state moves, on a 24-layer state of 512
// positions (48 half-precision buffers of 1 MiB):
//
// Fp16SnapshotAgainstConvert: fp16Snapshot of a float32 voice snapshot of 24
// layers and 512 positions (96 MiB of floats) against the platform's planar
// float-to-half conversion of the same values into freshly allocated
// buffers. Counter "time_ratio" = ours / conversion, best iterations.
// Goal: <= 1.2.
//
// ResetCaptureAgainstMemcpy: reset(with:) plus captureSnapshot on contiguous
// state buffers against memcpy of the same bytes (into the state's buffers,
// then out into freshly allocated ones). Counter "time_ratio" = ours / memcpy,
// best iterations. Goal: <= 1.5.
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsStateEngine.h"
#include "platform/ml/Float16.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tessaro::PocketTtsStateEngine;

constexpr int layers = 24;
constexpr std::size_t elements = std::size_t(PocketTtsStateEngine::bufferElements);

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

std::unique_ptr<uint16_t[]> uninitialized() { return std::unique_ptr<uint16_t[]>(new uint16_t[elements]); }

tessaro::PocketTtsVoiceCacheSnapshot voiceSnapshot() {
  tessaro::PocketTtsVoiceCacheSnapshot snapshot;
  snapshot.cacheSeqLen = 512;
  for (int i = 0; i < layers; ++i) {
    tessaro::PocketTtsVoiceCacheSnapshot::LayerCache layer;
    layer.offset = 512;
    layer.cache.resize(2 * elements);
    for (std::size_t k = 0; k < layer.cache.size(); ++k) layer.cache[k] = float(k % 4093) * 0.001f - 2.0f;
    snapshot.layers.push_back(std::move(layer));
  }
  return snapshot;
}

void Fp16SnapshotAgainstConvert(benchmark::State& state) {
  const auto voice = voiceSnapshot();
  double oursBest = 1e300, peerBest = 1e300;
  for (auto _ : state) {
    {
      const auto start = Clock::now();
      auto snapshot = PocketTtsStateEngine::fp16Snapshot(voice, layers);
      benchmark::DoNotOptimize(snapshot.vBuffers.back().data());
      oursBest = std::min(oursBest, seconds(Clock::now() - start));
    }
    {
      const auto start = Clock::now();
      std::vector<std::unique_ptr<uint16_t[]>> buffers;
      for (const auto& layer : voice.layers) {
        for (std::size_t half = 0; half < 2; ++half) {
          buffers.push_back(uninitialized());
          platform::ml::convertFloatToHalf(layer.cache.data() + half * elements, buffers.back().get(), elements);
        }
      }
      benchmark::DoNotOptimize(buffers.back().get());
      peerBest = std::min(peerBest, seconds(Clock::now() - start));
    }
  }
  state.counters["snapshot_ms"] = oursBest * 1e3;
  state.counters["convert_ms"] = peerBest * 1e3;
  state.counters["time_ratio"] = oursBest / peerBest;
}
BENCHMARK(Fp16SnapshotAgainstConvert)->Iterations(10)->Unit(benchmark::kMillisecond);

void ResetCaptureAgainstMemcpy(benchmark::State& state) {
  tolvane::test::ScriptedPocketTtsPack pack("bench-pocket-state", {.layers = layers, .zeroCost = true});
  PocketTtsStateEngine engine(pack.stateModels(), layers);
  const auto snapshot = PocketTtsStateEngine::fp16Snapshot(voiceSnapshot(), layers);
  // The peer writes where the engine writes: the state's own buffers.
  engine.reset(snapshot);
  std::vector<std::unique_ptr<uint16_t[]>> stateBytes;
  for (int i = 0; i < 2 * layers; ++i) stateBytes.push_back(uninitialized());

  double oursBest = 1e300, peerBest = 1e300;
  for (auto _ : state) {
    {
      const auto start = Clock::now();
      engine.reset(snapshot);
      auto captured = engine.captureSnapshot();
      benchmark::DoNotOptimize(captured.vBuffers.back().data());
      oursBest = std::min(oursBest, seconds(Clock::now() - start));
    }
    {
      const auto start = Clock::now();
      std::vector<std::unique_ptr<uint16_t[]>> out;
      for (int i = 0; i < layers; ++i) {
        std::memcpy(stateBytes[std::size_t(2 * i)].get(), snapshot.kBuffers[std::size_t(i)].data(), elements * 2);
        std::memcpy(stateBytes[std::size_t(2 * i + 1)].get(), snapshot.vBuffers[std::size_t(i)].data(), elements * 2);
      }
      for (const auto& bytes : stateBytes) {
        out.push_back(uninitialized());
        std::memcpy(out.back().get(), bytes.get(), elements * 2);
      }
      benchmark::DoNotOptimize(out.back().get());
      peerBest = std::min(peerBest, seconds(Clock::now() - start));
    }
  }
  state.counters["reset_capture_ms"] = oursBest * 1e3;
  state.counters["memcpy_ms"] = peerBest * 1e3;
  state.counters["time_ratio"] = oursBest / peerBest;
}
BENCHMARK(ResetCaptureAgainstMemcpy)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
