// Segmentation and embedding extraction of one hour of 16 kHz audio with
// scripted models that cost nothing (each answers a prepared array), against
// the copies no implementation avoids: every analysis window copied once
// into a segmentation batch row and once into an FBANK input. Both run in
// the same program; the figure is the ratio and the time per window. One
// run of each comes first and is reported on its own: it also pays for
// creating the pooled arrays (about 40 MB of batch inputs) and first
// touching the output's memory, which later runs of the same processor and
// extractor find ready.

#include "TessaroAudio/Diarizer/Offline/Extraction/OfflineEmbeddingExtractor.h"
#include "TessaroAudio/Diarizer/Offline/Segmentation/OfflineSegmentationProcessor.h"
#include "platform/ml/ScriptedModels.h"
#include "platform/log/SystemLog.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using namespace tessaro;
namespace ml = platform::ml;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRate = 16000;
constexpr int64_t kSeconds = 3600;
constexpr int64_t kWindow = 160000;
constexpr int64_t kStep = 32000;
constexpr int64_t kFrames = 589;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Models answering arrays made once: segmentation puts slot 0 in the first
// 300 frames of every window and slot 1 in the rest.
struct FreeModels {
  FreeModels() {
    for (int64_t n = 1; n <= 32; ++n) {
      ml::MultiArray scores({n, kFrames, 7}, ml::DataType::float32);
      for (int64_t w = 0; w < n; ++w)
        for (int64_t f = 0; f < kFrames; ++f) scores.setValue({w, f, f < 300 ? 1 : 2}, 5.0);
      segments.push_back(scores);
      rho.emplace_back(std::vector<int64_t>{n, 128}, ml::DataType::float32);
    }
    register_("bench-segmentation", {}, {}, [this](const ml::ScriptedCall& call) {
                return ml::DictionaryFeatureProvider{{"segments", segments[call.input("audio").shape()[0] - 1]}};
              });
    register_("bench-fbank", {ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, kWindow})},
              {ml::ModelDescription::arrayFeature("fbank_features", ml::DataType::float32, {1, 80, 998})},
              [this](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{{"fbank_features", features}}; });
    register_("bench-embedding",
              {ml::ModelDescription::arrayFeature("fbank_features", ml::DataType::float32, {1, 80, 998}),
               ml::ModelDescription::arrayFeature("weights", ml::DataType::float32, {1, kFrames})},
              {ml::ModelDescription::arrayFeature("embedding", ml::DataType::float32, {1, 256})},
              [this](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{{"embedding", embedding}}; });
    register_("bench-plda", {}, {}, [this](const ml::ScriptedCall& call) {
      return ml::DictionaryFeatureProvider{{"rho", rho[call.input("embeddings").shape()[0] - 1]}};
    });
  }

  void register_(const std::string& name, std::vector<ml::FeatureDescription> inputs,
                 std::vector<ml::FeatureDescription> outputs, ml::ScriptFunction predict) {
    ml::ScriptedModel model;
    model.description.inputs = std::move(inputs);
    model.description.outputs = std::move(outputs);
    model.predict = std::move(predict);
    model.recordInputs = false;
    ml::ScriptedModels::registerScript(name, std::move(model));
  }

  std::vector<ml::MultiArray> segments;  // by batch size − 1
  std::vector<ml::MultiArray> rho;
  ml::MultiArray features{{1, 80, 998}, ml::DataType::float32};
  ml::MultiArray embedding{{1, 256}, ml::DataType::float32};
};

std::vector<float> hourOfNoise() {
  std::vector<float> samples(static_cast<std::size_t>(kSeconds * kRate));
  std::mt19937 generator(5);
  for (auto& sample : samples) sample = static_cast<float>(generator()) / 4294967296.0f - 0.5f;
  return samples;
}

// The whole offline front end: segmentation handing windows through the
// stream, then extraction reading them. The processor and the extractor keep
// their pooled arrays from one run to the next.
struct FrontEnd {
  FrontEnd()
      : segmentation(ml::ScriptedModels::makeModel("bench-segmentation")),
        extractor(ml::ScriptedModels::makeModel("bench-fbank"), ml::ScriptedModels::makeModel("bench-embedding"),
                  PLDATransform(ml::ScriptedModels::makeModel("bench-plda"), {}), config) {}

