// The diarizer timeline against plain peers run in the same program:
// - streaming: ten hours of four-slot predictions at 0.08 s per frame, fed in
//   chunks of 6 finalized and 7 tentative frames (maxStoredFrames 1000),
//   against a peer that appends each chunk to a vector under a mutex and runs
//   a scalar hysteresis loop over its 13 frames;
// - a complete build of one hour against that loop over the whole list plus
//   one copy of the list.
// Times are the benchmark thread's processor time.

#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimeline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <random>

#include <time.h>

namespace {

using namespace tessaro;

// The calling thread's processor time: the machine is shared, so wall-clock
// time would count the moments other programs run instead of this one.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec));
  }
};

constexpr int64_t slots = 4;
constexpr float frameSeconds = 0.08f;
constexpr int64_t framesPerHour = 45000;  // 3600 s ÷ 0.08 s
constexpr int64_t finalizedPerChunk = 6;
constexpr int64_t tentativePerChunk = 7;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Speakers that take turns with some overlap: each slot switches between
// talking and silence with a small chance per frame.
std::vector<float> predictions(int64_t frames, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> values(static_cast<std::size_t>(frames * slots));
  bool talking[slots] = {};
  for (int64_t f = 0; f < frames; ++f) {
    for (int64_t s = 0; s < slots; ++s) {
      if (uniform(generator) < 0.03f) talking[s] = !talking[s];
      values[static_cast<std::size_t>(f * slots + s)] =
          talking[s] ? 0.45f + 0.55f * uniform(generator) : 0.55f * uniform(generator);
    }
  }
  return values;
}

// The peer: per slot, an onset/offset flag and a count of speech runs.
struct HysteresisPeer {
  std::mutex mutex;
  std::vector<float> stored;
  bool speaking[slots] = {};
  int64_t runs = 0;

  void scan(const float* values, int64_t frames) {
    for (int64_t f = 0; f < frames; ++f) {
      for (int64_t s = 0; s < slots; ++s) {
        const float p = values[f * slots + s];
        if (speaking[s]) {
          if (!(p >= 0.5f)) speaking[s] = false;
        } else if (p > 0.5f) {
          speaking[s] = true;
          ++runs;
        }
      }
    }
  }
};

DiarizerTimelineConfig streamingSettings() {
  auto config = DiarizerTimelineConfig::withFrames(slots, frameSeconds, 0.5f, 0.5f, 1, 1, 2, 2);
  config.maxStoredFrames = 1000;
  return config;
}

void StreamingTenHours(benchmark::State& state) {
  const int64_t frames = 10 * framesPerHour;
  const auto values = predictions(frames + tentativePerChunk, 1);
  const auto at = [&](int64_t frame) { return values.begin() + frame * slots; };
  double ours = 0, peer = 0;
  int64_t segments = 0;
  for (auto _ : state) {
    DiarizerTimeline timeline(streamingSettings());
    auto start = Clock::now();
    for (int64_t f = 0; f < frames; f += finalizedPerChunk) {
      std::vector<float> finalized(at(f), at(f + finalizedPerChunk));
      std::vector<float> tentative(at(f + finalizedPerChunk), at(f + finalizedPerChunk + tentativePerChunk));
      const auto update = timeline.addPredictions(std::move(finalized), std::move(tentative));
      segments += static_cast<int64_t>(update.finalizedSegments.size());
    }
    ours += seconds(Clock::now() - start);

    HysteresisPeer loop;
    // Room for the whole stream up front, so the peer never pays for growth.
    loop.stored.reserve(static_cast<std::size_t>(frames / finalizedPerChunk * (finalizedPerChunk + tentativePerChunk) * slots));
    start = Clock::now();
    for (int64_t f = 0; f < frames; f += finalizedPerChunk) {
      std::vector<float> finalized(at(f), at(f + finalizedPerChunk));
      std::vector<float> tentative(at(f + finalizedPerChunk), at(f + finalizedPerChunk + tentativePerChunk));
      std::lock_guard lock(loop.mutex);
      loop.stored.insert(loop.stored.end(), finalized.begin(), finalized.end());
      loop.stored.insert(loop.stored.end(), tentative.begin(), tentative.end());
      loop.scan(&*at(f), finalizedPerChunk + tentativePerChunk);
    }
    peer += seconds(Clock::now() - start);
    benchmark::DoNotOptimize(loop.runs);
    benchmark::DoNotOptimize(segments);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["timeline_ms"] = ours / iterations * 1e3;
  state.counters["peer_ms"] = peer / iterations * 1e3;
  state.counters["time_ratio"] = ours / peer;
  state.counters["ns_per_chunk"] = ours / iterations / (static_cast<double>(frames) / finalizedPerChunk) * 1e9;
}
BENCHMARK(StreamingTenHours)->Iterations(3)->Unit(benchmark::kMillisecond);

void CompleteBuildOneHour(benchmark::State& state) {
  const auto values = predictions(framesPerHour, 2);
  const auto config = DiarizerTimelineConfig::withFrames(slots, frameSeconds, 0.5f, 0.5f, 1, 1, 2, 2);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    {
      const DiarizerTimeline timeline(values, config, true);
      benchmark::DoNotOptimize(timeline.numFrames());
    }
    ours += seconds(Clock::now() - start);

    start = Clock::now();
    {
      HysteresisPeer loop;
      loop.stored = values;
      loop.scan(loop.stored.data(), framesPerHour);
      benchmark::DoNotOptimize(loop.runs);
    }
    peer += seconds(Clock::now() - start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["timeline_ms"] = ours / iterations * 1e3;
  state.counters["peer_ms"] = peer / iterations * 1e3;
  state.counters["time_ratio"] = ours / peer;
}
BENCHMARK(CompleteBuildOneHour)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
