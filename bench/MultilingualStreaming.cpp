// The multilingual streaming recognizer on scripted models that cost next
// to nothing:
// - per-frame decode steps (B1 and the bare pair) and speculative windows
//   (K = 8) over one 14-frame chunk, against the bare Model::prediction calls
//   they make, with the same inputs made once (goal ≤ 1.5×); the argument is
//   the word rate: 0 only blanks, 4 a word on every fourth frame;
// - one window's fill from a float16 projection and its row choice over
//   float16 logits of 13,088 tokens, against bulk half-to-float conversion of
//   the same values (goal ≥ 0.8× its speed);
// - one hour of audio through process(), ten chunks per call, with the
//   look-ahead encoder on and off, against the chunks' mel calls alone (goal
//   ≤ 1.3×, real-time factor ≤ 0.01 on one core). The counter "cores" tells
//   how many the machine had.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronMultilingualWindowRows.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"
#include "platform/ml/Float16.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualDecoding.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <thread>

namespace tessaro {

namespace ml = platform::ml;

// Runs a decoding stage of a loaded recognizer on a chunk of the caller's.
struct NemotronMultilingualDecodingBench {
  // Assembles a ChunkDecode from the loaded models, the workspace, the tokenizer and the stream's
  // current h, c and last token. It then runs the speculative windowed decode or the per-frame
  // decode on it and returns how many new tokens the chunk produced. The frame count is taken from
  // the third dimension of the encoded array.
  static std::size_t decode(const StreamingNemotronMultilingualAsrManager& asr, const ml::MultiArray& encoded,
                            const ml::MultiArray& projected, bool speculative) {
    const auto models = asr.models();
    const auto stream = asr.streamState();
    StreamingNemotronMultilingualAsrManager::ChunkDecode chunk{
        *models, *asr.workspace_, *models->tokenizer, 0,  encoded, projected, encoded.shape()[2],
        stream->hState, stream->cState, stream->lastToken, {}, {}, std::nullopt, true, 0, 0, 0, std::nullopt};
    if (speculative)
      asr.runSpeculativeBlankDecodeV2(chunk);
    else
      asr.decodeFrames(chunk);
    return chunk.newTokens.size();
  }
};

namespace {

using test::DecodingScript;
using test::kMultilingualBlank;

// Which compiled stems the scripted folder holds decides the stage that gets exercised: the fused
// decoder_joint for B1, a separate decoder and joint for bare, and the batched joint as well for
// speculative (see stemsOf).
const std::set<std::string> kFused{"encoder", "decoder_joint"};
const std::set<std::string> kBare{"encoder", "decoder", "joint"};
const std::set<std::string> kSpeculative{"encoder", "decoder", "joint", "joint_noencproj_batched"};

// A recognizer on a scripted folder, and the folder removed afterwards.
struct Recognizer {
  // The folder name includes the process id, so concurrent runs do not collide. The order is
  // fixed: register the script, write the folder that refers to it, build the manager with the
  // environment, then load.
  Recognizer(const std::string& name, const std::set<std::string>& stems, std::int64_t wordEvery,
             std::map<std::string, std::string> variables = {})
      : environment(std::move(variables)),
        folder(std::filesystem::temp_directory_path() /
               ("bench-multilingual-" + name + "-" + std::to_string(::getpid()))) {
    DecodingScript script;
    script.recordInputs = false;
    script.window = 8;
    // Word labels fall in 1..12, and every other frame gets 0. For example, with wordEvery 4 and
    // chunk 0, frame 8 gives 1 + 8 % 12 = 9, while frame 5 gives 0. A wordEvery of 0 makes every
    // frame 0.
    script.label = [wordEvery](std::int64_t chunk, std::int64_t frame) {
      return wordEvery > 0 && frame % wordEvery == 0 ? 1 + (chunk + frame) % 12 : std::int64_t{0};
    };
    set = test::registerDecodingMultilingual(name, script);
    test::MultilingualFolderContents contents;
    contents.compiled = stems;
    test::writeMultilingualFolder(folder, set, contents);
    asr = std::make_unique<StreamingNemotronMultilingualAsrManager>(std::nullopt, environment);
    asr->loadModels(folder);
  }
  // The manager is destroyed before the files it loaded from are deleted.
  ~Recognizer() {
    asr.reset();
    std::filesystem::remove_all(folder);
  }

