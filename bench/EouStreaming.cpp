// The end-of-utterance recognizer's own cost, with models that cost nothing:
// - a decoder step on null scripted prediction and joint networks, against
//   the bare Model::prediction calls the step makes (goal ≤ 1.5×);
// - one hour of audio fed in 100 ms pieces to the recognizer with zero-cost
//   models emitting a word every 0.5 s, against the same computeFlat calls
//   alone (goal ≤ 1.3×; real-time factor ≤ 0.01 on one core).

#include "TessaroAudio/ASR/Parakeet/Streaming/EOU/StreamingEouAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Streaming/RnntDecoder.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace tessaro;
namespace ml = platform::ml;
using ml::DataType;
using ml::ModelDescription;

constexpr std::int64_t kFrames = 16;  // the decoded frames of a 1280 ms chunk
constexpr std::int64_t kHidden = 512;
constexpr std::int32_t kWord = 7;    // "▁word"
constexpr std::int32_t kSuffix = 8;  // "s": every word is two tokens, two steps of one frame

// The inputs are taken as given; every output name becomes a float32 array feature with an empty
// shape.
ml::ModelDescription describe(std::vector<ml::FeatureDescription> inputs, std::vector<std::string> outputs) {
  ml::ModelDescription description;
  description.inputs = std::move(inputs);
  for (auto& name : outputs) description.outputs.push_back(ModelDescription::arrayFeature(name, DataType::float32, {}));
  return description;
}

// A single token id packed as a {1, 1, 1} int32 array, the shape the joint returns as token_id.
ml::MultiArray tokenArray(std::int32_t token) {
  return ml::MultiArray::fromValues({1, 1, 1}, DataType::int32, {static_cast<double>(token)});
}

// Prediction network: the state handed back as it came, the fed token in
// "decoder". Joint: on a frame that asks for a word, the word, or its suffix
// once the word was fed; else blank.
struct NullDecoderModels {
  // Registers the decoder and joint scripts under names derived from `prefix` and makes models
  // from them. Every caller passes a prefix that includes its benchmark argument, so each
  // registration gets its own names.
  NullDecoderModels(const std::string& prefix, std::int64_t hidden) {
    ml::ScriptedModel decoder;
    decoder.recordInputs = false;
    decoder.description = describe({ModelDescription::arrayFeature("targets", DataType::int32, {1, 1}),
                                    ModelDescription::arrayFeature("target_length", DataType::int32, {1}),
                                    ModelDescription::arrayFeature("h_in", DataType::float32, {1, 1, 640}),
                                    ModelDescription::arrayFeature("c_in", DataType::float32, {1, 1, 640})},
                                   {"decoder", "h_out", "c_out"});
    // A single buffer shared by every call of the decoder script. Each call overwrites element 0
    // with the token just fed, which is the value the joint reads back from decoder_step.
    auto fed = std::make_shared<ml::MultiArray>(std::vector<std::int64_t>{1, 640, 1}, DataType::float32);
    // Returns h_in and c_in unchanged as the new state, so the state carries nothing between
    // steps.
    decoder.predict = [fed](const ml::ScriptedCall& call) {
      fed->data<float>()[0] = static_cast<float>(call.input("targets").data<std::int32_t>()[0]);
      return ml::DictionaryFeatureProvider{{"decoder", *fed}, {"h_out", call.input("h_in")}, {"c_out", call.input("c_in")}};
    };
    decoderHandle = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

    ml::ScriptedModel joint;
    joint.recordInputs = false;
    joint.description = describe({ModelDescription::arrayFeature("encoder_step", DataType::float32, {1, hidden, 1}),
                                  ModelDescription::arrayFeature("decoder_step", DataType::float32, {1, 640, 1})},
                                 {"token_id"});
    auto word = std::make_shared<ml::MultiArray>(tokenArray(kWord));
    auto suffix = std::make_shared<ml::MultiArray>(tokenArray(kSuffix));
    auto blank = std::make_shared<ml::MultiArray>(tokenArray(RnntDecoder::blankId));
    joint.predict = [word, suffix, blank](const ml::ScriptedCall& call) {
      // Channel 1 of the encoder frame is the signal. At 0 or below, the joint answers blank.
      // Otherwise it answers the word (7), unless the last fed token was 7, in which case it
      // answers the suffix (8).
      if (call.input("encoder_step").data<float>()[1] <= 0) return ml::DictionaryFeatureProvider{{"token_id", *blank}};
      const bool wordFed = call.input("decoder_step").data<float>()[0] == static_cast<float>(kWord);
      return ml::DictionaryFeatureProvider{{"token_id", wordFed ? *suffix : *word}};
    };
    jointHandle = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));
    decoderModel = ml::ScriptedModels::makeModel(decoderHandle->name());
    jointModel = ml::ScriptedModels::makeModel(jointHandle->name());
  }
  // The scripted backend keeps a record of every call; cleared outside the
  // timing so that both sides measure predictions, not a growing list.
  void clearRecords(benchmark::State& state) const {
    state.PauseTiming();
    decoderHandle->clearRecords();
    jointHandle->clearRecords();
    state.ResumeTiming();
  }

  std::shared_ptr<ml::ScriptHandle> decoderHandle, jointHandle;
  std::shared_ptr<ml::Model> decoderModel, jointModel;
};

