// Custom-vocabulary matching. The similarity measure (lower-casing, user-
// perceived characters, canonical equivalence) against the floor without any
// of that: the byte-wise edit distance of the same bytes. The BK-tree search
// against a scan measuring the same distance to every term; the nodes the
// tree visits are reported beside the times.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/BKTree/BKTree.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/StringUtils.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <span>

namespace {

using namespace tessaro;
using Clock = std::chrono::steady_clock;

// Each iteration times two paths by hand, and this turns each measured duration into seconds for
// the per-call counters.
double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// ASCII syllables; the capital in "Mi" gives lower-casing something to do.
const std::vector<std::string> plainSyllables{"ka", "ro", "tes", "sa", "min", "dor", "lu", "vi", "nex", "pra",
                                              "qu", "ent", "ol", "bri", "gan", "ze", "u", "tor", "ap", "Mi"};
// The same syllables with diacritics, many of them two UTF-8 bytes, so byte and character
// distances differ.
const std::vector<std::string> accentedSyllables{"ké", "rö", "tès", "ša", "mïn", "dor", "lü", "vi", "ñex", "prå",
                                                 "qu", "ênt", "øl", "bri", "gàn", "ze", "ú", "tor", "ap", "Mí"};

// A word of `minimum`…`maximum` user-perceived characters from the syllables.
std::string makeWord(std::mt19937& random, const std::vector<std::string>& syllables, std::size_t minimum,
                     std::size_t maximum) {
  // Target length drawn from minimum to maximum inclusive: for 5…30 it is 5 + random() % 26.
  const std::size_t target = minimum + random() % (maximum - minimum + 1);
  std::string word;
  std::size_t length = 0;
  while (length < target) {
    const std::string& syllable = syllables[random() % syllables.size()];
    // Counts user-perceived characters, not bytes, and may stop partway through a syllable once
    // the target is reached.
    for (auto character : UnicodeText::characters(syllable)) {
      if (length == target) break;
      word += character;
      ++length;
    }
  }
  return word;
}

// Pairs of 5–30-character words, the second a few edits away from the first.
std::vector<std::pair<std::string, std::string>> wordPairs(const std::vector<std::string>& syllables) {
  // A fixed seed, so every run measures the same 256 pairs.
  std::mt19937 random(4028);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 256; ++i) {
    const std::string word = makeWord(random, syllables, 5, 30);
    auto characters = UnicodeText::characters(word);
    std::string edited;
    for (std::size_t c = 0; c < characters.size(); ++c) {
      // Each character is dropped with chance 1/6; a kept one is replaced by a whole random
      // syllable with chance 1/7, which can add more than one character.
      if (random() % 6 == 0) continue;
      edited += random() % 7 == 0 ? syllables[random() % syllables.size()] : std::string(characters[c]);
    }
    pairs.emplace_back(word, edited);
  }
  return pairs;
}

