// PocketTTS generation overhead, on zero-cost scripted models of a 6-layer
// pack (caches passed through, positions advanced, a fixed audio block):
//
// StreamingLoopAgainstPredictions: synthesizeStreaming of one 10-word chunk
// (150 frames: fresh cache from the voice snapshot, one batch prefill, then
// per frame FlowLM step, noise and flow decoding, Mimi decoding, the frame
// handed through the stream to this thread), against the same model
// predictions called directly with inputs made once. Counter "time_ratio" =
// streaming CPU time per frame (both threads) / predictions CPU time per
// frame, each side's best iteration. Goal: <= 1.3. "loop_ratio" leaves out
// the chunk's fresh cache, which costs the same with models of any speed.
//
// CloneAgainstMemcpy: cloneKVCacheState of a 24-layer joint cache (24 × 4 MiB)
// against allocating the same bytes and copying them with memcpy. Counter
// "time_ratio" = clone / memcpy, best iterations. Goal: <= 1.2.
#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsModelStore.h"
#include "TessaroAudio/TTS/PocketTTS/Pipeline/PocketTtsSynthesizer.h"
#include "tests/support/ScriptedPocketTtsPack.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
namespace ml = platform::ml;
using Clock = std::chrono::steady_clock;
using tessaro::PocketTtsSynthesizer;

const std::string text = "Alpha beta gamma delta epsilon zeta eta theta iota kappa.";

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// CPU time of the whole process (all threads): the streaming side runs on two
// threads, and on a shared machine their waits for a core are not its cost.
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Pack {
  Pack() {
    tessaro::HFClient::setOfflineMode(true);
    const fs::path root = folder / "Models" / "pocket-tts" / tessaro::repoSubdirectory(tessaro::PocketTtsLanguage::english);
    models.write(root);
    models.writeVoice(root, "alba", 4);
    store.loadIfNeeded();
  }
  ~Pack() { fs::remove_all(folder); }
  fs::path folder = fs::temp_directory_path() / ("pocket-tts-bench-" + std::to_string(::getpid()));
  tolvane::test::ScriptedPocketTtsPack models{"bench-pocket-tts", {.layers = 6, .zeroCost = true}};
  tessaro::PocketTtsModelStore store{tessaro::PocketTtsLanguage::english, folder, tessaro::PocketTtsPrecision::fp16,
                                     tessaro::PocketTtsModelPlacement::gpu};
};

int64_t streamOnce(tessaro::PocketTtsModelStore& store) {
  auto stream = PocketTtsSynthesizer::withModelStore(store, [&] {
    return PocketTtsSynthesizer::synthesizeStreaming(text, "alba", 0.7f, 1);
  });
  int64_t frames = 0;
  while (auto frame = stream.next()) {
    benchmark::DoNotOptimize(frame->samples.data());
    ++frames;
  }
  return frames;
}

// The predictions of one chunk of `frames` frames, inputs made once.
struct Predictions {
  explicit Predictions(tessaro::PocketTtsModelStore& store)
      : cond(store.condPrefill()), flowlm(store.flowlmStep()), flow(store.flowDecoder()), mimi(store.mimiDecoder()) {
    const auto state = PocketTtsSynthesizer::emptyKVCacheState(6, false);
    const auto keys = store.condStepLayerKeys();
    condInputs.set("conditioning", ml::MultiArray({1, 256, 1024}, ml::DataType::float32));
    condInputs.set("valid_len", ml::MultiArray::fromValues({1}, ml::DataType::float32, {12.0}));
    stepInputs.set("sequence", PocketTtsSynthesizer::createNaNSequence());
    stepInputs.set("bos_emb", ml::MultiArray({32}, ml::DataType::float32));
    for (int i = 0; i < 6; ++i) {
      for (auto* inputs : {&condInputs, &stepInputs}) {
        inputs->set("cache" + std::to_string(i), state.caches[std::size_t(i)]);
        inputs->set("position" + std::to_string(i), state.positions[std::size_t(i)]);
      }
    }
    flowInputs.set("transformer_out", ml::MultiArray({1, 1024}, ml::DataType::float32));
    flowInputs.set("latent_init", ml::MultiArray({1, 32}, ml::DataType::float32));
    mimiInputs.set("latent", ml::MultiArray({1, 32}, ml::DataType::float32));
    mimiInputs.set("attn0_cache", ml::MultiArray({1, 2, 3}, ml::DataType::float32));
    mimiInputs.set("conv0_prev", ml::MultiArray({1, 4}, ml::DataType::float32));
  }
  void run(int64_t frames) const {
    benchmark::DoNotOptimize(cond->prediction(condInputs));
    for (int64_t k = 0; k <= frames; ++k) benchmark::DoNotOptimize(flowlm->prediction(stepInputs));
    for (int64_t k = 0; k < frames; ++k) {
      benchmark::DoNotOptimize(flow->prediction(flowInputs));
      benchmark::DoNotOptimize(mimi->prediction(mimiInputs));
    }
  }
  std::shared_ptr<ml::Model> cond, flowlm, flow, mimi;
  ml::DictionaryFeatureProvider condInputs, stepInputs, flowInputs, mimiInputs;
};

