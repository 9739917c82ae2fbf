// The English synthesis front end's hot paths.
//
// NormalizeAgainstPcre2: EnglishTextNormalizer::normalize on about 200 KB of
// prose with numbers, against PCRE2 (JIT) finding every match of the same
// seven patterns in turn on the same text. Counter "time_ratio" = our time /
// PCRE2's time (goal: at most 3).
//
// G2PDecodeAgainstPredictions: a 64-step greedy decode of G2PModel on a null
// scripted decoder (it never ends the word), against the same 64 decoder
// predictions with inputs built in advance. Counter "time_ratio" = decode
// time / predictions time (goal: at most 1.3).

#define PCRE2_CODE_UNIT_WIDTH 8

#include "TessaroAudio/TTS/G2P/EnglishTextNormalizer.h"
#include "TessaroAudio/TTS/G2P/G2PModel.h"
#include "bench/support/Pcre2PatternSet.h"
#include "platform/core/Environment.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace ml = platform::ml;

// PCRE2 runs these seven patterns as the peer. Each lookbehind lets a match start only where the
// previous character is not a letter, digit, '.', ',' or ':'. The lookaheads reject a match that
// runs into letters or into a separator followed by a digit. For example, in "2.5.1" the decimal
// pattern tries "2.5", but ".1" follows, so that fails; the "5" and "1" are preceded by '.', so
// nothing in "2.5.1" matches the decimal pattern.
const char* const kPatterns[] = {
    R"((?<![A-Za-z0-9.,:])(1[0-2]|[1-9]):([0-5][0-9])\s*([AaPp])(?:\.[Mm]\.?|[Mm])(?![A-Za-z]))",
    R"((?<![A-Za-z0-9.,:])'?([0-9]{4}|[0-9]{2})s(?![A-Za-z0-9]))",
    R"((?<![A-Za-z0-9.,:])([0-9]+)\.([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))",
    R"((?<![A-Za-z0-9.,:])([0-9]+)(st|nd|rd|th)(?![A-Za-z]))",
    R"((?<![A-Za-z0-9.,:])(0[0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))",
    R"((?<![A-Za-z0-9.,:])([0-9]{4})(?![A-Za-z0-9])(?![.,:][0-9]))",
    R"((?<![A-Za-z0-9.,:])([0-9]+)(?![A-Za-z0-9])(?![.,:][0-9]))",
};

// Builds the input by appending randomly chosen sentences until the text reaches at least `bytes`.
// The text always ends on a whole piece, so it can overshoot by up to one piece.
std::string prose(size_t bytes) {
  static const char* const pieces[] = {
      "The meeting starts at 3:30 pm on May 21st, ", "and in the 1980s the town had 4500 people. ",
      "Version 2.5.1 shipped with 3.14 as a constant; ", "agent 007 arrived in 1984 with 12 bags ",
      "while the 90s gave us 1,234 reasons to write. ", "Nothing here but plain words about rivers and hills. "};
  // A fixed seed gives the same piece sequence on every run, so each run of the benchmark compares
  // both sides on identical text.
  std::mt19937 random(7);
  std::string text;
  while (text.size() < bytes) text += pieces[random() % std::size(pieces)];
  return text;
}

// Both sides run back to back inside each iteration on the same string, so any slowdown of the
// machine during an iteration falls on both of them.
void NormalizeAgainstPcre2(benchmark::State& state) {
  const std::string text = prose(200 * 1024);
  // Built once before the loop, so constructing the pattern set is outside every timed span.
  bench::Pcre2PatternSet peers({std::begin(kPatterns), std::end(kPatterns)}, 0);
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(tessaro::EnglishTextNormalizer::normalize(text));
    auto middle = Clock::now();
    benchmark::DoNotOptimize(peers.matchAll(text));
    auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["pcre2_ms"] = peer / n * 1e3;
  // Both sums cover the same iterations, so their ratio equals the ratio of the mean times.
  state.counters["time_ratio"] = ours / peer;
}

// Width of the last dimension of the logits; token id 10, which the null decoder favours, must
// stay below it.
constexpr int64_t kVocabulary = 40;
// The decode cap, which is also the number of prepared prediction inputs and the phoneme count the
// check before timing expects.
constexpr int kSteps = tessaro::G2PModel::kMaxDecodeSteps;

