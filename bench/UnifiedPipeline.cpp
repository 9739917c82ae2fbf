// The Unified recognizers' own cost, with models that cost nothing: one hour
// of audio through the streaming recognizer (2080 ms and 320 ms presets, fed
// in 100 ms pieces) and through the offline recognizer (one clip), against
// the same UnifiedMelExtractor::features calls alone (goal ≤ 1.3×). The
// counters give the real-time factor; the machine's core count is printed in
// the context. Each runs three times: the scripted backend's call records
// make the first pass of a process pay for heap growth and trimming, so the
// median is the figure to compare.

#include "TessaroAudio/ASR/Parakeet/Unified/StreamingUnifiedAsrManager.h"
#include "TessaroAudio/ASR/Parakeet/Unified/UnifiedAsrManager.h"
#include "TessaroAudio/ModelNames/AsrModelNames.h"
#include "platform/ml/ModelFolderWriter.h"
#include "platform/ml/ScriptedModels.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/StreamingTokenAudio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace tessaro;
namespace ml = platform::ml;
using ml::DataType;
using ml::ModelDescription;

// One hour of audio, used both to size the clip (3600 × 16000 = 57,600,000 samples) and as the
// audio time per iteration in the rtf counter.
constexpr double kHourSeconds = 3600.0;
// 1600 samples are 100 ms at the 16 kHz rate the clip is built with, so an hour is exactly
// 57,600,000 / 1600 = 36,000 pieces.
constexpr std::size_t kPieceSamples = 1600;
// Channel count of the scripted encoder output and of the joint's encoder_step input; only channel
// 1 ever carries a value, the id of the word a frame asks for.
constexpr std::int64_t kWidth = 16;
// Token id the joint returns when a frame asks for nothing or its word was just fed.
constexpr std::int32_t kBlank = 1024;
constexpr std::int32_t kWord = 7;  // "▁word"
constexpr std::int32_t kMore = 8;  // "▁more"

// Takes the inputs as given and declares each output as a float32 array with an empty shape.
ml::ModelDescription describe(std::vector<ml::FeatureDescription> inputs, std::vector<std::string> outputs) {
  ml::ModelDescription description;
  description.inputs = std::move(inputs);
  for (auto& name : outputs) description.outputs.push_back(ModelDescription::arrayFeature(name, DataType::float32, {}));
  return description;
}

// A one-element int32 array holding the token, the form the joint hands back as token_id.
ml::MultiArray tokenArray(std::int32_t token) { return ml::MultiArray::fromValues({1}, DataType::int32, {static_cast<double>(token)}); }

// A quiet sine of amplitude 0.1 advancing 0.05 radians per sample; every piece is the same
// samples, so feeding it repeatedly matches the tiled clip below.
std::vector<float> pieceAudio() {
  std::vector<float> piece(kPieceSamples);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
  return piece;
}

// Tiles the piece; 57,600,000 is a whole multiple of 1600, so the clip is the same 36,000 pieces
// the streaming run feeds one at a time.
std::vector<float> hourAudio() {
  const auto piece = pieceAudio();
  std::vector<float> audio(static_cast<std::size_t>(kHourSeconds * 16000.0));
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = piece[i % kPieceSamples];
  return audio;
}

// Encoder: a fixed output [1, 16, T] made once per T and shift, every sixth
// frame asking for a word (alternately two, so each asks once). Prediction network: the
// state handed back, the fed token in "decoder". Joint: the frame's word
// unless it was just fed, else the blank.
struct ZeroCostFolder {
  std::filesystem::path folder;
  std::vector<std::shared_ptr<ml::ScriptHandle>> scripts;
  // Clears every script's call records; the benchmarks call it periodically so the records do not
  // keep growing over the hour.
  void clearRecords() const {
    for (const auto& script : scripts) script->clearRecords();
  }
};