// Frames asking for a word every `every` frames (never with 0).
ml::MultiArray encoderOutput(std::int64_t frames, std::int64_t every) {
  // Only channel 1 is set. With 16 frames and every = 4, frames 0, 4, 8 and 12 ask for a word. The
  // every > 0 test keeps every = 0 from taking a modulo by zero, so no frame asks.
  ml::MultiArray output({1, kHidden, frames}, DataType::float32);
  for (std::int64_t f = 0; f < frames; ++f)
    output.setValue({0, 1, f}, every > 0 && f % every == 0 ? 1.0 : 0.0);
  return output;
}

// With argument 0 every frame is blank; with argument 4, four frames per call ask for a word.
void DecoderSteps(benchmark::State& state) {
  NullDecoderModels models("bench-eou-steps-" + std::to_string(state.range(0)), kHidden);
  RnntDecoder decoder(models.decoderModel, models.jointModel, nullptr);
  const auto encoded = encoderOutput(kFrames, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(decoder.decodeWithEOU(encoded, 0, 0, std::nullopt));
    models.clearRecords(state);
  }
  // steps/call divides the joint script's prediction count by the number of iterations.
  const auto steps = models.jointHandle->predictionCount();
  state.counters["steps/call"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(steps);
}
BENCHMARK(DecoderSteps)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// The peer: the same predictions, in the same order, with inputs made once.
void BarePredictions(benchmark::State& state) {
  // Runs one decode before timing only to learn how many joint predictions a decode makes. Each
  // timed iteration then makes that many decoder-and-joint prediction pairs, with inputs built
  // once.
  NullDecoderModels models("bench-eou-bare-" + std::to_string(state.range(0)), kHidden);
  RnntDecoder reference(models.decoderModel, models.jointModel, nullptr);
  const auto encoded = encoderOutput(kFrames, state.range(0));
  reference.decodeWithEOU(encoded, 0, 0, std::nullopt);
  const auto perCall = models.jointHandle->predictionCount();
  ml::MultiArray state640({1, 1, 640}, DataType::float32);
  const ml::DictionaryFeatureProvider decoderInputs{
      {"targets", ml::MultiArray::fromValues({1, 1}, DataType::int32, {1026.0})},
      {"target_length", ml::MultiArray::fromValues({1}, DataType::int32, {1.0})},
      {"h_in", state640},
      {"c_in", state640}};
  const ml::DictionaryFeatureProvider jointInputs{{"encoder_step", ml::MultiArray({1, kHidden, 1}, DataType::float32)},
                                                  {"decoder_step", ml::MultiArray({1, 640, 1}, DataType::float32)}};
  for (auto _ : state) {
    for (std::int64_t step = 0; step < perCall; ++step) {
      benchmark::DoNotOptimize(models.decoderModel->prediction(decoderInputs));
      benchmark::DoNotOptimize(models.jointModel->prediction(jointInputs));
    }
    models.clearRecords(state);
  }
  state.counters["steps/call"] = static_cast<double>(perCall);
  // Items are counted as iterations times joint predictions per decode, matching what DecoderSteps
  // reports.
  state.SetItemsProcessed(state.iterations() * perCall);
}
BENCHMARK(BarePredictions)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// 1600 samples at 16 kHz is 100 ms, so an hour is 3600 × 16000 / 1600 = 36000 pieces.
constexpr double kHourSeconds = 3600.0;
constexpr std::size_t kPieceSamples = 1600;

std::vector<float> pieceAudio() {
  std::vector<float> piece(kPieceSamples);
  // A low-amplitude sine with peaks at ±0.1; the zero-cost models never look at it.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
  return piece;
}

// A model folder whose encoder hands its caches back and asks for a word
// every half second.
struct ZeroCostFolder {
  std::filesystem::path folder;
  std::vector<std::shared_ptr<ml::ScriptHandle>> scripts;
  // The scripted backend keeps a record of every call; a recognizer does not.
  void clearRecords() const {
    for (const auto& script : scripts) script->clearRecords();
  }
};

// Writes a temp model folder with an echoing encoder, the null decoder and joint (hidden width 16)
// and a two-entry vocabulary. It returns the folder and the three script handles, so the caller
// can clear their records.
ZeroCostFolder writeZeroCostFolder(StreamingChunkSize size, const std::string& prefix) {
  const std::int64_t valid = validOutputLen(size);
  NullDecoderModels models(prefix, 16);
  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.description = describe(
      {ModelDescription::arrayFeature("audio_signal", DataType::float32, {1, 128, melFrames(size)}),
       ModelDescription::arrayFeature("audio_length", DataType::int32, {1}),
       ModelDescription::arrayFeature("pre_cache", DataType::float32, {1, 128, preCacheSize(size)}),
       ModelDescription::arrayFeature("cache_last_channel", DataType::float32, {17, 1, 70, 512}),
       ModelDescription::arrayFeature("cache_last_time", DataType::float32, {17, 1, 512, 8}),
       ModelDescription::arrayFeature("cache_last_channel_len", DataType::int32, {1})},
      {"encoded_output", "new_pre_cache", "new_cache_last_channel", "new_cache_last_time", "new_cache_last_channel_len"});
  // Every 25 chunks (2 s or 32 s) the pattern repeats: a word in each frame
  // whose start passes a half second.
  constexpr std::int64_t period = 25;
  // The 25 encoder outputs are built once; each has shape {1, 16, valid}, one value per decoded
  // frame of a chunk.
  auto outputs = std::make_shared<std::vector<ml::MultiArray>>();
  const std::int64_t frameMs = frameDurationMs(size);
  for (std::int64_t k = 0; k < period; ++k) {
    ml::MultiArray output({1, 16, valid}, DataType::float32);
    for (std::int64_t j = 0; j < valid; ++j) {
      const std::int64_t ms = (k * valid + j) * frameMs;
      // Sets channel 1 on the frame whose start time first passes a 500 ms boundary. With 80 ms
      // frames, the frame at 560 ms has 560/500 = 1 against 480/500 = 0, so it asks. The frame at
      // 0 needs the explicit ms == 0 test, because -80/500 truncates to 0, the same as 0/500.
      if (ms / 500 != (ms - frameMs) / 500 || ms == 0) output.setValue({0, 1, j}, 1.0);
    }
    outputs->push_back(output);
  }
  // A counter shared by every copy of the lambda; taken modulo 25, it cycles through the stored
  // outputs, one per encoder call.
  auto chunks = std::make_shared<std::atomic<std::int64_t>>(0);
  // All cache outputs are the matching inputs handed back, so the encoder keeps no state of its
  // own.
  encoder.predict = [outputs, chunks](const ml::ScriptedCall& call) {
    const std::int64_t k = chunks->fetch_add(1) % period;
    return ml::DictionaryFeatureProvider{{"encoded_output", (*outputs)[static_cast<std::size_t>(k)]},
                                         {"new_pre_cache", call.input("pre_cache")},
                                         {"new_cache_last_channel", call.input("cache_last_channel")},
                                         {"new_cache_last_time", call.input("cache_last_time")},
                                         {"new_cache_last_channel_len", call.input("cache_last_channel_len")}};
  };
  auto encoderHandle = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));
  const auto folder = std::filesystem::temp_directory_path() / ("tolvane-" + prefix);
  ml::writeScriptedModel(folder / "streaming_encoder.mlmodelc", encoderHandle->name(), encoderHandle->model().description);
  ml::writeScriptedModel(folder / "decoder.mlmodelc", models.decoderHandle->name(), models.decoderHandle->model().description);
  ml::writeScriptedModel(folder / "joint_decision.mlmodelc", models.jointHandle->name(), models.jointHandle->model().description);
  std::ofstream(folder / "vocab.json") << R"({"7": "\u2581word", "8": "s"})";
  return {folder, {encoderHandle, models.decoderHandle, models.jointHandle}};
}

