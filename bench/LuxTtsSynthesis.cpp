// LuxTTS synthesis and NeuTTS tokenizer speed.
//
// MelAgainstFftw: LuxTtsMelExtractor::extract of a 5 s prompt (469 frames:
// padding, window, transform, magnitudes, 100 mel bands, floor, logarithm)
// against FFTW computing only the windowed magnitudes of the same 469 frames
// from the same padded buffer. Counter "time_ratio" = ours / FFTW (goal: at
// most 2).
//
// SynthesisAgainstPredictions: LuxTtsSynthesizer::synthesize (1 s prompt, 13
// tokens, 151 generated frames) on zero-cost scripted models, against the
// same six predictions (text encoder, four decoder steps, vocoder) called
// with inputs built in advance. "time_ratio" = synthesis / predictions (goal:
// at most 1.5).
//
// BpeAgainstRescanning: the tokenizer's queue-ordered merges of one
// 10,000-character piece without blanks against the plain loop that rescans
// the piece after every merge. "speedup" = plain loop / ours (goal: at least 20).

#include "TessaroAudio/Shared/Download/HFClient.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsMelExtractor.h"
#include "TessaroAudio/TTS/LuxTts/LuxTtsSynthesizer.h"
#include "TessaroAudio/TTS/NeuTts/NeuTtsBpeTokenizer.h"
#include "tests/TessaroAudio/TTS/LuxTts/ScriptedLuxTts.h"
#include "tests/TessaroAudio/TTS/NeuTts/RescanningBpe.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace ml = platform::ml;
namespace fs = std::filesystem;

// A 180 Hz sine at amplitude 0.3, sampled at 24,000 Hz, plus Gaussian noise with a standard
// deviation of 0.01. The seed is fixed at 5, so every call with the same length gives the same
// samples.
std::vector<float> tone(std::size_t samples) {
  std::vector<float> audio(samples);
  std::mt19937 generator(5);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  for (std::size_t i = 0; i < samples; ++i) {
    audio[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 180.0 * i / 24000.0)) + noise(generator);
  }
  return audio;
}

double seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// 120,000 samples are 5 s at 24 kHz. Padding by 512 on each side gives 121,024 samples. With
// 1024-sample frames at a hop of 256, that is (121,024 − 1024) / 256 + 1 = 469 frames, rounded
// down.
void MelAgainstFftw(benchmark::State& state) {
  const auto audio = tone(120000);
  const auto n = static_cast<int64_t>(audio.size());
  const tessaro::LuxTtsMelExtractor extractor;
  const auto& window = tessaro::LuxTtsMelExtractor::hannWindow();
  // A real-to-complex transform of 1024 points yields 1024/2 + 1 = 513 bins.
  float* frame = fftwf_alloc_real(1024);
  fftwf_complex* spectrum = fftwf_alloc_complex(513);
  // Planning with FFTW_MEASURE times candidate algorithms and may overwrite `frame`. It therefore
  // runs here, before any frame is filled and outside the timed loop.
  const fftwf_plan plan = fftwf_plan_dft_r2c_1d(1024, frame, spectrum, FFTW_MEASURE);
  std::vector<float> magnitudes(469 * 513);
  // Checks the expected frame count once before timing; on a mismatch the benchmark stops with an
  // error.
  if (extractor.extract(audio).size() != 469) {
    state.SkipWithError("the prompt did not give 469 frames");
    return;
  }

  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(extractor.extract(audio));
    const auto middle = Clock::now();
    // The padding is built inside the timed span, so the FFTW side pays for the same copy work the
    // extractor does.
    std::vector<float> padded(static_cast<std::size_t>(n + 1024));
    // Reflects the start without repeating the edge sample: padded[0] = audio[512] and padded[511]
    // = audio[1].
    for (int64_t p = 0; p < 512; ++p) padded[static_cast<std::size_t>(p)] = audio[static_cast<std::size_t>(512 - p)];
    std::copy(audio.begin(), audio.end(), padded.begin() + 512);
    // Reflects the end in the same way: j = 0 takes audio[n − 2], which skips the last sample.
    for (int64_t j = 0; j < 512; ++j) padded[static_cast<std::size_t>(512 + n + j)] = audio[static_cast<std::size_t>(n - 2 - j)];
    for (std::size_t f = 0; f < 469; ++f) {
      // Frame f starts at sample f × 256 of the padded buffer and is multiplied by the extractor's
      // own Hann window.
      for (std::size_t i = 0; i < 1024; ++i) frame[i] = padded[f * 256 + i] * window[i];
      fftwf_execute(plan);
      for (std::size_t k = 0; k < 513; ++k) {
        magnitudes[f * 513 + k] = std::sqrt(spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
      }
    }
    benchmark::DoNotOptimize(magnitudes.data());
    const auto end = Clock::now();
    ours += seconds(middle - begin);
    peer += seconds(end - middle);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(spectrum);
  fftwf_free(frame);
  const double count = static_cast<double>(state.iterations());
  state.counters["mel_us"] = ours / count * 1e6;
  state.counters["fftw_us"] = peer / count * 1e6;
  // A ratio of the two sums equals the ratio of the mean times.
  state.counters["time_ratio"] = ours / peer;
}

void SynthesisAgainstPredictions(benchmark::State& state) {
  // The folder name includes the process id, so runs in separate processes write to separate
  // folders. Anything left over from an earlier run is removed first.
  const fs::path folder = fs::temp_directory_path() / ("bench-luxtts-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  tessaro::HFClient::setOfflineMode(true);
  tessaro::test::ScriptedLuxTts models("bench-luxtts", {ml::DataType::float32, false, true});
  models.writeRepository(folder);
  // The store loads the scripted repository just written to `folder`.
  auto store = std::make_shared<tessaro::LuxTtsModelStore>(folder, "gpu");
  store->loadIfNeeded();
  const tessaro::LuxTtsSynthesizer synthesizer(store);
  const std::vector<int64_t> promptIds{1, 2, 3, 4, 5};
  const std::vector<int64_t> textIds{11, 12, 13, 14, 15, 16, 17, 18};
  // 94 × 256 = 24,064 samples, about 1 s at the 24 kHz the tone uses.
  const auto prompt = tone(94 * 256);

  // The decoder inputs use shape 1 × 1024 × 100.
  const std::vector<int64_t> frames{1, 1024, 100};
  const ml::DictionaryFeatureProvider encoderInputs{{"tokens", ml::MultiArray({1, 256}, ml::DataType::int32)},
                                                    {"padding_mask", ml::MultiArray({1, 256}, ml::DataType::float32)}};
  std::vector<ml::DictionaryFeatureProvider> steps;
  // Four decoder steps with t = 0, 0.25, 0.5 and 0.75.
  for (int k = 0; k < 4; ++k) {
    steps.push_back({{"x", ml::MultiArray(frames, ml::DataType::float32)},
                     {"t", ml::MultiArray::fromFloats({1}, std::vector<float>{0.25f * static_cast<float>(k)})},
                     {"text_condition", ml::MultiArray(frames, ml::DataType::float32)},
                     {"speech_condition", ml::MultiArray(frames, ml::DataType::float32)},
                     {"guidance_scale", ml::MultiArray::fromFloats({1}, std::vector<float>{3.0f})},
                     {"padding_mask", ml::MultiArray({1, 1024}, ml::DataType::float32)}});
  }
  // The mel input has 282 frames, the same count passed to vocoder(282) in the loop.
  const ml::DictionaryFeatureProvider vocoderInputs{{"mel", ml::MultiArray({1, 100, 282}, ml::DataType::float32)}};
  // Checks once before timing that synthesis generates 151 frames; otherwise the benchmark stops
  // with an error.
  if (synthesizer.synthesize(promptIds, textIds, prompt, 1.0f, 42).generatedFrames != 151) {
    state.SkipWithError("the synthesis did not generate 151 frames");
    return;
  }

  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(synthesizer.synthesize(promptIds, textIds, prompt, 1.0f, 42));
    const auto middle = Clock::now();
    // The peer side makes the same six predictions directly: the text encoder, four decoder steps
    // and the vocoder. Their inputs were built before the loop.
    benchmark::DoNotOptimize(store->textEncoder()->prediction(encoderInputs));
    for (const auto& inputs : steps) benchmark::DoNotOptimize(store->fmDecoder()->prediction(inputs));
    benchmark::DoNotOptimize(store->vocoder(282)->prediction(vocoderInputs));
    const auto end = Clock::now();
    ours += seconds(middle - begin);
    peer += seconds(end - middle);
    // Clears what the scripted models recorded, so each iteration starts with no records.
    models.clearRecords();
  }
  // Removes the temporary repository once timing ends.
  fs::remove_all(folder);
  const double count = static_cast<double>(state.iterations());
  state.counters["synthesis_us"] = ours / count * 1e6;
  state.counters["predictions_us"] = peer / count * 1e6;
  state.counters["time_ratio"] = ours / peer;
}

void BpeAgainstRescanning(benchmark::State& state) {
  // Merges as a trained table grows them: every letter pair, then joins of
  // symbols already made.
  std::mt19937 generator(59);
  // Starts with all 676 two-letter pairs. Each pair becomes a merge and also a known symbol that
  // later joins can use.
  std::vector<std::string> known;
  nlohmann::json merges = nlohmann::json::array();
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      merges.push_back(std::string(1, a) + " " + std::string(1, b));
      known.push_back(std::string(1, a) + b);
    }
  }
  // Shuffles only the 676 pair merges, so their priority order is random. Every join added below
  // sits after all of them in the list.
  std::shuffle(merges.begin(), merges.end(), generator);
  // Adds 3,000 joins of two known symbols. Each join becomes known itself, so later joins can
  // build on earlier ones, and the same join can be drawn more than once.
  for (int m = 0; m < 3000; ++m) {
    const std::string left = known[generator() % known.size()];
    const std::string right = known[generator() % known.size()];
    merges.push_back(left + " " + right);
    known.push_back(left + right);
  }
  // Wraps the merges in the JSON layout fromJson reads, with an empty vocabulary object.
  const nlohmann::json root = {{"model", {{"vocab", nlohmann::json::object()}, {"merges", merges}}}};
  const auto tokenizer = tessaro::NeuTtsBpeTokenizer::fromJson(root.dump());
  std::string piece;
  // The piece is 10,000 random lowercase letters with no blanks.
  for (int i = 0; i < 10000; ++i) piece += static_cast<char>('a' + generator() % 26);
  const auto symbols = tessaro::NeuTtsBpeTokenizer::mapBytes(piece);
  // Before timing, checks that the queue-ordered merges and the rescanning loop give the same
  // symbols; otherwise the benchmark stops with an error.
  if (tokenizer->bpe(symbols) != tessaro::test::rescanningBpe(symbols, tokenizer->mergeRanks())) {
    state.SkipWithError("the two merges disagree");
    return;
  }

  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(tokenizer->bpe(symbols));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(tessaro::test::rescanningBpe(symbols, tokenizer->mergeRanks()));
    const auto end = Clock::now();
    ours += seconds(middle - begin);
    peer += seconds(end - middle);
  }
  const double count = static_cast<double>(state.iterations());
  state.counters["queue_us"] = ours / count * 1e6;
  state.counters["rescanning_us"] = peer / count * 1e6;
  // Higher is better here. For example, 400 ms rescanning against 10 ms queued gives a speedup of
  // 40.
  state.counters["speedup"] = peer / ours;
}

}  // namespace

BENCHMARK(MelAgainstFftw)->Unit(benchmark::kMicrosecond);
BENCHMARK(SynthesisAgainstPredictions)->Unit(benchmark::kMicrosecond);
// Each iteration runs the rescanning loop once, so the run is fixed at three iterations.
BENCHMARK(BpeAgainstRescanning)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