  int64_t run(const AudioSampleSource& source) const {
    const SegmentationChunkStream stream;
    processor.process(source, *segmentation, config, [&](const SegmentationChunk& chunk) {
      stream.yield(chunk);
      return SegmentationChunkContinuation::proceed;
    });
    stream.finish();
    return static_cast<int64_t>(extractor.extractEmbeddings(source, stream).size());
  }

  OfflineDiarizerConfig config;
  std::shared_ptr<ml::Model> segmentation;
  OfflineSegmentationProcessor processor;
  OfflineEmbeddingExtractor extractor;
};

// Each window copied into a row of a reused 32-window segmentation batch and
// into one of 32 reused FBANK inputs (a batch prediction of 32 windows needs
// 32 inputs at once).
int64_t copyEveryWindowTwice(const std::vector<float>& samples) {
  const auto total = static_cast<int64_t>(samples.size());
  static std::vector<float> batch(32 * kWindow);
  static std::vector<float> fbank(32 * kWindow);
  int64_t windows = 0;
  for (int64_t start = 0; start < total; start += kStep, ++windows) {
    const int64_t n = std::min(kWindow, total - start);
    for (float* row : {batch.data() + (windows % 32) * kWindow, fbank.data() + (windows % 32) * kWindow}) {
      std::memcpy(row, samples.data() + start, static_cast<std::size_t>(n) * sizeof(float));
      std::memset(row + n, 0, static_cast<std::size_t>(kWindow - n) * sizeof(float));
      benchmark::DoNotOptimize(row);
    }
    benchmark::ClobberMemory();
  }
  return windows;
}

void HourOfSegmentationAndExtraction(benchmark::State& state) {
  // Debug lines go to a sink that keeps nothing; profiling lines to /dev/null.
  platform::setSystemLog(std::make_shared<platform::CapturingLogSink>());
  const int nullFd = ::open("/dev/null", O_WRONLY);
  const int savedStderr = ::dup(STDERR_FILENO);
  const FreeModels models;
  const auto samples = hourOfNoise();
  const ArrayAudioSampleSource source(samples);
  const FrontEnd frontEnd;
  double ours = 0, peer = 0;
  int64_t windows = 0, embeddings = 0;
  if (std::getenv("BENCH_SHOW_PROFILE") == nullptr) ::dup2(nullFd, STDERR_FILENO);
  auto start = Clock::now();
  frontEnd.run(source);
  const double firstRun = seconds(Clock::now() - start);
  ::dup2(savedStderr, STDERR_FILENO);
  start = Clock::now();
  copyEveryWindowTwice(samples);
  const double firstCopies = seconds(Clock::now() - start);
  for (auto _ : state) {
    // The scripted backend's own bookkeeping of calls is no part of the front end.
    for (const char* name : {"bench-segmentation", "bench-fbank", "bench-embedding", "bench-plda"}) {
      ml::ScriptedModels::find(name)->clearRecords();
    }
    if (std::getenv("BENCH_SHOW_PROFILE") == nullptr) ::dup2(nullFd, STDERR_FILENO);
    start = Clock::now();
    embeddings = frontEnd.run(source);
    ours += seconds(Clock::now() - start);
    ::dup2(savedStderr, STDERR_FILENO);
    start = Clock::now();
    windows = copyEveryWindowTwice(samples);
    peer += seconds(Clock::now() - start);
  }
  ::close(nullFd);
  ::close(savedStderr);
  platform::setSystemLog(nullptr);
  const double n = static_cast<double>(state.iterations());
  state.counters["windows"] = static_cast<double>(windows);
  state.counters["embeddings"] = static_cast<double>(embeddings);
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["copies_ms"] = peer / n * 1e3;
  state.counters["ours_us_per_window"] = ours / n / static_cast<double>(windows) * 1e6;
  state.counters["copies_us_per_window"] = peer / n / static_cast<double>(windows) * 1e6;
  state.counters["ratio"] = ours / peer;
  state.counters["first_run_ours_ms"] = firstRun * 1e3;
  state.counters["first_run_copies_ms"] = firstCopies * 1e3;
}
BENCHMARK(HourOfSegmentationAndExtraction)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
