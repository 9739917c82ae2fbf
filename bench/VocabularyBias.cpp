// The multilingual recognizer's token choice with a custom vocabulary of
// 1,000 terms over a vocabulary of 13,088 pieces, against the plain arg-max
// over the same logits:
// - on blank steps, where the candidates of the last emission are reused
//   (goal ≤ 2× the plain arg-max);
// - after an emission, where the candidates are computed again.
// The logits' maximum is the blank, so no step flips and nothing is printed.

#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/StreamingNemotronMultilingualChunkDecode.h"
#include "TessaroAudio/ASR/Shared/ArrayArgmax.h"
#include "tests/TessaroAudio/ASR/Parakeet/Streaming/Nemotron/ScriptedMultilingualDecoding.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>

namespace tessaro {

namespace ml = platform::ml;

namespace {

constexpr std::int64_t kVocabulary = 13088;
constexpr std::int64_t kTerms = 1000;

const std::vector<std::string>& syllables() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> made;
    for (const char consonant : std::string("bcdfghjklmnprstvwxyz"))
      for (const char vowel : std::string("aeiou")) made.push_back(std::string{consonant, vowel});
    return made;
  }();
  return all;
}

// Word-initial pieces of one and two syllables, then continuations of one
// and two syllables, up to the blank's id.
std::map<std::int64_t, std::string> pieces() {
  const auto& s = syllables();
  std::vector<std::string> all;
  for (const auto& a : s) all.push_back("\u2581" + a);
  for (const auto& a : s)
    for (const auto& b : s) all.push_back("\u2581" + a + b);
  for (const auto& a : s) all.push_back(a);
  for (const auto& a : s)
    for (const auto& b : s)
      if (static_cast<std::int64_t>(all.size()) < kVocabulary - 1) all.push_back(a + b);
  std::map<std::int64_t, std::string> byId;
  for (std::size_t id = 0; id < all.size(); ++id) byId.emplace(static_cast<std::int64_t>(id), all[id]);
  return byId;
}

struct Vocabulary {
  std::vector<CustomVocabularyTerm> terms;
  // Ids spelling some of the terms piece by piece, emitted in turn.
  std::vector<std::int64_t> emissions;
};

Vocabulary vocabulary() {
  std::mt19937 random(42);
  const auto& s = syllables();
  std::uniform_int_distribution<std::size_t> syllable(0, s.size() - 1);
  std::uniform_int_distribution<int> length(2, 4);
  Vocabulary made;
  for (std::int64_t t = 0; t < kTerms; ++t) {
    std::vector<std::size_t> parts;
    for (int i = length(random); i > 0; --i) parts.push_back(syllable(random));
    std::string text;
    for (const auto part : parts) text += s[part];
    if (t % 5 == 0) text += " " + s[syllable(random)] + s[syllable(random)];
    made.terms.emplace_back(text);
    if (t % 16 == 0) {
      // "▁" + first syllable, then each further syllable as a continuation.
      made.emissions.push_back(static_cast<std::int64_t>(parts[0]));
      for (std::size_t i = 1; i < parts.size(); ++i)
        made.emissions.push_back(static_cast<std::int64_t>(s.size() + s.size() * s.size() + parts[i]));
    }
  }
  return made;
}

ml::MultiArray blankWinningLogits() {
  std::mt19937 random(7);
  std::normal_distribution<float> score(0.0f, 1.0f);
  std::vector<float> values(static_cast<std::size_t>(kVocabulary));
  for (auto& value : values) value = score(random);
  values.back() = 20.0f;
  return ml::MultiArray::fromFloats({1, 1, 1, kVocabulary}, values);
}

}  // namespace

// A loaded scripted recognizer (its models only lend the decoding context)
// and one chunk's decoding values carrying the bias.
struct NemotronVocabularyBiasBench {
  NemotronVocabularyBiasBench()
      : folder(std::filesystem::temp_directory_path() / ("bench-vocabulary-bias-" + std::to_string(::getpid()))) {
    set = test::registerDecodingMultilingual("bias", test::DecodingScript{});
    test::MultilingualFolderContents contents;
    test::writeMultilingualFolder(folder, set, contents);
    asr = std::make_unique<StreamingNemotronMultilingualAsrManager>(std::nullopt, environment);
    asr->loadModels(folder);
    const auto models = asr->models();
    const auto stream = asr->streamState();
    decode.emplace(StreamingNemotronMultilingualAsrManager::ChunkDecode{
        *models, *asr->workspace_, *models->tokenizer, 0, ml::MultiArray({1, 1, 1}, ml::DataType::float32),
        std::nullopt, 0, stream->hState, stream->cState, stream->lastToken, {}, {}, std::nullopt, true, 0, 0, 0,
        NemotronVocabularyBias::make(biasVocabulary.terms, pieces())});
  }
  ~NemotronVocabularyBiasBench() {
    decode.reset();
    asr.reset();
    std::filesystem::remove_all(folder);
  }

  std::int64_t select(const ml::MultiArray& logits) { return asr->selectToken(*decode, logits); }
  NemotronVocabularyBias& bias() { return *decode->bias; }

  platform::MapEnvironment environment;
  std::filesystem::path folder;
  test::ScriptedMultilingual set;
  std::unique_ptr<StreamingNemotronMultilingualAsrManager> asr;
  Vocabulary biasVocabulary = vocabulary();
  std::optional<StreamingNemotronMultilingualAsrManager::ChunkDecode> decode;
};

namespace {

void PlainArgmax(benchmark::State& state) {
  const ml::MultiArray logits = blankWinningLogits();
  for (auto _ : state) benchmark::DoNotOptimize(ArrayArgmax::argmax(logits));
}

void SelectTokenOnBlankSteps(benchmark::State& state) {
  NemotronVocabularyBiasBench bench;
  const ml::MultiArray logits = blankWinningLogits();
  // In the middle of a term, as after an emission.
  bench.bias().observe(bench.biasVocabulary.emissions.front());
  for (auto _ : state) benchmark::DoNotOptimize(bench.select(logits));
  state.counters["candidates"] = static_cast<double>(bench.bias().candidates().size());
}

void SelectTokenAfterEmissions(benchmark::State& state) {
  NemotronVocabularyBiasBench bench;
  const ml::MultiArray logits = blankWinningLogits();
  const auto& emissions = bench.biasVocabulary.emissions;
  std::size_t next = 0;
  double candidates = 0;
  for (auto _ : state) {
    bench.bias().observe(emissions[next++ % emissions.size()]);
    benchmark::DoNotOptimize(bench.select(logits));
    candidates += static_cast<double>(bench.bias().candidates().size());
  }
  state.counters["candidates"] = candidates / static_cast<double>(state.iterations());
}

BENCHMARK(PlainArgmax);
BENCHMARK(SelectTokenOnBlankSteps);
BENCHMARK(SelectTokenAfterEmissions);

}  // namespace

}  // namespace tessaro

BENCHMARK_MAIN();
