// Supertonic-3 synthesis overhead.
//
// InferAgainstPredictions: Supertonic3Synthesizer::infer with 8 steps on
// zero-cost scripted models (a 1 s text, fixed-length estimator of bucket
// 128), against the same 11 predictions (duration predictor, text encoder, 8
// vector-estimator steps, vocoder) called with inputs built in advance.
// Counter "time_ratio" = infer time / predictions time (goal: at most 1.5).

#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Synthesizer.h"
#include "tests/TessaroAudio/TTS/Supertonic3/ScriptedSupertonic3.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace ml = platform::ml;
namespace fs = std::filesystem;
using tessaro::test::ScriptedSupertonic3;

// Times one full infer call and the eleven direct predictions within the same iteration, so load
// or clock drift falls on both sides of the ratio alike.
void InferAgainstPredictions(benchmark::State& state) {
  // The process id in the folder name keeps runs in parallel from writing into or deleting each
  // other's repository.
  const fs::path folder = fs::temp_directory_path() / ("bench-supertonic3-" + std::to_string(::getpid()));
  // Clears anything an earlier run with the same process id left behind, before the repository is
  // written again.
  fs::remove_all(folder);
  tessaro::HFClient::setOfflineMode(true);
  ScriptedSupertonic3 models("bench-supertonic3", ScriptedSupertonic3::Options{ml::DataType::float32, true});
  const auto choice = tessaro::Supertonic3VectorEstimator::defaultChoice();
  // The store is built on the folder only after the scripted repository has been written there,
  // and it is loaded before any model accessor below is used.
  models.writeRepository(folder, choice);
  auto store = std::make_shared<tessaro::Supertonic3ModelStore>(folder, ml::ComputeUnits::all, choice);
  store->loadIfNeeded();
  const tessaro::Supertonic3Synthesizer synthesizer(
      store, tessaro::Supertonic3UnicodeProcessor::load(store->unicodeIndexerURL()));
  const auto style = ScriptedSupertonic3::style(1.0f);

  // Fetched once, outside the timed loop, so the peer side times only the predictions themselves.
  const auto estimator = store->vectorEstimator(15);
  // The 128 in these shapes matches the estimator bucket that infer uses for a 1 s text. These
  // inputs are built once and reused in every iteration.
  const ml::MultiArray ids({1, 128}, ml::DataType::int32);
  const ml::MultiArray textMask({1, 1, 128}, ml::DataType::float32);
  const auto styleTtl = ml::MultiArray::fromFloats({1, 50, 256}, style.ttlValues);
  const auto styleDp = ml::MultiArray::fromFloats({1, 8, 16}, style.dpValues);
  const ml::MultiArray embedding({1, 1, 128}, ml::DataType::float32);
  const ml::MultiArray noise({1, 144, 128}, ml::DataType::float32);
  const ml::MultiArray latentMask({1, 1, 128}, ml::DataType::float32);
  const ml::MultiArray latent({1, 144, 15}, ml::DataType::float32);
  const ml::DictionaryFeatureProvider durationInputs{{"text_ids", ids}, {"text_mask", textMask}, {"style_dp", styleDp}};
  const ml::DictionaryFeatureProvider encoderInputs{{"text_ids", ids}, {"text_mask", textMask}, {"style_ttl", styleTtl}};
  std::vector<ml::DictionaryFeatureProvider> steps;
  // One input set per denoising step. current_step runs from 0 to 7 and total_step is 8, matching
  // the 8 steps given to infer.
  for (int step = 0; step < 8; ++step) {
    steps.push_back({{"noisy_latent", noise},
                     {"text_emb", embedding},
                     {"style_ttl", styleTtl},
                     {"latent_mask", latentMask},
                     {"text_mask", textMask},
                     {"current_step", ml::MultiArray::fromFloats({1}, std::vector<float>{static_cast<float>(step)})},
                     {"total_step", ml::MultiArray::fromFloats({1}, std::vector<float>{8.0f})}});
  }
  const ml::DictionaryFeatureProvider vocoderInputs{{"latent", latent}};
  // An untimed first call checks the scripted setup. One second of audio is 44100 samples, and any
  // other count stops the benchmark with an error rather than timing the wrong work.
  if (synthesizer.infer("Hello world", "en", style, 8, 1.0f).samples.size() != 44100) {
    state.SkipWithError("the synthesis did not give 1 s of audio");
    return;
  }

  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(synthesizer.infer("Hello world", "en", style, 8, 1.0f));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(store->durationPredictor()->prediction(durationInputs));
    benchmark::DoNotOptimize(store->textEncoder()->prediction(encoderInputs));
    for (const auto& inputs : steps) benchmark::DoNotOptimize(estimator.model->prediction(inputs));
    benchmark::DoNotOptimize(store->vocoder()->prediction(vocoderInputs));
    const auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
    // Drops what the scripted models recorded during this iteration, so those records don't pile
    // up across iterations.
    models.clearRecords();
  }
  fs::remove_all(folder);
  // Both sums cover the same iterations, so the ratio needs no division by n. For example, 300 us
  // of infer against 250 us of predictions per iteration gives 1.2, within the 1.5 goal.
  const double n = static_cast<double>(state.iterations());
  state.counters["infer_us"] = ours / n * 1e6;
  state.counters["predictions_us"] = peer / n * 1e6;
  state.counters["time_ratio"] = ours / peer;
}

}  // namespace

BENCHMARK(InferAgainstPredictions)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