void StreamingLoopAgainstPredictions(benchmark::State& state) {
  Pack pack;
  const Predictions predictions(pack.store);
  const auto voice = pack.store.voiceData("alba");
  double oursBest = 1e300, peerBest = 1e300, cacheBest = 1e300;
  int64_t frames = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    const auto timeOurs = [&] {
      const double start = processSeconds();
      frames = streamOnce(pack.store);
      oursBest = std::min(oursBest, processSeconds() - start);
    };
    const auto timePeer = [&] {
      const double start = processSeconds();
      predictions.run(frames > 0 ? frames : 150);
      peerBest = std::min(peerBest, processSeconds() - start);
    };
    if (oursFirst) {
      timeOurs();
      timePeer();
    } else {
      timePeer();
      timeOurs();
    }
    oursFirst = !oursFirst;
    const double start = processSeconds();
    benchmark::DoNotOptimize(PocketTtsSynthesizer::kvCacheStateFromSnapshot(*voice->cacheSnapshot, 6, false));
    cacheBest = std::min(cacheBest, processSeconds() - start);
  }
  state.counters["frames"] = double(frames);
  state.counters["ours_us_per_frame"] = oursBest / double(frames) * 1e6;
  state.counters["predictions_us_per_frame"] = peerBest / double(frames) * 1e6;
  state.counters["time_ratio"] = oursBest / peerBest;
  // The chunk's fresh cache (6 × 4 MiB, zero-filled) is paid once per chunk,
  // whatever the models cost; without it:
  state.counters["cache_us_per_chunk"] = cacheBest * 1e6;
  state.counters["loop_ratio"] = (oursBest - cacheBest) / peerBest;
}
BENCHMARK(StreamingLoopAgainstPredictions)->Iterations(20)->Unit(benchmark::kMillisecond);

void CloneAgainstMemcpy(benchmark::State& state) {
  const auto cache = PocketTtsSynthesizer::emptyKVCacheState(24, false);
  const std::size_t bytes = std::size_t(cache.caches[0].count()) * sizeof(float);
  double oursBest = 1e300, peerBest = 1e300;
  for (auto _ : state) {
    {
      const auto start = Clock::now();
      auto copy = PocketTtsSynthesizer::cloneKVCacheState(cache);
      benchmark::DoNotOptimize(copy.caches.back().dataPointer());
      oursBest = std::min(oursBest, seconds(Clock::now() - start));
    }
    {
      const auto start = Clock::now();
      std::vector<std::unique_ptr<float, decltype(&std::free)>> copies;
      for (const auto& layer : cache.caches) {
        copies.emplace_back(static_cast<float*>(std::aligned_alloc(64, bytes)), &std::free);
        std::memcpy(copies.back().get(), layer.dataPointer(), bytes);
      }
      for (const auto& position : cache.positions) {
        copies.emplace_back(static_cast<float*>(std::aligned_alloc(64, 64)), &std::free);
        std::memcpy(copies.back().get(), position.dataPointer(), sizeof(float));
      }
      benchmark::DoNotOptimize(copies.back().get());
      peerBest = std::min(peerBest, seconds(Clock::now() - start));
    }
  }
  state.counters["clone_ms"] = oursBest * 1e3;
  state.counters["memcpy_ms"] = peerBest * 1e3;
  state.counters["time_ratio"] = oursBest / peerBest;
}
BENCHMARK(CloneAgainstMemcpy)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
