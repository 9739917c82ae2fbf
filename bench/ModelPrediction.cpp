// Per-prediction overhead of the model runtime: a null scripted model (four
// small inputs, nothing computed) through Model::prediction, against the same
// scripted function called directly. Goal: under 2 µs per prediction.

#include "platform/ml/Model.h"
#include "platform/ml/ScriptedModels.h"

#include <benchmark/benchmark.h>

using namespace platform::ml;

namespace {

// Builds a scripted model that declares four float32 inputs of shape {1, 4, 1} and computes
// nothing. With withOutput it also declares an int32 "token_id" output of shape {1} and answers a
// new array of that shape on every call; otherwise it answers an empty provider.
ScriptedModel nullModel(bool withOutput) {
  ScriptedModel model;
  model.recordInputs = false;
  for (const char* name : {"encoder_step", "decoder_step", "h_in", "c_in"}) {
    model.description.inputs.push_back(ModelDescription::arrayFeature(name, DataType::float32, {1, 4, 1}));
  }
  if (withOutput) {
    model.description.outputs = {ModelDescription::arrayFeature("token_id", DataType::int32, {1})};
    model.predict = [](const ScriptedCall&) {
      return DictionaryFeatureProvider{{"token_id", MultiArray({1}, DataType::int32)}};
    };
  } else {
    model.predict = [](const ScriptedCall&) { return DictionaryFeatureProvider{}; };
  }
  return model;
}

// Names and shapes match the four inputs nullModel declares, so every benchmark here passes inputs
// that agree with the model's description.
DictionaryFeatureProvider fourInputs() {
  DictionaryFeatureProvider inputs;
  for (const char* name : {"encoder_step", "decoder_step", "h_in", "c_in"}) {
    inputs.set(name, MultiArray({1, 4, 1}, DataType::float32));
  }
  return inputs;
}

// Baseline without the Model layer: it calls the script's predict function directly on a
// ScriptedCall assembled here. The difference from NullModelPrediction is the runtime's
// per-prediction overhead.
void DirectScriptCall(benchmark::State& state) {
  const ScriptedModel model = nullModel(false);
  const DictionaryFeatureProvider inputs = fourInputs();
  const ModelConfiguration configuration;
  const std::string function;
  int64_t number = 0;
  for (auto _ : state) {
    // Each call carries a new number, starting at 1 on the first iteration.
    ScriptedCall call{inputs, nullptr, ++number, configuration, function};
    benchmark::DoNotOptimize(model.predict(call));
  }
}
BENCHMARK(DirectScriptCall);

void NullModelPrediction(benchmark::State& state) {
  // The script must be registered under its name before makeModel can build a model from that
  // name.
  ScriptedModels::registerScript("bench-null", nullModel(false));
  auto model = ScriptedModels::makeModel("bench-null");
  const DictionaryFeatureProvider inputs = fourInputs();
  for (auto _ : state) benchmark::DoNotOptimize(model->prediction(inputs));
}
BENCHMARK(NullModelPrediction);

void NullModelPredictionWithBacking(benchmark::State& state) {
  ScriptedModels::registerScript("bench-backed", nullModel(true));
  auto model = ScriptedModels::makeModel("bench-backed");
  const DictionaryFeatureProvider inputs = fourInputs();
  PredictionOptions options;
  // The backing has the same name, shape and type as the declared "token_id" output, so this case
  // adds only the cost of handling a backed output.
  options.outputBackings.emplace("token_id", MultiArray({1}, DataType::int32));
  for (auto _ : state) benchmark::DoNotOptimize(model->prediction(inputs, options));
}
BENCHMARK(NullModelPredictionWithBacking);

}  // namespace

BENCHMARK_MAIN();