  // Chunk 0's encoder output, computed by the scripted encoder.
  ml::DictionaryFeatureProvider encoderOutput() const {
    // Each encoder input is first filled with an array of its declared shape and type. cache_len
    // is then replaced by a one-element int32 array holding 1 before the prediction runs.
    const auto models = asr->models();
    ml::DictionaryFeatureProvider inputs;
    for (const auto& input : models->encoder->modelDescription().inputs)
      inputs.set(input.name, ml::MultiArray(input.multiArrayConstraint->shape, input.multiArrayConstraint->dataType));
    inputs.set("cache_len", ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0}));
    return models->encoder->prediction(inputs);
  }

  // The scripted set's running count of predictions for that stem; BarePredictions takes two
  // readings and subtracts them.
  std::int64_t predictions(const std::string& stem) const { return set.predictions(stem); }

  platform::MapEnvironment environment;
  std::filesystem::path folder;
  test::ScriptedMultilingual set;
  std::unique_ptr<StreamingNemotronMultilingualAsrManager> asr;
};

// One decoder step's inputs: the blank token with length 1, plus zero-initialised h and c state of
// shape layers × 1 × decoder width. withEncoder adds one encoder frame, which the fused
// decoder_joint takes.
ml::DictionaryFeatureProvider stepInputs(bool withEncoder) {
  const std::vector<std::int64_t> state{test::kMultilingualLayers, 1, test::kMultilingualDecoderWidth};
  ml::DictionaryFeatureProvider inputs{
      {"token", ml::MultiArray::fromValues({1, 1}, ml::DataType::int32, {static_cast<double>(kMultilingualBlank)})},
      {"token_length", ml::MultiArray::fromValues({1}, ml::DataType::int32, {1.0})},
      {"h_in", ml::MultiArray(state, ml::DataType::float32)},
      {"c_in", ml::MultiArray(state, ml::DataType::float32)}};
  if (withEncoder) inputs.set("encoder", ml::MultiArray({1, test::kMultilingualEncoderWidth, 1}, ml::DataType::float32));
  return inputs;
}

enum class Stage { fused, bare, speculative };

const std::set<std::string>& stemsOf(Stage stage) {
  return stage == Stage::fused ? kFused : stage == Stage::bare ? kBare : kSpeculative;
}

