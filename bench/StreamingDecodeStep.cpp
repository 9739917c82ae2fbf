// The greedy decoding steps of the English Nemotron and the Unified models,
// with models that cost nothing, against the bare Model::prediction calls
// the steps make (goal ≤ 1.5×); and the shared argmax over the vocabulary
// sizes of the streaming models against Eigen's maxCoeff(&index) and
// std::max_element on the same data (goal ≥ 1.0× the faster).
//
// The Nemotron step runs one 2240 ms chunk of 28 encoder frames, the
// Unified step one 13-frame chunk; the argument is the word rate: 0 only
// blanks, 4 a word (one token) on every fourth frame.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronGreedyDecoding.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedRnntDecoder.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "platform/ml/ScriptedModels.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

using namespace tessaro;
namespace ml = platform::ml;
using ml::DataType;

// Sizes of the English Nemotron model's tensors; the blank is the last of the 1,025 ids.
constexpr std::int64_t kEncoderWidth = 1024;
constexpr std::int64_t kDecoderWidth = 640;
constexpr std::int64_t kVocabulary = 1025;
constexpr std::int32_t kBlank = 1024;

// Shape 1×1×1×vocabulary with this token's entry raised to 1.0; the constructors build one per
// token, so predictions hand back ready-made arrays.
ml::MultiArray logitsFavouring(std::int32_t token) {
  ml::MultiArray logits({1, 1, 1, kVocabulary}, DataType::float32);
  logits.data<float>()[token] = 1.0f;
  return logits;
}

// Frames asking for a word every `every` frames (never with 0): channel 1
// holds the frame's own word id, 100 + the frame, or 0.
ml::MultiArray encoderOutput(std::int64_t frames, std::int64_t every) {
  // Only channel 1 carries data. With every = 4 and 28 frames, frames 0, 4, …, 24 hold 100, 104,
  // …, 124, which makes seven word frames; with every = 0 all frames are 0.
  ml::MultiArray output({1, kEncoderWidth, frames}, DataType::float32);
  for (std::int64_t f = 0; f < frames; ++f)
    output.setValue({0, 1, f}, every > 0 && f % every == 0 ? static_cast<double>(100 + f) : 0.0);
  return output;
}

// The word a frame asks for while it was not fed yet, else the blank.
std::int32_t answerFor(const ml::MultiArray& encoderStep, float fedToken) {
  // The frame's word is read at flat index 1, channel 1 of the one-frame step.
  const float word = static_cast<float>(encoderStep.value(1));
  // For example frame 4 holds 104: fed the blank it answers 104, and once 104 has been fed it
  // answers the blank. Each word frame therefore emits one word and then moves on.
  return word > 0 && word != fedToken ? static_cast<std::int32_t>(word) : kBlank;
}