ZeroCostFolder writeZeroCostFolder(const std::string& prefix, const std::string& encoderFile) {
  // Encoded outputs cached across calls, keyed by frame count and shift, and shared through the
  // lambda's captures; the mutex serialises lookup and insertion.
  auto outputs = std::make_shared<std::map<std::int64_t, ml::MultiArray>>();
  auto outputsMutex = std::make_shared<std::mutex>();
  ml::ScriptedModel encoder;
  encoder.recordInputs = false;
  encoder.description = describe({ModelDescription::arrayFeature("mel", DataType::float32, {}),
                                  ModelDescription::arrayFeature("mel_length", DataType::int32, {1})},
                                 {"encoder", "encoder_length"});
  encoder.predict = [outputs, outputsMutex](const ml::ScriptedCall& call) {
    // Encoder frames from the mel's third dimension, e.g. 1601 mel frames give (1601 − 1) / 8 =
    // 200.
    const std::int64_t frames = (call.input("mel").shape()[2] - 1) / 8;
    // Each window shifts the pattern by one frame and swaps the two words, so
    // that the few frames a short chunk decodes still ask for words.
    const std::int64_t shift = call.number % 12;
    // Shift is below 12, so 12 × frames + shift is unique per pair: 200 frames at shift 5 give key
    // 2405.
    const std::int64_t key = 12 * frames + shift;
    std::optional<ml::MultiArray> encoded;
    {
      std::lock_guard lock(*outputsMutex);
      auto found = outputs->find(key);
      // Built only the first time a key is seen; later calls with the same frames and shift reuse
      // the array.
      if (found == outputs->end()) {
        ml::MultiArray made({1, kWidth, frames}, DataType::float32);
        // Frame f asks when (f + shift) is a multiple of 6, the word chosen by the parity of (f +
        // shift) / 6 + shift: at shift 0 frames 0, 6, 12 ask word, more, word; at shift 1 frame 5
        // asks word and frame 11 asks more.
        for (std::int64_t f = 0; f < frames; ++f)
          if ((f + shift) % 6 == 0) made.setValue({0, 1, f}, ((f + shift) / 6 + shift) % 2 == 0 ? kWord : kMore);
        found = outputs->emplace(key, made).first;
      }
      // The array is copied out under the lock, so building the reply happens after the lock is
      // released.
      encoded = found->second;
    }
    // Reported length is the mel length divided by 8 and floored, e.g. 1601 gives 200.
    const double length = std::floor(call.input("mel_length").value(0) / 8);
    return ml::DictionaryFeatureProvider{
        {"encoder", *encoded}, {"encoder_length", ml::MultiArray::fromValues({1}, DataType::int32, {length})}};
  };
  auto encoderHandle = ml::ScriptedModels::registerScript(prefix + "-encoder", std::move(encoder));

  ml::ScriptedModel decoder;
  decoder.recordInputs = false;
  decoder.description = describe({ModelDescription::arrayFeature("targets", DataType::int32, {1, 1}),
                                  ModelDescription::arrayFeature("target_length", DataType::int32, {1}),
                                  ModelDescription::arrayFeature("h_in", DataType::float32, {}),
                                  ModelDescription::arrayFeature("c_in", DataType::float32, {})},
                                 {"decoder", "h_out", "c_out"});
  decoder.predict = [](const ml::ScriptedCall& call) {
    // Element 0 of the 640-wide output carries the fed token id as a float, which is how the joint
    // learns what was just fed.
    ml::MultiArray fed({1, 640, 1}, DataType::float32);
    fed.data<float>()[0] = static_cast<float>(call.input("targets").data<std::int32_t>()[0]);
    // The h and c states are handed back unchanged.
    return ml::DictionaryFeatureProvider{{"decoder", fed}, {"h_out", call.input("h_in")}, {"c_out", call.input("c_in")}};
  };
  auto decoderHandle = ml::ScriptedModels::registerScript(prefix + "-decoder", std::move(decoder));

  ml::ScriptedModel joint;
  joint.recordInputs = false;
  joint.description = describe({ModelDescription::arrayFeature("encoder_step", DataType::float32, {1, kWidth, 1}),
                                ModelDescription::arrayFeature("decoder_step", DataType::float32, {1, 640, 1})},
                               {"token_id"});
  // Built once; each joint call returns a copy of one of these three arrays.
  auto word = std::make_shared<ml::MultiArray>(tokenArray(kWord));
  auto more = std::make_shared<ml::MultiArray>(tokenArray(kMore));
  auto blank = std::make_shared<ml::MultiArray>(tokenArray(kBlank));
  joint.predict = [word, more, blank](const ml::ScriptedCall& call) {
    // Reads channel 1 of the step, the id the encoder placed there, or 0 on frames that ask for
    // nothing.
    const auto asked = static_cast<float>(call.input("encoder_step").value({0, 1, 0}));
    const float fed = call.input("decoder_step").data<float>()[0];
    // Blank when nothing is asked or the asked id equals the token just fed, so an asked word
    // comes out once and the next query on that frame gets the blank.
    if (asked <= 0 || fed == asked) return ml::DictionaryFeatureProvider{{"token_id", *blank}};
    return ml::DictionaryFeatureProvider{{"token_id", asked == kWord ? *word : *more}};
  };
  auto jointHandle = ml::ScriptedModels::registerScript(prefix + "-joint", std::move(joint));

  // The folder is named by the prefix, which the callers make distinct per process id and preset.
  const auto folder = std::filesystem::temp_directory_path() / prefix;
  std::filesystem::create_directories(folder);
  namespace names = ModelNames::ParakeetUnified;
  // Each model file records the registered script name and its description, and the encoder file
  // name is chosen by the caller.
  ml::writeScriptedModel(folder / encoderFile, encoderHandle->name(), encoderHandle->model().description);
  ml::writeScriptedModel(folder / names::decoderFile, decoderHandle->name(), decoderHandle->model().description);
  ml::writeScriptedModel(folder / names::jointDecisionFile, jointHandle->name(), jointHandle->model().description);
  // Vocabulary JSON mapping ids 7 and 8, the two ids the joint emits, to their pieces.
  std::ofstream(folder / names::vocab) << R"({"7": "\u2581word", "8": "\u2581more"})";
  return {folder, {encoderHandle, decoderHandle, jointHandle}};
}

