// Overhead of the transducer decoding loop per step, against calling the same
// scripted joint function directly. The joint always answers blank with a
// one-frame advance, so every frame is one joint step and nothing else.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/Decoder/TdtDecoderV3.h"
#include "tests/TessaroAudio/ASR/Parakeet/ScriptedTdtModels.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;
namespace ml = platform::ml;

constexpr int64_t kFrames = 188;  // one 15 s window
constexpr int64_t kHidden = 1024;

struct Fixture {
  Fixture() : models(test::makeScriptedTdtModels("bench-null", std::make_shared<test::TdtScript>())) {
    models.decoderScript->clearRecords();
  }
  test::ScriptedTdtModels models;
  ml::MultiArray encoder = test::frameNumberedEncoderOutput(kFrames, kHidden);
};

void DecodingLoopPerStep(benchmark::State& state) {
  Fixture fixture;
  const TdtDecoderV3 decoder(AppLogger("TDT"), ASRConfig(16000, {}, kHidden));
  for (auto _ : state) {
    TdtDecoderState decoderState(2);
    TdtDecodeWindow window(fixture.encoder, kFrames, kFrames);
    benchmark::DoNotOptimize(decoder.decodeWithTimings(window, *fixture.models.decoder, *fixture.models.joint, decoderState));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(DecodingLoopPerStep)->Unit(benchmark::kMillisecond);

// The peer: the scripted joint's own function, called with ready inputs.
void DirectJointCall(benchmark::State& state) {
  Fixture fixture;
  const auto& script = fixture.models.jointScript->model();
  ml::MultiArray encoderStep({1, kHidden, 1}, ml::DataType::float32);
  ml::MultiArray decoderStep({1, 640, 1}, ml::DataType::float32);
  const ml::DictionaryFeatureProvider inputs{{"encoder_step", encoderStep}, {"decoder_step", decoderStep}};
  const ml::ModelConfiguration configuration;
  const std::string function;
  for (auto _ : state) {
    for (int64_t f = 0; f < kFrames; ++f) {
      const ml::ScriptedCall call{inputs, nullptr, f + 1, configuration, function};
      benchmark::DoNotOptimize(script.predict(call));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(DirectJointCall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