// The recognizer name includes both the stage and the word rate, so each benchmark variant
// registers its own script and folder. The chunk is encoded once, outside the loop, and every
// iteration decodes that same chunk again.
void DecodeStage(benchmark::State& state, Stage stage) {
  Recognizer recognizer("stage-" + std::to_string(static_cast<int>(stage)) + "-" + std::to_string(state.range(0)),
                        stemsOf(stage), state.range(0));
  const auto output = recognizer.encoderOutput();
  const auto encoded = *output.multiArray("encoded");
  const auto projected = *output.multiArray("encoder_proj");
  std::size_t tokens = 0;
  for (auto _ : state)
    tokens += NemotronMultilingualDecodingBench::decode(*recognizer.asr, encoded, projected, stage == Stage::speculative);
  // Average number of new tokens per decoded chunk across all iterations.
  state.counters["tokens/chunk"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}

// The peer: the predictions one chunk's stage makes, counted on one run,
// made with inputs built once and the recognizer's prediction options.
void BarePredictions(benchmark::State& state, Stage stage) {
  // Decodes one chunk once, reading prediction counts before and after, to learn how many calls
  // each stem makes per chunk. Stems the stage never uses come out as 0 and are skipped in the
  // loop.
  Recognizer recognizer("peer-" + std::to_string(static_cast<int>(stage)) + "-" + std::to_string(state.range(0)),
                        stemsOf(stage), state.range(0));
  const auto output = recognizer.encoderOutput();
  const std::vector<std::string> stems{"decoder", "joint", "decoder_joint", "joint_noencproj_batched"};
  std::map<std::string, std::int64_t> before;
  for (const auto& stem : stems) before[stem] = recognizer.predictions(stem);
  NemotronMultilingualDecodingBench::decode(*recognizer.asr, *output.multiArray("encoded"),
                                            *output.multiArray("encoder_proj"), stage == Stage::speculative);
  std::map<std::string, std::int64_t> perChunk;
  for (const auto& stem : stems) perChunk[stem] = recognizer.predictions(stem) - before[stem];

  const auto models = recognizer.asr->models();
  const auto workspace = recognizer.asr->workspace();
  // A workspace option set that was never stored becomes a default PredictionOptions, so every
  // stem is called with some set of options.
  const auto options = [](const std::optional<ml::PredictionOptions>& stored) {
    return stored.value_or(ml::PredictionOptions{});
  };
  const auto decoderOptions = options(workspace->decoderPredictionOptions);
  const auto jointOptions = options(workspace->jointPredictionOptions);
  const auto fusedOptions = options(workspace->decoderJointPredictionOptions);
  const auto batchedOptions = options(workspace->jointNoEncProjBatchedPredictionOptions);
  const auto decoderInputs = stepInputs(false);
  const auto fusedInputs = stepInputs(true);
  const ml::DictionaryFeatureProvider jointInputs{
      {"encoder", ml::MultiArray({1, test::kMultilingualEncoderWidth, 1}, ml::DataType::float32)},
      {"decoder", ml::MultiArray({1, test::kMultilingualDecoderWidth, 1}, ml::DataType::float32)}};
  // The batched joint takes a window of 8 projected rows, which matches script.window and kWindow.
  const ml::DictionaryFeatureProvider batchedInputs{
      {"encoder_proj", ml::MultiArray({1, 8, 640}, ml::DataType::float32)},
      {"decoder", ml::MultiArray({1, test::kMultilingualDecoderWidth, 1}, ml::DataType::float32)}};
  for (auto _ : state) {
    for (std::int64_t i = 0; i < perChunk["decoder"]; ++i)
      benchmark::DoNotOptimize(models->decoder->prediction(decoderInputs, decoderOptions));
    for (std::int64_t i = 0; i < perChunk["joint"]; ++i)
      benchmark::DoNotOptimize(models->joint->prediction(jointInputs, jointOptions));
    for (std::int64_t i = 0; i < perChunk["decoder_joint"]; ++i)
      benchmark::DoNotOptimize(models->decoderJoint->prediction(fusedInputs, fusedOptions));
    for (std::int64_t i = 0; i < perChunk["joint_noencproj_batched"]; ++i)
      benchmark::DoNotOptimize(models->jointNoEncProjBatched->prediction(batchedInputs, batchedOptions));
  }
}

// Each stage is registered next to its peer at word rates 0 and 4, so the two can be compared row
// by row.
BENCHMARK_CAPTURE(DecodeStage, B1, Stage::fused)->Arg(0)->Arg(4);
BENCHMARK_CAPTURE(BarePredictions, B1, Stage::fused)->Arg(0)->Arg(4);
BENCHMARK_CAPTURE(DecodeStage, bare, Stage::bare)->Arg(0)->Arg(4);
BENCHMARK_CAPTURE(BarePredictions, bare, Stage::bare)->Arg(0)->Arg(4);
BENCHMARK_CAPTURE(DecodeStage, speculative, Stage::speculative)->Arg(0)->Arg(4);
BENCHMARK_CAPTURE(BarePredictions, speculative, Stage::speculative)->Arg(0)->Arg(4);

constexpr std::int64_t kWindow = 8;
constexpr std::int64_t kVocabulary = 13088;

struct HalfWindow {
  // Both arrays are float16 and filled from one seeded uniform draw in [-4, 4]: 14 frames of 640
  // values for the projection, then kWindow rows of kVocabulary logits. Every benchmark built on
  // HalfWindow therefore reads identical values.
  HalfWindow() : projected({1, 14, 640}, ml::DataType::float16), logits({1, kWindow, 1, kVocabulary}, ml::DataType::float16) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    auto* halves = projected.data<std::uint16_t>();
    for (std::int64_t i = 0; i < projected.count(); ++i) halves[i] = ml::floatToHalf(value(random));
    auto* scores = logits.data<std::uint16_t>();
    for (std::int64_t i = 0; i < logits.count(); ++i) scores[i] = ml::floatToHalf(value(random));
  }
  ml::MultiArray projected;
  ml::MultiArray logits;
};