// Benchmark arguments: range(0) becomes chunkFrames and range(1) becomes rightFrames, the rest
// left at defaults.
UnifiedConfig shape(const benchmark::State& state) {
  UnifiedConfig config;
  config.chunkFrames = state.range(0);
  config.rightFrames = state.range(1);
  return config;
}

// rtf is counted as a rate and inverted, so it reports elapsed seconds over audio seconds: 36 s
// for one one-hour iteration gives 36 / 3600 = 0.01.
void setCounters(benchmark::State& state, std::size_t words) {
  state.counters["words"] = static_cast<double>(words);
  state.counters["rtf"] = benchmark::Counter(kHourSeconds * static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StreamingHour(benchmark::State& state) {
  const UnifiedConfig config = shape(state);
  // The context suffix and process id keep each preset's and each process's scripts and folder
  // apart.
  const std::string prefix = "bench-unified-stream-" + config.contextSuffix() + "-" + std::to_string(::getpid());
  const auto zeroCost = writeZeroCostFolder(prefix, ModelNames::ParakeetUnified::streamingEncoderFile(
                                                        UnifiedEncoderPrecision::int8, config.contextSuffix()));
  const auto piece = test::pcmBuffer(pieceAudio());
  // 3600 × 16000 / 1600 = 36,000 pieces of 100 ms.
  const auto pieces = static_cast<std::int64_t>(kHourSeconds * 16000.0 / kPieceSamples);
  std::size_t words = 0;
  for (auto _ : state) {
    // Built and loaded inside the loop, so the timing includes model loading as well as decoding.
    StreamingUnifiedAsrManager recognizer(std::nullopt, config);
    recognizer.loadModels(zeroCost.folder);
    for (std::int64_t i = 0; i < pieces; ++i) {
      recognizer.appendAudio(piece);
      recognizer.processBufferedAudio();
      // Every 600 pieces, i.e. each minute of audio, the call records are cleared and the word
      // timings drained, keeping both from growing over the hour.
      if (i % 600 == 599) {
        zeroCost.clearRecords();
        words += recognizer.consumeWordTimings().size();
      }
    }
    // finish flushes what is still buffered, and the last consume collects the words it produced.
    benchmark::DoNotOptimize(recognizer.finish());
    words += recognizer.consumeWordTimings().size();
  }
  // The folder is removed only after all iterations have run.
  std::filesystem::remove_all(zeroCost.folder);
  setCounters(state, words);
}
BENCHMARK(StreamingHour)->Args({13, 13})->Args({2, 2})->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

// The peer: the features of every window the streaming recognizer plans.
void StreamingHourOfFeatures(benchmark::State& state) {
  // Same chunk and right-context arguments as StreamingHour, so the same windows are planned.
  const UnifiedConfig config = shape(state);
  const auto audio = hourAudio();
  const auto total = static_cast<std::int64_t>(audio.size());
  // One buffer of the full window size, reused for every window.
  std::vector<float> window(static_cast<std::size_t>(config.windowSamples()));
  for (auto _ : state) {
    const auto extractor = UnifiedMelExtractor::make(config, config.windowSamples());
    UnifiedStreamingWindower windower{config, 0, 0, false};
    for (std::int64_t fed = 0;;) {
      // Advances by one 100 ms piece, capped at the clip's end, like the appendAudio calls in
      // StreamingHour.
      fed = std::min<std::int64_t>(total, fed + static_cast<std::int64_t>(kPieceSamples));
      const bool last = fed == total;
      // Drains every window the windower can plan at this fed count before the next piece arrives.
      while (auto plan = windower.nextWindow(fed, last)) {
        // Zeroed first so a short window is padded with zeros; the true length is passed to
        // features alongside.
        std::fill(window.begin(), window.end(), 0.0f);
        std::copy(audio.begin() + plan->startSample, audio.begin() + plan->endSample, window.begin());
        benchmark::DoNotOptimize(extractor.features(window, plan->endSample - plan->startSample));
      }
      // Leaves only after the pass with last set, so the final partial windows are planned too.
      if (last) break;
    }
  }
  setCounters(state, 0);
}
BENCHMARK(StreamingHourOfFeatures)->Args({13, 13})->Args({2, 2})->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

void OfflineHour(benchmark::State& state) {
  // The process id keeps concurrent runs' scripts and folders apart.
  const std::string prefix = "bench-unified-offline-" + std::to_string(::getpid());
  const auto zeroCost =
      writeZeroCostFolder(prefix, std::string(ModelNames::ParakeetUnified::offlineEncoderFile(UnifiedEncoderPrecision::int8)));
  const auto audio = hourAudio();
  std::size_t words = 0;
  for (auto _ : state) {
    UnifiedAsrManager recognizer;
    recognizer.loadModels(zeroCost.folder);
    // Assigned rather than summed, so the counter shows one clip's token count.
    words = recognizer.transcribeWithTimings(audio).tokenTimings.size();
    // Cleared after each clip, so the next repetition starts without this run's records.
    zeroCost.clearRecords();
  }
  std::filesystem::remove_all(zeroCost.folder);
  setCounters(state, words);
}
BENCHMARK(OfflineHour)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

// The peer: the features of every 15 s window of the clip.
void OfflineHourOfFeatures(benchmark::State& state) {
  const UnifiedConfig config;
  const UnifiedBatchLayout layout{config};
  const auto audio = hourAudio();
  const auto total = static_cast<std::int64_t>(audio.size());
  // 240,000 samples are 15 s at 16 kHz; the copy below needs layout.windowSamples() to be no
  // larger than this.
  std::vector<float> window(240000);
  for (auto _ : state) {
    const auto extractor = UnifiedMelExtractor::make(config, 240000);
    // One features call per start the batch layout gives for the clip's length.
    for (const std::int64_t start : layout.chunkStarts(total)) {
      // The last window is cut at the clip's end and the rest of the buffer stays zero.
      const std::int64_t end = std::min(total, start + layout.windowSamples());
      std::fill(window.begin(), window.end(), 0.0f);
      std::copy(audio.begin() + start, audio.begin() + end, window.begin());
      benchmark::DoNotOptimize(extractor.features(window, end - start));
    }
  }
  setCounters(state, 0);
}
BENCHMARK(OfflineHourOfFeatures)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Adds the machine's hardware thread count to the report's context.
  benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
  benchmark::Initialize(&argc, argv);
  // Exits with 1 when arguments remain that the library did not recognise.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