// Prediction network handing its state back and the fed token in its output;
// joint (or fused model) answering a word frame's word until it was fed,
// else the blank.
struct NullNemotronModels {
  explicit NullNemotronModels(const std::string& prefix) {
    // Channel 0 of the decoder output carries the last fed token, which the joint reads back; the
    // shared pointer lets the copied script lambda reuse one array.
    auto fed = std::make_shared<ml::MultiArray>(std::vector<std::int64_t>{1, kDecoderWidth, 1}, DataType::float32);
    auto answers = std::make_shared<std::vector<ml::MultiArray>>();
    for (std::int32_t token = 0; token < kVocabulary; ++token) answers->push_back(logitsFavouring(token));
    const auto answer = [answers](const ml::MultiArray& encoder, float fedToken) {
      return (*answers)[static_cast<std::size_t>(answerFor(encoder, fedToken))];
    };

    ml::ScriptedModel decoder;
    decoder.recordInputs = false;
    // Echoes h and c back unchanged, so the decoder state never affects the answers.
    decoder.predict = [fed](const ml::ScriptedCall& call) {
      fed->data<float>()[0] = static_cast<float>(call.input("token").data<std::int32_t>()[0]);
      return ml::DictionaryFeatureProvider{
          {"decoder_out", *fed}, {"h_out", call.input("h_in")}, {"c_out", call.input("c_in")}};
    };
    // The prefix carries the variant and the argument, so each benchmark instance registers its
    // own names.
    decoderHandle = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

    ml::ScriptedModel joint;
    joint.recordInputs = false;
    joint.predict = [answer](const ml::ScriptedCall& call) {
      return ml::DictionaryFeatureProvider{
          {"logits", answer(call.input("encoder"), call.input("decoder").data<float>()[0])}};
    };
    jointHandle = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));

    ml::ScriptedModel fused;
    fused.recordInputs = false;
    // The fused model reads the fed token directly from its input instead of from a decoder
    // output.
    fused.predict = [answer](const ml::ScriptedCall& call) {
      const auto token = static_cast<float>(call.input("token").data<std::int32_t>()[0]);
      return ml::DictionaryFeatureProvider{{"logits", answer(call.input("encoder"), token)},
                                           {"h_out", call.input("h_in")},
                                           {"c_out", call.input("c_in")}};
    };
    fusedHandle = ml::ScriptedModels::registerScript(prefix + "-fused", std::move(fused));
    decoderModel = ml::ScriptedModels::makeModel(decoderHandle->name());
    jointModel = ml::ScriptedModels::makeModel(jointHandle->name());
    fusedModel = ml::ScriptedModels::makeModel(fusedHandle->name());
  }

  // The scripted backend keeps a record of every call; cleared outside the
  // timing so that both sides measure predictions, not a growing list.
  void clearRecords(benchmark::State& state) const {
    // Clearing the records is left out of the measured time on both sides.
    state.PauseTiming();
    for (const auto& handle : {decoderHandle, jointHandle, fusedHandle}) handle->clearRecords();
    state.ResumeTiming();
  }

  std::shared_ptr<ml::ScriptHandle> decoderHandle, jointHandle, fusedHandle;
  std::shared_ptr<ml::Model> decoderModel, jointModel, fusedModel;
};

// h and c are 2×1×640, and the last token starts as the blank.
NemotronGreedyDecoding::State nemotronState() {
  return {ml::MultiArray({2, 1, kDecoderWidth}, DataType::float32),
          ml::MultiArray({2, 1, kDecoderWidth}, DataType::float32), kBlank};
}