// Each pass fills kWindow rows of 640 floats at offsets row × 640 and runs chooseRow on every
// logits row. The chosen values are summed so the compiler cannot drop the calls.
void WindowFillAndRowChoice(benchmark::State& state) {
  const HalfWindow data;
  std::vector<float> window(static_cast<std::size_t>(kWindow * 640));
  for (auto _ : state) {
    for (std::int64_t row = 0; row < kWindow; ++row)
      NemotronMultilingualWindowRows::fillWindowRow(window.data() + row * 640, data.projected, row);
    std::int64_t chosen = 0;
    for (std::int64_t row = 0; row < kWindow; ++row)
      chosen += NemotronMultilingualWindowRows::chooseRow(data.logits, row, kVocabulary - 1);
    benchmark::DoNotOptimize(chosen);
    benchmark::ClobberMemory();
  }
}

// The peer: the same halves widened in bulk, nothing chosen.
void BulkHalfConversion(benchmark::State& state) {
  const HalfWindow data;
  std::vector<float> window(static_cast<std::size_t>(kWindow * 640));
  std::vector<float> scores(static_cast<std::size_t>(kWindow * kVocabulary));
  for (auto _ : state) {
    // Only window.size() = 8 × 640 halves are converted, which is the first part of the 14-frame
    // projection and the same count the fill writes. The logits are converted in full: 8 × 13,088
    // = 104,704 values.
    ml::convertHalfToFloat(data.projected.data<std::uint16_t>(), window.data(), window.size());
    ml::convertHalfToFloat(data.logits.data<std::uint16_t>(), scores.data(), scores.size());
    benchmark::DoNotOptimize(window.data());
    benchmark::DoNotOptimize(scores.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(WindowFillAndRowChoice);
BENCHMARK(BulkHalfConversion);

// 17,920 samples is 1.12 s of audio at 16 kHz.
constexpr std::int64_t kChunkSamples = 17920;
constexpr std::int64_t kChunksPerCall = 10;
constexpr std::int64_t kCalls = 321;  // 3,210 chunks: 3,595 s of audio
constexpr double kAudioSeconds = static_cast<double>(kCalls * kChunksPerCall * kChunkSamples) / 16000.0;

// A 0.1-amplitude sine advancing 0.05 rad per sample, about 127 Hz at 16 kHz.
std::vector<float> tone(std::int64_t count) {
  std::vector<float> samples(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  return samples;
}

// Argument 0 sets TESSAROAUDIO_DISABLE_TRIPLE_STAGE in the recognizer's environment; argument 1
// leaves it unset. A word rate of 0 makes every scripted label 0.
void OneHourOfAudio(benchmark::State& state) {
  const bool lookAhead = state.range(0) != 0;
  std::map<std::string, std::string> variables;
  if (!lookAhead) variables["TESSAROAUDIO_DISABLE_TRIPLE_STAGE"] = "1";
  Recognizer recognizer(std::string("hour-") + (lookAhead ? "ahead" : "plain"), kBare, 0, variables);
  const auto samples = tone(kChunksPerCall * kChunkSamples);
  for (auto _ : state) {
    // The same ten-chunk buffer is handed to process() 321 times, then finish() is called once per
    // iteration.
    for (std::int64_t call = 0; call < kCalls; ++call) recognizer.asr->process(samples);
    benchmark::DoNotOptimize(recognizer.asr->finish());
  }
  // kIsIterationInvariantRate turns the value into audio seconds per wall-clock second; kInvert
  // flips that into wall-clock seconds per audio second, which is the real-time factor.
  state.counters["rtf"] = benchmark::Counter(kAudioSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
  state.counters["cores"] = std::thread::hardware_concurrency();
}

// The peer: the chunks' mel calls alone.
void OneHourOfMelCalls(benchmark::State& state) {
  const NemotronMelExtractor extractor = NemotronMelExtractor::make(128);
  const auto chunk = tone(kChunkSamples);
  for (auto _ : state)
    for (std::int64_t i = 0; i < kCalls * kChunksPerCall; ++i) benchmark::DoNotOptimize(extractor.melSpectrogram(chunk));
  state.counters["rtf"] = benchmark::Counter(kAudioSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}

// One iteration of each, since a single iteration processes a full hour of audio; argument 1 runs
// first.
BENCHMARK(OneHourOfAudio)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(OneHourOfMelCalls)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