void HourOfAudio(benchmark::State& state) {
  const auto size = static_cast<StreamingChunkSize>(state.range(0));
  const auto zeroCost = writeZeroCostFolder(size, "bench-eou-hour-" + std::to_string(state.range(0)));
  const auto piece = test::pcmBuffer(pieceAudio());
  // 3600 × 16000 / 1600 = 36000 pieces per hour.
  const auto pieces = static_cast<std::int64_t>(kHourSeconds * 16000.0 / kPieceSamples);
  std::size_t characters = 0;
  for (auto _ : state) {
    // A new recognizer is built and loads its models in every iteration, so model loading falls
    // inside the measured time.
    StreamingEouAsrManager recognizer(StreamingEouAsrManager::defaultConfiguration(), size);
    recognizer.loadModels(zeroCost.folder);
    // Keeps only the length of the latest partial text; the words counter divides that length by
    // 6.
    recognizer.setPartialCallback([&](const std::string& text) { characters = text.size(); });
    for (std::int64_t i = 0; i < pieces; ++i) {
      recognizer.process(piece);
      // Clears the scripts' call records every 600 pieces (60 s of audio), so they do not grow
      // across the whole hour.
      if (i % 600 == 599) zeroCost.clearRecords();
    }
    benchmark::DoNotOptimize(recognizer.finish());
  }
  std::filesystem::remove_all(zeroCost.folder);
  state.counters["words"] = static_cast<double>(characters) / 6.0;
  // With kIsRate and kInvert, the counter reports measured time divided by seconds of audio. For
  // example, 36 s spent on one hour gives 0.01.
  state.counters["rtf"] = benchmark::Counter(kHourSeconds * static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One iteration, because each one already processes a full hour of audio.
BENCHMARK(HourOfAudio)
    ->Arg(static_cast<int>(StreamingChunkSize::ms160))
    ->Arg(static_cast<int>(StreamingChunkSize::ms1280))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The peer: the mel features of every chunk of the hour, nothing else.
void HourOfMelFeatures(benchmark::State& state) {
  const auto size = static_cast<StreamingChunkSize>(state.range(0));
  const auto piece = pieceAudio();
  const auto total = static_cast<std::size_t>(kHourSeconds * 16000.0);
  std::vector<float> chunk(static_cast<std::size_t>(chunkSamples(size)));
  for (auto _ : state) {
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 1, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    // The window advances by shiftSamples while each chunk holds chunkSamples samples, so
    // successive chunks overlap whenever a chunk is longer than the shift.
    for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(shiftSamples(size))) {
      for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = start + i < total ? piece[(start + i) % kPieceSamples] : 0.0f;
      // The peer's timed work is only these computeFlat calls over every chunk of the hour.
      benchmark::DoNotOptimize(mel.computeFlat(chunk, 0.0f));
    }
  }
  // The same inverted rate as HourOfAudio, so the two real-time factors compare directly.
  state.counters["rtf"] = benchmark::Counter(kHourSeconds * static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(HourOfMelFeatures)
    ->Arg(static_cast<int>(StreamingChunkSize::ms160))
    ->Arg(static_cast<int>(StreamingChunkSize::ms1280))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
