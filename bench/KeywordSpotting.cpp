// Keyword spotting and CTC decoding. The vocabulary scan (one alignment of
// every term over the whole matrix) against Eigen's maxCoeff over a matrix
// of each alignment's own size (frames × (2 tokens + 1) cells, each touched
// once); the prefix beam search against greedy decoding of the same
// matrix; loading an ARPA model against splitting its lines alone.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/ARPALanguageModel.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/CtcDecoding.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace tessaro;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The blank takes the last index, 1024, so token ids drawn below 1024 in the helpers below never
// equal the blank.
constexpr std::int64_t vocabularyWidth = 1025;  // 1024 pieces and the blank
constexpr std::int64_t blankId = 1024;

// Log-softmax rows of random logits, the blank usually likeliest as in speech.
const CtcLogProbs& matrixOf(std::size_t frames) {
  // Built once per frame count and kept for the program's life, so the random fill and the softmax
  // stay outside every timed region; both benchmarks asking for 188 frames share one matrix.
  static std::map<std::size_t, std::unique_ptr<CtcLogProbs>> built;
  auto& slot = built[frames];
  if (slot) return *slot;
  // Seeding with the frame count makes each size's matrix the same on every run.
  std::mt19937 random(static_cast<unsigned>(frames));
  std::normal_distribution<float> logit(0.0f, 2.0f);
  CtcLogProbs raw(frames, std::vector<float>(vocabularyWidth));
  for (auto& row : raw) {
    for (float& value : row) value = logit(random);
    // Three rows in four, on average, get 8 added to the blank's logit, which is four standard
    // deviations of the other logits.
    if (random() % 4 != 0) row[blankId] += 8.0f;
  }
  // The cached matrix is what applyLogSoftmax returns for the raw logits, not the logits
  // themselves.
  slot = std::make_unique<CtcLogProbs>(CtcKeywordSpotter::applyLogSoftmax(raw, blankId, 1.0f, 0.0f));
  return *slot;
}

// Terms of 2…8 tokens.
const CustomVocabularyContext& vocabularyOf(std::size_t size) {
  static std::map<std::size_t, std::unique_ptr<CustomVocabularyContext>> built;
  auto& slot = built[size];
  if (slot) return *slot;
  // The seed differs from the matrix's seed for the same number, and each size's terms repeat from
  // run to run.
  std::mt19937 random(static_cast<unsigned>(size) + 7);
  std::vector<CustomVocabularyTerm> terms;
  for (std::size_t i = 0; i < size; ++i) {
    // 2 + a value in 0…6 gives 2 to 8 tokens per term.
    std::vector<std::int64_t> tokens(2 + random() % 7);
    for (auto& token : tokens) token = static_cast<std::int64_t>(random() % 1024);
    terms.emplace_back("term" + std::to_string(i), std::nullopt, std::nullopt, std::nullopt, tokens);
  }
  slot = std::make_unique<CustomVocabularyContext>(std::move(terms), 0.5f, -12.0f, 0.5f, 0.5f, 3);
  return *slot;
}

// Each iteration times three things one after another: the spotter's full scan, the per-term
// alignments alone, and Eigen's maxCoeff over a view of each term's alignment size.
void VocabularyScanAgainstMaxCoeff(benchmark::State& state) {
  const CustomVocabularyContext& vocabulary = vocabularyOf(static_cast<std::size_t>(state.range(0)));
  const CtcLogProbs& matrix = matrixOf(static_cast<std::size_t>(state.range(1)));
  const CtcKeywordSpotter spotter(CtcModels{}, blankId);
  const auto frames = static_cast<Eigen::Index>(matrix.size());
  // 17 is 2 × 8 + 1, the state count of the longest term, so every term's view fits in this
  // buffer; the random contents never change between rounds.
  Eigen::VectorXf cells = Eigen::VectorXf::Random(frames * 17);
  double ours = 0, alignments = 0, peer = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const auto result = spotter.spotKeywordsFromLogProbs(matrix, 0.08, vocabulary, std::nullopt);
    // Summed detections divided by the rounds give the "detections" counter as detections per
    // scan.
    found += result.detections.size();
    ours += seconds(Clock::now() - start);
    // The alignments alone, without the copy of the matrix the result returns.
    start = Clock::now();
    for (const auto& term : vocabulary.terms())
      benchmark::DoNotOptimize(
          CtcDPAlgorithm::ctcWordSpotMultiple(matrix, *term.ctcTokenIds(), -15.0f, true, blankId).size());
    alignments += seconds(Clock::now() - start);
    start = Clock::now();
    for (const auto& term : vocabulary.terms()) {
      // A term of 3 tokens gives 7 states, so the view reads the first frames × 7 floats of cells.
      const auto states = static_cast<Eigen::Index>(2 * term.ctcTokenIds()->size() + 1);
      benchmark::DoNotOptimize(Eigen::Map<const Eigen::MatrixXf>(cells.data(), frames, states).maxCoeff());
    }
    peer += seconds(Clock::now() - start);
  }
  // Every timing is a sum over rounds, so each counter is a mean per iteration; the two ratios
  // exceed 1 when our side is slower than maxCoeff.
  const double rounds = double(state.iterations());
  state.counters["scan_ms"] = ours / rounds * 1e3;
  state.counters["alignments_ms"] = alignments / rounds * 1e3;
  state.counters["maxcoeff_ms"] = peer / rounds * 1e3;
  state.counters["scan_per_maxcoeff"] = ours / peer;
  state.counters["alignments_per_maxcoeff"] = alignments / peer;
  state.counters["detections"] = double(found) / rounds;
}
BENCHMARK(VocabularyScanAgainstMaxCoeff)
    ->ArgsProduct({{10, 100, 1000}, {188, 1900}})
    ->ArgNames({"terms", "frames"})
    ->Unit(benchmark::kMillisecond);

