// A whole offline diarization of one hour of 16 kHz audio with scripted
// models that cost next to nothing, pinned to one core:
// - the real-time factor of process(audio:) and the stage split of its
//   PipelineTimings;
// - the clustering stage against the two kernels it is built around,
//   agglomerative linkage and VBx, called alone on the same embeddings in the
//   same program: the ratio is what the stage adds (centroids, scores,
//   assignment, the cluster table and the reconstruction of turns).
//
// Two speakers: segmentation puts local slot 0 in the first 300 frames of
// every window and slot 1 in the rest; the embedding model answers one of two
// voices (each with small seeded variations) by the slot its mask covers, and
// the PLDA model scales the first 128 values of each embedding.

#include "TessaroAudio/Diarizer/Offline/Clustering/AHCClustering.h"
#include "TessaroAudio/Diarizer/Offline/Clustering/VBxClustering.h"
#include "TessaroAudio/Diarizer/Offline/Core/OfflineDiarizerManager.h"
#include "platform/log/SystemLog.h"
#include "platform/ml/ScriptedModels.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

using namespace tessaro;
namespace ml = platform::ml;
using Clock = std::chrono::steady_clock;

// kWindow is 10 s of audio at kRate, kFrames is the number of frames in each segmentation output,
// and kVariants is how many variant embeddings each voice has.
constexpr int64_t kRate = 16000;
constexpr int64_t kSeconds = 3600;
constexpr int64_t kWindow = 160000;
constexpr int64_t kFrames = 589;
constexpr int64_t kVariants = 64;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

struct FreeModels {
  FreeModels() {
    std::mt19937 generator(11);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    // Each voice is a 256-value standard normal vector. Each of its 64 variants adds noise with
    // standard deviation 0.05 to every value, all drawn from one generator seeded with 11, so
    // every run sees the same embeddings.
    for (int speaker = 0; speaker < 2; ++speaker) {
      std::vector<float> voice(256);
      for (float& v : voice) v = normal(generator);
      for (int64_t k = 0; k < kVariants; ++k) {
        ml::MultiArray variant({1, 256}, ml::DataType::float32);
        float* values = variant.data<float>();
        for (int64_t d = 0; d < 256; ++d) values[d] = voice[d] + 0.05f * normal(generator);
        voices[speaker].push_back(variant);
      }
    }
    // Prepared outputs for every batch size from 1 to 32. In each window, frames 0 to 299 get 5.0
    // in column 1 and frames 300 to 588 get 5.0 in column 2.
    for (int64_t n = 1; n <= 32; ++n) {
      ml::MultiArray scores({n, kFrames, 7}, ml::DataType::float32);
      for (int64_t w = 0; w < n; ++w)
        for (int64_t f = 0; f < kFrames; ++f) scores.setValue({w, f, f < 300 ? 1 : 2}, 5.0);
      segments.push_back(scores);
    }
    // The segmentation input accepts a batch of 1 to 32 windows, and the answer is chosen by that
    // batch size: a batch of 32 returns segments[31].
    register_("bench-offline-segmentation",
              {ml::ModelDescription::arrayFeature(
                  "audio", ml::DataType::float32, {1, 1, kWindow},
                  ml::ShapeConstraint{ml::ShapeConstraint::Kind::range, {}, {{1, 32}, {1, 1}, {kWindow, kWindow}}})},
              {ml::ModelDescription::arrayFeature("segments", ml::DataType::float32, {1, kFrames, 7})},
              [this](const ml::ScriptedCall& call) {
                return ml::DictionaryFeatureProvider{{"segments", segments[call.input("audio").shape()[0] - 1]}};
              });
    register_("bench-offline-fbank",
              {ml::ModelDescription::arrayFeature("audio", ml::DataType::float32, {1, 1, kWindow})},
              {ml::ModelDescription::arrayFeature("fbank_features", ml::DataType::float32, {1, 80, 998})},
              [this](const ml::ScriptedCall&) { return ml::DictionaryFeatureProvider{{"fbank_features", features}}; });
    register_("bench-offline-embedding",
              {ml::ModelDescription::arrayFeature("fbank_features", ml::DataType::float32, {1, 80, 998}),
               ml::ModelDescription::arrayFeature("weights", ml::DataType::float32, {1, kFrames})},
              {ml::ModelDescription::arrayFeature("embedding", ml::DataType::float32, {1, 256})},
              [this](const ml::ScriptedCall& call) {
                // The voice is picked by the first mask weight: a positive weight gives voice 0,
                // otherwise voice 1. call.number % kVariants then cycles through that voice's
                // variants, so call 70 returns variant 6.
                const int speaker = call.input("weights").data<float>()[0] > 0 ? 0 : 1;
                return ml::DictionaryFeatureProvider{{"embedding", voices[speaker][call.number % kVariants]}};
              });
    register_("bench-offline-plda",
              {ml::ModelDescription::arrayFeature(
                  "embeddings", ml::DataType::float32, {1, 256},
                  ml::ShapeConstraint{ml::ShapeConstraint::Kind::range, {}, {{1, 32}, {256, 256}}})},
              {ml::ModelDescription::arrayFeature("rho", ml::DataType::float32, {1, 128})},
              [](const ml::ScriptedCall& call) {
                // Copies the first 128 values of each input row into an n × 128 rho array. Rows
                // are read through strides()[0], so the copy stays correct when input rows are
                // padded.
                const ml::MultiArray input = call.input("embeddings");
                const int64_t n = input.shape()[0];
                ml::MultiArray rho({n, 128}, ml::DataType::float32);
                const float* from = input.data<float>();
                float* to = rho.data<float>();
                for (int64_t i = 0; i < n; ++i)
                  for (int64_t d = 0; d < 128; ++d) to[i * 128 + d] = from[i * input.strides()[0] + d];
                return ml::DictionaryFeatureProvider{{"rho", rho}};
              });
  }

