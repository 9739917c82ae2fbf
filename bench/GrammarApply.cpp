// Grammar application on a generated grammar of about twenty thousand states
// (a dictionary of 2000 words rewritten to upper case at a small cost, every
// other byte passed through at cost 1; the word part shares prefixes as a
// compiled grammar does).
//
// BestPathAgainstShortestPath/<bytes>: on the same composed machine (the text
// composed with the grammar, trimmed, epsilons removed), the engine's own
// order, relaxation and backtrack against OpenFst's ShortestPath followed by
// reading its one path. Counter "speed_ratio" = OpenFst time / our time.
// Goal: >= 1.0.
//
// Apply/<bytes>: engine::apply from text to answer, 64 B to 64 KB. Counters
// "expanded_states" (what the state budget counts) and "states_per_byte"
// show how far a text of each size stays below the budget; the fitted
// complexity shows the growth (goal: near linear).

#include "textnorm/src/fst/LoadGz.h"
#include "textnorm/src/fst/engine/Apply.h"
#include "textnorm/src/fst/engine/BestPath.h"
#include "textnorm/src/fst/openfst/Composition.h"
#include "tools/tn_grammars/GrammarMember.h"

#include <benchmark/benchmark.h>
#include <fst/arcsort.h>
#include <fst/shortest-path.h>
#include <fst/vector-fst.h>

#include <chrono>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using ::fst::StdArc;
using ::fst::StdVectorFst;
using textnorm::fst::Grammar;
using textnorm::fst::engine::ComposedMachine;

constexpr int kWords = 2000;
constexpr std::uint32_t kSeed = 7;

std::vector<std::string> dictionary() {
  std::mt19937 random(kSeed);
  std::vector<std::string> words;
  for (int i = 0; i < kWords; ++i) {
    std::string word;
    const int length = 3 + static_cast<int>(random() % 7);
    for (int c = 0; c < length; ++c) word.push_back(static_cast<char>('a' + random() % 26));
    words.push_back(word);
  }
  return words;
}

StdVectorFst dictionaryGrammar(const std::vector<std::string>& words) {
  std::mt19937 random(kSeed + 1);
  std::uniform_real_distribution<float> wordCost(0.3f, 0.5f);
  StdVectorFst grammar;
  const auto start = grammar.AddState();
  grammar.SetStart(start);
  grammar.SetFinal(start, StdArc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) grammar.AddArc(start, StdArc(byte, byte, 1.0f, start));
  // The words' input side as a trie whose nodes read nothing more than the
  // next byte; at a word's end, its upper-cased form is written while
  // reading nothing, and the path returns to the start.
  std::map<std::pair<StdArc::StateId, char>, StdArc::StateId> trie;
  for (const std::string& word : words) {
    auto node = start;
    for (char c : word) {
      auto [at, added] = trie.try_emplace({node, c}, 0);
      if (added) {
        at->second = grammar.AddState();
        grammar.AddArc(node, StdArc(static_cast<unsigned char>(c), 0, 0.0f, at->second));
      }
      node = at->second;
    }
    auto state = node;
    for (size_t i = 0; i < word.size(); ++i) {
      const auto next = i + 1 == word.size() ? start : grammar.AddState();
      const float cost = i == 0 ? wordCost(random) : 0.0f;
      grammar.AddArc(state, StdArc(0, word[i] - 'a' + 'A', cost, next));
      state = next;
    }
  }
  ::fst::ArcSort(&grammar, ::fst::ILabelCompare<StdArc>());
  return grammar;
}

const Grammar& benchGrammar() {
  static const Grammar grammar = [] {
    textnorm::fst::GrammarLoad load = textnorm::fst::load_gz(
        textnorm::tools::gzipMember(textnorm::tools::fstBinary(dictionaryGrammar(dictionary())), "bench.fst"));
    if (!load.grammar) throw std::runtime_error(load.error);
    return std::move(*load.grammar);
  }();
  return grammar;
}

// Dictionary words and random letters, separated by spaces, about `bytes` long.
std::string benchText(size_t bytes) {
  static const std::vector<std::string> words = dictionary();
  std::mt19937 random(kSeed + 2);
  std::string text;
  while (text.size() < bytes) {
    if (random() % 10 < 7) {
      text += words[random() % words.size()];
    } else {
      for (int c = 2 + static_cast<int>(random() % 5); c > 0; --c) text.push_back(static_cast<char>('a' + random() % 26));
    }
    text.push_back(' ');
  }
  text.resize(bytes);
  return text;
}

StdVectorFst toVectorFst(const ComposedMachine& machine) {
  StdVectorFst fst;
  for (int32_t s = 0; s < machine.stateCount(); ++s) {
    fst.AddState();
    fst.SetFinal(s, machine.finalWeights[static_cast<size_t>(s)]);
  }
  for (int32_t s = 0; s < machine.stateCount(); ++s) {
    for (uint64_t a = machine.arcStart[static_cast<size_t>(s)]; a < machine.arcStart[static_cast<size_t>(s) + 1]; ++a) {
      const auto& arc = machine.arcs[a];
      fst.AddArc(s, StdArc(arc.ilabel, arc.olabel, arc.weight, arc.nextstate));
    }
  }
  fst.SetStart(machine.start);
  return fst;
}

// OpenFst's best path and the bytes it writes, read from start to final.
std::string openFstBestOutput(const StdVectorFst& machine) {
  StdVectorFst path;
  ::fst::ShortestPath(machine, &path, 1);
  std::string bytes;
  auto state = path.Start();
  while (state != ::fst::kNoStateId && path.NumArcs(state) > 0) {
    ::fst::ArcIterator<StdVectorFst> arcs(path, state);
    if (arcs.Value().olabel != 0) bytes.push_back(static_cast<char>(arcs.Value().olabel & 0xFF));
    state = arcs.Value().nextstate;
  }
  return bytes;
}

void BestPathAgainstShortestPath(benchmark::State& state) {
  const std::string text = benchText(static_cast<size_t>(state.range(0)));
  textnorm::fst::facility::Composition composition =
      textnorm::fst::facility::composeTrimmed(benchGrammar(), text, textnorm::fst::engine::kComposedStateBudget);
  if (composition.status != textnorm::fst::facility::Composition::Status::composed) {
    state.SkipWithError("the bench text did not compose");
    return;
  }
  const ComposedMachine& machine = composition.machine;
  const StdVectorFst peerMachine = toVectorFst(machine);
  if (textnorm::fst::engine::bestPathOutput(machine) != openFstBestOutput(peerMachine)) {
    state.SkipWithError("the two best paths differ");
    return;
  }
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(textnorm::fst::engine::bestPathOutput(machine));
    auto middle = Clock::now();
    benchmark::DoNotOptimize(openFstBestOutput(peerMachine));
    auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["states"] = machine.stateCount();
  state.counters["arcs"] = static_cast<double>(machine.arcs.size());
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["openfst_us"] = peer / n * 1e6;
  state.counters["speed_ratio"] = peer / ours;
}

void Apply(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  const std::string text = benchText(bytes);
  const Grammar& grammar = benchGrammar();
  for (auto _ : state) benchmark::DoNotOptimize(textnorm::fst::engine::apply(grammar, text));
  const auto composition =
      textnorm::fst::facility::composeTrimmed(grammar, text, textnorm::fst::engine::kComposedStateBudget);
  state.counters["expanded_states"] = static_cast<double>(composition.expandedStates);
  state.counters["states_per_byte"] = static_cast<double>(composition.expandedStates) / static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.SetComplexityN(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(BestPathAgainstShortestPath)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(Apply)->RangeMultiplier(4)->Range(64, 64 << 10)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