// Ids 0…1023 map to one letter each, cycling a to z, and ids divisible by 5 get U+2581 before the
// letter; the blank, 1024, has no entry.
const CtcVocabulary& pieces() {
  static const CtcVocabulary vocabulary = [] {
    CtcVocabulary built;
    for (std::int64_t id = 0; id < 1024; ++id)
      built[id] = (id % 5 == 0 ? "\u2581" : "") + std::string(1, static_cast<char>('a' + id % 26));
    return built;
  }();
  return vocabulary;
}

void BeamSearchAgainstGreedy(benchmark::State& state) {
  // The shorter matrix of the scan benchmark, taken from the same cache.
  const CtcLogProbs& matrix = matrixOf(188);
  const int beamWidth = static_cast<int>(state.range(0));
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(ctcBeamSearch(matrix, pieces(), nullptr, beamWidth, 0.0f, 0.0f, blankId, 8));
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    benchmark::DoNotOptimize(ctcGreedyDecode(matrix, pieces(), blankId));
    peer += seconds(Clock::now() - start);
  }
  const double rounds = double(state.iterations());
  state.counters["beam_us"] = ours / rounds * 1e6;
  state.counters["greedy_us"] = peer / rounds * 1e6;
  state.counters["beam_per_greedy"] = ours / peer;
}
BENCHMARK(BeamSearchAgainstGreedy)->Arg(8)->Arg(32)->ArgName("beam")->Unit(benchmark::kMicrosecond);

// Removed when the program ends.
std::filesystem::path writtenArpaFile;

// 10⁵ unigrams and 10⁶ bigrams in the usual layout (bigrams grouped by
// their first word, ten each), written once.
const std::filesystem::path& arpaFile() {
  static const std::filesystem::path file = [] {
    // The process id in the name keeps two runs at once from writing the same file.
    const auto path = std::filesystem::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + ".arpa");
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(55);
    out << "\\data\\\nngram 1=100000\nngram 2=1000000\n\n\\1-grams:\n";
    for (int i = 0; i < 100000; ++i) out << "-" << (random() % 5000) / 1000.0 << "\tw" << i << "\t-0." << random() % 100 << "\n";
    out << "\n\\2-grams:\n";
    for (int i = 0; i < 1000000; ++i)
      out << "-" << (random() % 5000) / 1000.0 << "\tw" << i / 10 << " w" << random() % 100000 << "\n";
    out << "\n\\end\\\n";
    writtenArpaFile = path;
    return path;
  }();
  return file;
}

void ArpaLoadingAgainstLineSplitting(benchmark::State& state) {
  const auto& file = arpaFile();
  double ours = 0, peer = 0;
  std::size_t bigrams = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const auto model = ARPALanguageModel::load(file);
    ours += seconds(Clock::now() - start);
    // Counting bigrams happens between the two timed regions, so it adds to neither side.
    for (const auto& [first, seconds] : model.bigrams) bigrams += seconds.size();
    start = Clock::now();
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
    peer += seconds(Clock::now() - start);
  }
  const double rounds = double(state.iterations());
  state.counters["load_ms"] = ours / rounds * 1e3;
  state.counters["split_ms"] = peer / rounds * 1e3;
  // Unlike the other ratios this one is peer over ours: splitting in 50 ms and loading in 500 ms
  // gives 0.1.
  state.counters["speed_ratio"] = peer / ours;
  state.counters["bigrams"] = double(bigrams) / rounds;
}
// Three rounds only: each load parses about 1.1 million lines.
BENCHMARK(ArpaLoadingAgainstLineSplitting)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code overload reports failure in ignored instead of throwing, so a file already gone
  // does not stop the program.
  if (!writtenArpaFile.empty()) std::filesystem::remove(writtenArpaFile, ignored);
  return 0;
}
