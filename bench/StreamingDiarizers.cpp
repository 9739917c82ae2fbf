// The streaming diarizers against their own front ends, run in the same
// program so each figure is a ratio:
// - the LS-EEND feature provider fed one hour of 8 kHz audio in one-second
//   pieces, every chunk emitted into the model input, against the mel
//   spectrogram of the same hour in one call (goal ≤ 1.3×);
// - the offline Sortformer diarizer over one hour with a model that costs
//   nothing, against its mel front end alone over the same hour (goal ≤ 1.3×);
// - the LS-EEND diarizer's real-time factor over ten minutes with a model
//   that costs nothing (processor seconds per audio second).
// Times are the benchmark thread's processor time.

#include "TessaroAudio/Diarizer/LS-EEND/LSEENDDiarizer.h"
#include "TessaroAudio/Diarizer/LS-EEND/LSEENDFeatureProvider.h"
#include "TessaroAudio/Diarizer/Sortformer/Offline/OfflineSortformerDiarizer.h"
#include "TessaroAudio/Shared/AudioMelSpectrogram.h"
#include "platform/ml/ScriptedModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include <time.h>

namespace {

using namespace tessaro;
namespace ml = platform::ml;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<float> noise(std::size_t samples) {
  std::mt19937 generator(17);
  std::normal_distribution<float> distribution(0.0f, 0.05f);
  std::vector<float> audio(samples);
  for (auto& sample : audio) sample = distribution(generator);
  return audio;
}

// An 8 kHz model with 100 ms frames, one-second chunks and 23 mel bands.
LSEENDMetadata lseendMetadata() {
  LSEENDMetadata m;
  m.chunkSize = 10;
  m.frameDurationSeconds = 0.1f;
  m.maxSpeakers = 4;
  m.sampleRate = 8000;
  m.maxNspks = 4;
  m.hopLength = 80;
  m.winLength = 200;
  m.nMels = 23;
  m.contextSize = 7;
  m.subsampling = 10;
  m.convDelay = 3;
  m.nUnits = 256;
  m.nHeads = 4;
  m.encNLayers = 4;
  m.decNLayers = 2;
  m.convKernelSize = 15;
  return m;
}

void BM_LSEENDProviderAgainstMel(benchmark::State& state) {
  const LSEENDMetadata m = lseendMetadata();
  const auto audio = noise(8000 * 3600);
  double provider = 0, mel = 0;
  for (auto _ : state) {
    double start = threadSeconds();
    LSEENDFeatureProvider features(m);
    int64_t chunks = 0;
    for (std::size_t at = 0; at < audio.size(); at += 8000) {
      features.enqueueAudio(std::span<const float>(audio).subspan(at, 8000), std::nullopt, true);
      while (features.emitNextChunk() != nullptr) ++chunks;
    }
    benchmark::DoNotOptimize(chunks);
    provider += threadSeconds() - start;

    start = threadSeconds();
    AudioMelSpectrogram spectrogram(8000, 23, 256, 80, 200, 0.0f, 1, 1e-10f, AudioMelSpectrogram::LogFloorMode::clamped,
                                    true);
    auto result = spectrogram.computeFlatTransposed(audio, 0.0f, AudioMelSpectrogram::PaddingMode::prePadded);
    benchmark::DoNotOptimize(result.mel.data());
    mel += threadSeconds() - start;
  }
  state.counters["provider_s"] = provider / static_cast<double>(state.iterations());
  state.counters["mel_s"] = mel / static_cast<double>(state.iterations());
  state.counters["ratio"] = provider / mel;
}
BENCHMARK(BM_LSEENDProviderAgainstMel)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OfflineSortformerAgainstMel(benchmark::State& state) {
  ml::ScriptedModel model;
  model.recordInputs = false;
  const std::vector<float> zeros(384 * 4, 0.0f);
  model.predict = [&zeros](const ml::ScriptedCall&) {
    return ml::DictionaryFeatureProvider{{"speaker_preds", ml::MultiArray::fromFloats({1, 384, 4}, zeros)}};
  };
  ml::ScriptedModels::registerScript("bench-offline-sortformer", std::move(model));
  OfflineSortformerDiarizer diarizer;
  diarizer.initialize(OfflineSortformerModels(OfflineSortformerConfig::offlineV2_1(),
                                              ml::ScriptedModels::makeModel("bench-offline-sortformer"), 0));
  const auto audio = noise(16000 * 3600);
  double whole = 0, mel = 0;
  for (auto _ : state) {
    double start = threadSeconds();
    auto timeline = diarizer.processComplete(audio);
    benchmark::DoNotOptimize(timeline->numFrames());
    whole += threadSeconds() - start;

    start = threadSeconds();
    AudioMelSpectrogram spectrogram;
    auto result = spectrogram.computeFlatTransposed(audio, 0.0f);
    benchmark::DoNotOptimize(result.mel.data());
    mel += threadSeconds() - start;
  }
  state.counters["diarizer_s"] = whole / static_cast<double>(state.iterations());
  state.counters["mel_s"] = mel / static_cast<double>(state.iterations());
  state.counters["ratio"] = whole / mel;
  ml::ScriptedModels::unregisterScript("bench-offline-sortformer");
}
BENCHMARK(BM_OfflineSortformerAgainstMel)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LSEENDDiarizerRealTimeFactor(benchmark::State& state) {
  const LSEENDMetadata m = lseendMetadata();
  ml::ScriptedModel model;
  model.recordInputs = false;
  // Field names without underscores read back as they stand.
  model.description.creatorDefinedMetadata["config"] = m.encode().dump();
  const std::vector<float> zeros(static_cast<std::size_t>(m.chunkSize * m.maxSpeakers), 0.0f);
  model.predict = [&zeros, m](const ml::ScriptedCall& call) {
    ml::DictionaryFeatureProvider outputs{{"probs", ml::MultiArray::fromFloats({1, m.chunkSize, m.maxSpeakers}, zeros)}};
    for (const char* name : {"enc_kv", "enc_scale", "enc_conv_cache", "cnn_window", "dec_kv", "dec_scale"})
      outputs.set(std::string(name) + "_new", call.input(name));
    return outputs;
  };
  ml::ScriptedModels::registerScript("bench-lseend", std::move(model));
  LSEENDDiarizer diarizer(std::make_shared<LSEENDModel>(ml::ScriptedModels::makeModel("bench-lseend")));
  const auto audio = noise(8000 * 600);
  double seconds = 0;
  for (auto _ : state) {
    diarizer.reset();
    const double start = threadSeconds();
    for (std::size_t at = 0; at < audio.size(); at += 1600)
      diarizer.process(std::span<const float>(audio).subspan(at, 1600));
    diarizer.finalizeSession();
    seconds += threadSeconds() - start;
  }
  state.counters["rtf"] = seconds / static_cast<double>(state.iterations()) / 600.0;
  ml::ScriptedModels::unregisterScript("bench-lseend");
}
BENCHMARK(BM_LSEENDDiarizerRealTimeFactor)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