void NemotronFrameSteps(benchmark::State& state, bool fused) {
  NullNemotronModels models("bench-nemotron-" + std::string(fused ? "fused-" : "separate-") +
                            std::to_string(state.range(0)));
  // Only the fused variant hands over the fused model; its step count is read from the fused
  // script, the separate variant's from the joint.
  const NemotronGreedyDecoding::Models set{models.decoderModel, models.jointModel,
                                           fused ? models.fusedModel : nullptr, kBlank};
  const auto encoded = encoderOutput(28, state.range(0));
  // Kept across iterations, so each chunk starts from the state the previous one left behind.
  auto decoderState = nemotronState();
  for (auto _ : state) {
    benchmark::DoNotOptimize(NemotronGreedyDecoding::decode(set, encoded, decoderState));
    models.clearRecords(state);
  }
  const auto steps = (fused ? models.fusedHandle : models.jointHandle)->predictionCount();
  // The total number of predictions divided by the iterations gives the steps per chunk.
  state.counters["steps/chunk"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

// The peer: the same predictions, in the same order, with inputs made once.
void NemotronBarePredictions(benchmark::State& state, bool fused) {
  NullNemotronModels models("bench-nemotron-bare-" + std::string(fused ? "fused-" : "separate-") +
                            std::to_string(state.range(0)));
  const NemotronGreedyDecoding::Models set{models.decoderModel, models.jointModel,
                                           fused ? models.fusedModel : nullptr, kBlank};
  const auto encoded = encoderOutput(28, state.range(0));
  auto reference = nemotronState();
  // One untimed decode counts how many predictions a chunk makes, and the timed loop replays that
  // many.
  NemotronGreedyDecoding::decode(set, encoded, reference);
  const auto perChunk = (fused ? models.fusedHandle : models.jointHandle)->predictionCount();
  // All inputs are built once, outside timing: a blank token, zeroed state and a zeroed frame,
  // since the scripts cost the same whatever they read.
  const ml::MultiArray stateArray({2, 1, kDecoderWidth}, DataType::float32);
  const ml::MultiArray token = ml::MultiArray::fromValues({1, 1}, DataType::int32, {static_cast<double>(kBlank)});
  const ml::MultiArray length = ml::MultiArray::fromValues({1}, DataType::int32, {1.0});
  const ml::MultiArray frame({1, kEncoderWidth, 1}, DataType::float32);
  const ml::DictionaryFeatureProvider decoderInputs{
      {"token", token}, {"token_length", length}, {"h_in", stateArray}, {"c_in", stateArray}};
  const ml::DictionaryFeatureProvider jointInputs{{"encoder", frame},
                                                  {"decoder", ml::MultiArray({1, kDecoderWidth, 1}, DataType::float32)}};
  const ml::DictionaryFeatureProvider fusedInputs{
      {"token", token}, {"token_length", length}, {"h_in", stateArray}, {"c_in", stateArray}, {"encoder", frame}};
  for (auto _ : state) {
    // Per step the separate variant makes one decoder call and one joint call, the fused variant
    // one fused call.
    for (std::int64_t step = 0; step < perChunk; ++step) {
      if (fused) {
        benchmark::DoNotOptimize(models.fusedModel->prediction(fusedInputs));
      } else {
        benchmark::DoNotOptimize(models.decoderModel->prediction(decoderInputs));
        benchmark::DoNotOptimize(models.jointModel->prediction(jointInputs));
      }
    }
    models.clearRecords(state);
  }
  state.counters["steps/chunk"] = static_cast<double>(perChunk);
}

// Argument 0 runs blanks only, argument 4 a word on every fourth frame.
BENCHMARK_CAPTURE(NemotronFrameSteps, separate, false)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NemotronBarePredictions, separate, false)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NemotronFrameSteps, fused, true)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(NemotronBarePredictions, fused, true)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// Unified: the prediction network hands its state back with the fed token
// in "decoder"; the joint decision answers a word frame's word until it was
// fed, else the blank.
struct NullUnifiedModels {
  explicit NullUnifiedModels(const std::string& prefix) {
    auto fed = std::make_shared<ml::MultiArray>(std::vector<std::int64_t>{1, kDecoderWidth, 1}, DataType::float32);
    ml::ScriptedModel decoder;
    decoder.recordInputs = false;
    decoder.predict = [fed](const ml::ScriptedCall& call) {
      // The Unified prediction network takes its token as "targets" instead of "token".
      fed->data<float>()[0] = static_cast<float>(call.input("targets").data<std::int32_t>()[0]);
      return ml::DictionaryFeatureProvider{
          {"decoder", *fed}, {"h_out", call.input("h_in")}, {"c_out", call.input("c_in")}};
    };
    decoderHandle = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

    auto answers = std::make_shared<std::vector<ml::MultiArray>>();
    // Token ids prepared once as one-element int32 arrays, so the joint decision only picks one.
    for (std::int32_t token = 0; token < kVocabulary; ++token)
      answers->push_back(ml::MultiArray::fromValues({1}, DataType::int32, {static_cast<double>(token)}));
    // Every answer reports the same probability, 0.9.
    auto prob = std::make_shared<ml::MultiArray>(ml::MultiArray::fromValues({1}, DataType::float32, {0.9}));
    ml::ScriptedModel joint;
    joint.recordInputs = false;
    joint.predict = [answers, prob](const ml::ScriptedCall& call) {
      const auto token = answerFor(call.input("encoder_step"), call.input("decoder_step").data<float>()[0]);
      return ml::DictionaryFeatureProvider{{"token_id", (*answers)[static_cast<std::size_t>(token)]},
                                           {"token_prob", *prob}};
    };
    jointHandle = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
    decoderModel = ml::ScriptedModels::makeModel(decoderHandle->name());
    jointModel = ml::ScriptedModels::makeModel(jointHandle->name());
  }

  void clearRecords(benchmark::State& state) const {
    state.PauseTiming();
    decoderHandle->clearRecords();
    jointHandle->clearRecords();
    state.ResumeTiming();
  }

  std::shared_ptr<ml::ScriptHandle> decoderHandle, jointHandle;
  std::shared_ptr<ml::Model> decoderModel, jointModel;
};