ml::ScriptedModel nullDecoder() {
  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  for (const char* name : {"decoder_input_ids", "encoder_hidden_states", "position_ids"}) {
    decoder.description.inputs.push_back(ml::ModelDescription::arrayFeature(name, ml::DataType::int32, {}));
  }
  decoder.description.inputs.push_back(ml::ModelDescription::arrayFeature("causal_mask", ml::DataType::float32, {}));
  decoder.description.outputs = {ml::ModelDescription::arrayFeature("logits", ml::DataType::float32, {})};
  // Reads the current sequence length n from dimension 1 of decoder_input_ids and returns logits
  // of shape [1, n, 40]. Every position peaks at id 10, so a greedy pick always yields 10, which
  // the vocabulary maps to "x".
  decoder.predict = [](const ml::ScriptedCall& call) {
    const int64_t n = call.input("decoder_input_ids").shape()[1];
    // Zeros everywhere but id 10 at every position: never the end id.
    ml::MultiArray logits({1, n, kVocabulary}, ml::DataType::float32);
    logits.fill(0);
    for (int64_t j = 0; j < n; ++j) logits.setValue({0, j, 10}, 1);
    ml::DictionaryFeatureProvider out;
    out.set("logits", logits);
    return out;
  };
  return decoder;
}

// Puts the model folder under the temp directory with the process id in its name, so separate
// processes never share one folder.
void G2PDecodeAgainstPredictions(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("bench-g2p-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.description.inputs = {ml::ModelDescription::arrayFeature("input_ids", ml::DataType::int32, {})};
  encoder.description.outputs = {ml::ModelDescription::arrayFeature("encoder_hidden_states", ml::DataType::int32, {})};
  // The encoder hands its input_ids back unchanged as the hidden states.
  encoder.predict = [](const ml::ScriptedCall& call) {
    ml::DictionaryFeatureProvider out;
    out.set("encoder_hidden_states", call.input("input_ids"));
    return out;
  };
  ml::ScriptedModels::registerScript("bench-g2p-encoder", encoder);
  const auto decoderModel = nullDecoder();
  ml::ScriptedModels::registerScript("bench-g2p-decoder", decoderModel);
  ml::writeScriptedModel(folder / "G2PEncoder.mlmodelc", "bench-g2p-encoder", encoder.description);
  ml::writeScriptedModel(folder / "G2PDecoder.mlmodelc", "bench-g2p-decoder", decoderModel.description);
  // Vocabulary: graphemes a and b map to ids 4 and 5, and id 10 maps to phoneme "x". Together with
  // the null decoder, decoding "ab" should give "x" once per step.
  std::ofstream(folder / "g2p_vocab.json") << R"({"grapheme_to_id":{"a":4,"b":5},"id_to_phoneme":{"10":"x"}})";

  platform::MapEnvironment environment;
  tessaro::G2PModel model(folder, environment);
  const auto decoder = ml::Model::load(folder / "G2PDecoder.mlmodelc");
  // One fixed hidden-state array of shape {1, 4}, shared by all 64 prepared inputs.
  const ml::MultiArray hidden = ml::MultiArray::fromValues({1, 4}, ml::DataType::int32, {1, 4, 5, 2});
  std::vector<ml::DictionaryFeatureProvider> steps;
  // Input set n holds sequences of length n, matching the growing prefix of a greedy decode.
  // Positions count from 2, and the mask is causal. For n = 2, the positions are {2, 3} and the
  // mask rows are [0, -10000] and [0, 0].
  for (int64_t n = 1; n <= kSteps; ++n) {
    ml::DictionaryFeatureProvider inputs;
    ml::MultiArray ids({1, n}, ml::DataType::int32);
    ml::MultiArray positions({1, n}, ml::DataType::int32);
    ml::MultiArray mask({1, n, n}, ml::DataType::float32);
    for (int64_t i = 0; i < n; ++i) positions.setValue(i, static_cast<double>(i + 2));
    for (int64_t j = 0; j < n; ++j) {
      for (int64_t k = 0; k < n; ++k) mask.setValue({0, j, k}, k > j ? -10000.0 : 0.0);
    }
    inputs.set("decoder_input_ids", ids);
    inputs.set("encoder_hidden_states", hidden);
    inputs.set("position_ids", positions);
    inputs.set("causal_mask", mask);
    steps.push_back(std::move(inputs));
  }
  // Checked before timing: if phonemize fails (value_or gives an empty list) or stops short of 64
  // phonemes, the decode would not match the 64 prepared predictions, so the benchmark reports an
  // error instead.
  if (model.phonemize("ab").value_or(std::vector<std::string>{}).size() != static_cast<size_t>(kSteps)) {
    state.SkipWithError("the decode did not run 64 steps");
    return;
  }
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(model.phonemize("ab"));
    auto middle = Clock::now();
    // The peer makes exactly kSteps prediction calls on a separately loaded decoder, with no input
    // building inside the timed span.
    for (const auto& inputs : steps) benchmark::DoNotOptimize(decoder->prediction(inputs));
    auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  std::filesystem::remove_all(folder);
  const double n = static_cast<double>(state.iterations());
  state.counters["decode_us"] = ours / n * 1e6;
  state.counters["predictions_us"] = peer / n * 1e6;
  state.counters["time_ratio"] = ours / peer;
}

}  // namespace

BENCHMARK(NormalizeAgainstPcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(G2PDecodeAgainstPredictions)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