  // Packages the description and the function into a scripted model, switches off input recording,
  // and registers it under the given name.
  void register_(const std::string& name, std::vector<ml::FeatureDescription> inputs,
                 std::vector<ml::FeatureDescription> outputs, ml::ScriptFunction predict) {
    ml::ScriptedModel model;
    model.description.inputs = std::move(inputs);
    model.description.outputs = std::move(outputs);
    model.predict = std::move(predict);
    model.recordInputs = false;
    ml::ScriptedModels::registerScript(name, std::move(model));
  }

  // Each call makes fresh model instances. psi rises linearly from 1.0 to 1 + 127/128, about
  // 1.992.
  OfflineDiarizerModels set() const {
    std::vector<double> psi(128);
    for (int64_t i = 0; i < 128; ++i) psi[i] = 1.0 + static_cast<double>(i) / 128.0;
    return {ml::ScriptedModels::makeModel("bench-offline-segmentation"), ml::ScriptedModels::makeModel("bench-offline-fbank"),
            ml::ScriptedModels::makeModel("bench-offline-embedding"), ml::ScriptedModels::makeModel("bench-offline-plda"),
            psi, 0.0};
  }

  std::vector<ml::MultiArray> segments;  // by batch size − 1
  std::vector<ml::MultiArray> voices[2];
  ml::MultiArray features{{1, 80, 998}, ml::DataType::float32};
};

// 57,600,000 samples from a generator seeded with 5. Each 32-bit draw divided by 2^32 lies in [0,
// 1), so after the shift the samples lie in [-0.5, 0.5).
std::vector<float> hourOfNoise() {
  std::vector<float> samples(static_cast<std::size_t>(kSeconds * kRate));
  std::mt19937 generator(5);
  for (auto& sample : samples) sample = static_cast<float>(generator()) / 4294967296.0f - 0.5f;
  return samples;
}

// The allowed set holds only the CPU the thread is running on at this moment, so all timings below
// come from that one core.
void pinToOneCore() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  CPU_SET(sched_getcpu(), &cpus);
  sched_setaffinity(0, sizeof cpus, &cpus);
}

void HourOfOfflineDiarization(benchmark::State& state) {
  pinToOneCore();
  // Debug lines go to a sink that keeps nothing; profiling lines to /dev/null.
  platform::setSystemLog(std::make_shared<platform::CapturingLogSink>());
  // stderr is duplicated before being pointed at /dev/null, so it can be restored once the loop
  // ends.
  const int nullFd = ::open("/dev/null", O_WRONLY);
  const int savedStderr = ::dup(STDERR_FILENO);
  ::dup2(nullFd, STDERR_FILENO);

  // Constructing FreeModels registers every script, which has to happen before set() makes the
  // models for initialize().
  const FreeModels models;
  const auto samples = hourOfNoise();
  OfflineDiarizerManager manager(OfflineDiarizerConfig{});
  manager.initialize(models.set());

  double process = 0, stage = 0, kernels = 0;
  // Timings and the counts reflect only the last iteration; the three times are summed across
  // iterations.
  std::optional<PipelineTimings> timings;
  std::size_t turns = 0, embeddings = 0, speakers = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const DiarizationResult result = manager.process(samples);
    process += seconds(Clock::now() - start);
    timings = result.timings;
    turns = result.segments.size();
    speakers = result.speakerDatabase ? result.speakerDatabase->size() : 0;

    // The same run's embeddings, clustered by the stage and by the kernels.
    const PreparedDiarization prepared = manager.prepare(samples);
    embeddings = prepared.timedEmbeddings.size();
    std::vector<std::vector<double>> features, rho;
    for (const auto& e : prepared.timedEmbeddings) {
      features.emplace_back(e.embedding256.begin(), e.embedding256.end());
      rho.push_back(e.rho128);
    }
    start = Clock::now();
    benchmark::DoNotOptimize(manager.cluster(prepared));
    stage += seconds(Clock::now() - start);
    start = Clock::now();
    // The kernel path: agglomerative labels at the configured threshold, then VBx refinement of
    // those labels using the same psi the models were built with.
    const auto labels = AHCClustering().cluster(features, manager.config().clustering.threshold);
    benchmark::DoNotOptimize(
        VBxClustering(manager.config(), models.set().pldaPsi).refineWithConstraints(rho, features, labels, std::nullopt));
    kernels += seconds(Clock::now() - start);
  }
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(nullFd);
  ::close(savedStderr);
  platform::setSystemLog(nullptr);

  const double n = static_cast<double>(state.iterations());
  state.counters["embeddings"] = static_cast<double>(embeddings);
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["speakers"] = static_cast<double>(speakers);
  // Mean wall-clock seconds of process() per second of audio.
  state.counters["rtf"] = process / n / static_cast<double>(kSeconds);
  state.counters["cluster_stage_ms"] = stage / n * 1e3;
  state.counters["kernels_ms"] = kernels / n * 1e3;
  // A value above 1 is the cost the stage adds beyond the two kernels.
  state.counters["stage_vs_kernels"] = stage / kernels;
  if (timings) {
    state.counters["segmentation_s"] = timings->segmentationSeconds;
    state.counters["extraction_s"] = timings->embeddingExtractionSeconds;
    state.counters["clustering_s"] = timings->speakerClusteringSeconds;
    state.counters["post_s"] = timings->postProcessingSeconds;
    state.counters["total_s"] = timings->totalProcessingSeconds;
  }
}
// Two iterations, because each one processes an hour of audio twice (once in process() and once in
// prepare()).
BENCHMARK(HourOfOfflineDiarization)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