void SimilarityAgainstByteDistance(benchmark::State& state) {
  // Argument 0 takes the plain syllables and 1 the accented ones.
  const auto pairs = wordPairs(state.range(0) == 0 ? plainSyllables : accentedSyllables);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    // Both loops run over the same pairs in the same iteration, one after the other.
    auto start = Clock::now();
    for (const auto& [a, b] : pairs) benchmark::DoNotOptimize(VocabularyRescorer::stringSimilarity(a, b));
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    for (const auto& [a, b] : pairs)
      benchmark::DoNotOptimize(StringUtils::levenshteinDistance(std::span<const char>(a), std::span<const char>(b)));
    peer += seconds(Clock::now() - start);
  }
  // Iterations times 256 pairs; both per-call figures divide by this.
  const double calls = double(state.iterations()) * double(pairs.size());
  state.SetLabel(state.range(0) == 0 ? "plain" : "accented");
  state.counters["similarity_us"] = ours / calls * 1e6;
  state.counters["byte_distance_us"] = peer / calls * 1e6;
  // Byte time over similarity time, so a value below 1 means the similarity is slower, e.g. 0.2 µs
  // against 1 µs gives 0.2.
  state.counters["speed_ratio"] = peer / ours;
}
BENCHMARK(SimilarityAgainstByteDistance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Vocabulary {
  std::vector<CustomVocabularyTerm> terms;
  // The scan's own copy: each term's characters, split and composed once.
  std::vector<std::vector<std::string>> characters;
  std::unique_ptr<BKTree> tree;
  std::vector<std::string> queries;
};

const Vocabulary& vocabularyOf(std::size_t size) {
  // Built once per size and kept for the whole process, since each size is run with three radii.
  static std::map<std::size_t, std::unique_ptr<Vocabulary>> built;
  auto& slot = built[size];
  if (slot) return *slot;
  slot = std::make_unique<Vocabulary>();
  // Seeded with the size, so each size always yields the same terms and queries.
  std::mt19937 random(static_cast<unsigned>(size));
  for (std::size_t i = 0; i < size; ++i) {
    // Every fourth term is accented, each 4 to 12 characters long.
    slot->terms.emplace_back(makeWord(random, i % 4 == 0 ? accentedSyllables : plainSyllables, 4, 12));
    std::vector<std::string> characters;
    // Lower-cased, split into characters, each composed, the same steps the scan applies to each
    // query.
    for (auto character : UnicodeText::characters(slot->terms.back().textLowercased()))
      characters.push_back(UnicodeText::nfc(character));
    slot->characters.push_back(std::move(characters));
  }
  // Built once from all terms.
  slot->tree = std::make_unique<BKTree>(slot->terms);
  // Half near-misses of real terms, half unrelated words.
  for (int i = 0; i < 64; ++i) {
    // Even queries are near-misses and odd ones are new plain words.
    if (i % 2 == 0) {
      const std::string& term = slot->terms[random() % size].text();
      const auto characters = UnicodeText::characters(term);
      // Drops the last character's bytes and appends "x", one edit from the term unless that
      // character was already "x".
      slot->queries.push_back(term.substr(0, term.size() - characters.back().size()) + "x");
    } else {
      slot->queries.push_back(makeWord(random, plainSyllables, 4, 12));
    }
  }
  return *slot;
}

void TreeSearchAgainstScan(benchmark::State& state) {
  const Vocabulary& vocabulary = vocabularyOf(static_cast<std::size_t>(state.range(0)));
  const std::int64_t radius = state.range(1);
  double ours = 0, peer = 0;
  std::size_t visited = 0, found = 0, scanned = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const auto& query : vocabulary.queries) {
      std::size_t nodes = 0;
      // search reports the nodes it visited through the third argument; both the visits and the
      // matches are summed.
      found += vocabulary.tree->search(query, radius, nodes).size();
      visited += nodes;
    }
    ours += seconds(Clock::now() - start);
    start = Clock::now();
    for (const auto& query : vocabulary.queries) {
      // The query gets the same lower-casing, splitting and composition as the terms.
      const std::string lower = UnicodeText::lowercased(query);
      std::vector<std::string> characters;
      for (auto character : UnicodeText::characters(lower)) characters.push_back(UnicodeText::nfc(character));
      // Counts each term within the radius, so it totals the same matches as the tree should.
      for (const auto& term : vocabulary.characters)
        if (static_cast<std::int64_t>(StringUtils::levenshteinDistance(characters, term)) <= radius) ++scanned;
    }
    peer += seconds(Clock::now() - start);
  }
  const double searches = double(state.iterations()) * double(vocabulary.queries.size());
  // A differing count stops the benchmark with an error instead of reporting times.
  if (found != scanned) state.SkipWithError("the tree and the scan disagree");
  state.counters["tree_us"] = ours / searches * 1e6;
  state.counters["scan_us"] = peer / searches * 1e6;
  state.counters["speed_ratio"] = peer / ours;
  // Visits per search, and below that as a share of the terms: 2500 visits among 10,000 terms
  // gives 0.25.
  state.counters["nodes_visited"] = double(visited) / searches;
  state.counters["visited_fraction"] = double(visited) / searches / double(vocabulary.terms.size());
}
// Nine runs: 1,000, 10,000 and 100,000 terms, each with radius 1, 2 and 3.
BENCHMARK(TreeSearchAgainstScan)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 2, 3}})
    ->ArgNames({"terms", "radius"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