void UnifiedDecoderSteps(benchmark::State& state) {
  NullUnifiedModels models("bench-unified-" + std::to_string(state.range(0)));
  UnifiedRnntDecoder decoder(models.decoderModel, models.jointModel, UnifiedConfig());
  const auto encoded = encoderOutput(13, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder.decode(encoded, 0, 13, 0));
    models.clearRecords(state);
  }
  state.counters["joint/chunk"] =
      static_cast<double>(models.jointHandle->predictionCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(UnifiedDecoderSteps)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

void UnifiedBarePredictions(benchmark::State& state) {
  NullUnifiedModels models("bench-unified-bare-" + std::to_string(state.range(0)));
  UnifiedRnntDecoder reference(models.decoderModel, models.jointModel, UnifiedConfig());
  const auto encoded = encoderOutput(13, state.range(0));
  // An untimed decode counts decoder and joint calls separately, because the two counts need not
  // match.
  reference.decode(encoded, 0, 13, 0);
  const auto joints = models.jointHandle->predictionCount();
  const auto decoders = models.decoderHandle->predictionCount();
  const ml::MultiArray stateArray({2, 1, kDecoderWidth}, DataType::float32);
  const ml::DictionaryFeatureProvider decoderInputs{
      {"targets", ml::MultiArray::fromValues({1, 1}, DataType::int32, {static_cast<double>(kBlank)})},
      {"target_length", ml::MultiArray::fromValues({1}, DataType::int32, {1.0})},
      {"h_in", stateArray},
      {"c_in", stateArray}};
  const ml::DictionaryFeatureProvider jointInputs{
      {"encoder_step", ml::MultiArray({1, kEncoderWidth, 1}, DataType::float32)},
      {"decoder_step", ml::MultiArray({1, kDecoderWidth, 1}, DataType::float32)}};
  for (auto _ : state) {
    // All decoder calls run first, then all joint calls; only the number of calls is replayed, not
    // the order.
    for (std::int64_t call = 0; call < decoders; ++call)
      benchmark::DoNotOptimize(models.decoderModel->prediction(decoderInputs));
    for (std::int64_t call = 0; call < joints; ++call)
      benchmark::DoNotOptimize(models.jointModel->prediction(jointInputs));
    models.clearRecords(state);
  }
  state.counters["joint/chunk"] = static_cast<double>(joints);
}
BENCHMARK(UnifiedBarePredictions)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// Logits of a real joint: mostly small, the winner somewhere in the middle.
std::vector<float> logits(std::int64_t size) {
  // Seed 11 and a spread of 2 keep the other logits far below 30, so the argmax has a single clear
  // answer.
  std::mt19937 random(11);
  std::normal_distribution<float> value(0.0f, 2.0f);
  std::vector<float> values(static_cast<std::size_t>(size));
  for (float& v : values) v = value(random);
  // The winner sits at three fifths of the vocabulary: index 615 for 1,025 entries, 9,830 for
  // 16,384.
  values[static_cast<std::size_t>(size * 3 / 5)] = 30.0f;
  return values;
}

void ArgmaxShared(benchmark::State& state) {
  const auto values = logits(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ArrayArgmax::argmax(values));
  // Reports items per second, with one item per logit scanned.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ArgmaxEigen(benchmark::State& state) {
  const auto values = logits(state.range(0));
  const Eigen::Map<const Eigen::VectorXf> vector(values.data(), static_cast<Eigen::Index>(values.size()));
  for (auto _ : state) {
    Eigen::Index index = 0;
    // Both the value and the index are kept alive, so neither half of maxCoeff can be optimized
    // away.
    benchmark::DoNotOptimize(vector.maxCoeff(&index));
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ArgmaxMaxElement(benchmark::State& state) {
  const auto values = logits(state.range(0));
  // Subtracting begin() turns the iterator into an index, the same result the other two benchmarks
  // give.
  for (auto _ : state) benchmark::DoNotOptimize(std::max_element(values.begin(), values.end()) - values.begin());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 1,025 is the English Nemotron vocabulary; the other two sizes are the larger streaming
// vocabularies.
BENCHMARK(ArgmaxShared)->Arg(1025)->Arg(13088)->Arg(16384);
BENCHMARK(ArgmaxEigen)->Arg(1025)->Arg(13088)->Arg(16384);
BENCHMARK(ArgmaxMaxElement)->Arg(1025)->Arg(13088)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
