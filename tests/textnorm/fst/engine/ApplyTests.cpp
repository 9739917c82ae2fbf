/*
 * Tests for `engine::apply`, which runs a whole text through a grammar and returns the output of
 * its least-cost accepting path, or nothing. Grammars come from the fixture's rewrite rules or
 * from hand-built machines that set up ties, negative costs and loops that read nothing. Further
 * tests cover sharing one grammar across threads, arcs that are not sorted, the composed-state
 * budget, and agreement with a brute-force search over random acyclic grammars.
 */
#include "textnorm/src/fst/engine/Apply.h"

#include "tests/textnorm/support/FixtureFst.h"

#include <fst/arcsort.h>
#include <fst/util.h>
#include <fst/vector-fst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace textnorm::fst::engine {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using testing::loadedGrammar;
using testing::Rewrite;
using testing::rewriteGrammar;

// An empty optional, standing for "no answer".
const std::optional<std::string> kNothing;

// 0 -a:p-> 1 and 0 -a:q-> 2 in that stored order (or swapped), both final at
// the same cost: a tie decided by the composed machine's state numbers.
StdVectorFst tiedFinals(bool qFirst) {
  StdVectorFst grammar;
  for (int i = 0; i < 3; ++i) grammar.AddState();
  grammar.SetStart(0);
  // The arc stored first leads to the state that wins the tie, so swapping the stored order swaps
  // the answer.
  grammar.AddArc(0, StdArc('a', qFirst ? 'q' : 'p', 0, 1));
  grammar.AddArc(0, StdArc('a', qFirst ? 'p' : 'q', 0, 2));
  grammar.SetFinal(1, 1);
  grammar.SetFinal(2, 1);
  return grammar;
}

// Reads "a" twice over: through an expensive arc followed by a refund (total
// -1), or directly at cost 0.
StdVectorFst negativeDetour() {
  StdVectorFst grammar;
  for (int i = 0; i < 4; ++i) grammar.AddState();
  grammar.SetStart(0);
  grammar.AddArc(0, StdArc('a', 'd', 2, 1));
  grammar.AddArc(0, StdArc('a', 's', 0, 3));
  // The path through `d` costs 2 + (-3) = -1, which beats the direct path through `s` at 0, so the
  // answer is "d".
  grammar.AddArc(1, StdArc(0, 0, -3, 2));
  grammar.SetFinal(2, 0);
  grammar.SetFinal(3, 0);
  return grammar;
}

// Reads "a" writing "a", then may loop at no cost writing "z" (reading
// nothing), or loop on arcs that read and write nothing.
StdVectorFst loopsReadingNothing() {
  StdVectorFst grammar;
  grammar.AddState();
  grammar.AddState();
  grammar.SetStart(0);
  grammar.AddArc(0, StdArc('a', 'a', 0, 1));
  // Loops on state 1 writing "z" at no cost; the next arc loops reading and writing nothing.
  grammar.AddArc(1, StdArc(0, 'z', 0, 1));
  grammar.AddArc(1, StdArc(0, 0, 0, 1));
  grammar.SetFinal(1, 0);
  return grammar;
}

TEST(Apply, AnswersTheBestPathForTheWholeText) {
  const Grammar words = rewriteGrammar({{"abc", "x"}, {"ab", "\xE6\x97\xA5"}, {"", "empty"}});
  EXPECT_EQ(engine::apply(words, "abc"), "x");
  EXPECT_EQ(engine::apply(words, "ab"), "\xE6\x97\xA5");
  EXPECT_EQ(engine::apply(words, "a"), kNothing) << "a text read in part gives nothing";
  EXPECT_EQ(engine::apply(words, "abcd"), kNothing);
  EXPECT_EQ(engine::apply(words, ""), "empty") << "the empty text takes the best path that reads nothing";
  // Without a rule for the empty string, the empty text has no accepting path.
  EXPECT_EQ(engine::apply(rewriteGrammar({{"a", "x"}}), ""), kNothing);
  // A grammar with arcs that read and write nothing is composed by the
  // facility, whose errors must then come back as results.
  EXPECT_EQ(engine::apply(loadedGrammar(loopsReadingNothing()), "a"), "a");
  // apply must leave OpenFst's fatal-error flag unset, so that errors come back as results.
  EXPECT_FALSE(FLAGS_fst_error_fatal) << "facility errors must come back as results, not end the process";
}

TEST(Apply, PicksTheLeastCostPath) {
  struct Case {
    const char* label;
    Grammar grammar;
    std::string text;
    std::optional<std::string> answer;
  };
  // A best path that writes nothing gives no answer, even though a costlier path writes "x". Each
  // ill-formed byte sequence, the lone 0xFF and the cut-off 0xE6 0x97, becomes one U+FFFD (EF BF
  // BD).
  const Case cases[] = {
      {"cheaper wins", rewriteGrammar({{"a", "costly", 1.5f}, {"a", "cheap", 0.5f}}), "a", "cheap"},
      {"negative cost beats zero", rewriteGrammar({{"a", "zero", 0}, {"a", "minus", -0.0001f}}), "a", "minus"},
      {"negative arc after an expensive one", loadedGrammar(negativeDetour()), "a", "d"},
      {"tie: first created state", loadedGrammar(tiedFinals(false)), "a", "p"},
      {"tie: first created state, swapped", loadedGrammar(tiedFinals(true)), "a", "q"},
      {"best path writes nothing", rewriteGrammar({{"a", ""}, {"a", "x", 1}}), "a", kNothing},
      {"ill-formed output bytes", rewriteGrammar({{"a", "\xFFok\xE6\x97"}}), "a", "\xEF\xBF\xBDok\xEF\xBF\xBD"},
      {"loops reading nothing", loadedGrammar(loopsReadingNothing()), "a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(engine::apply(c.grammar, c.text), c.answer);
  }
}

TEST(Apply, ThreadsShareOneGrammar) {
  // "three" has two rules, and the 0.5-cost "3" beats the 1-cost "III".
  const Grammar grammar = rewriteGrammar({{"one", "1"}, {"two", "2"}, {"three", "3", 0.5f}, {"three", "III", 1}});
  const std::string texts[] = {"one", "two", "three", "four"};
  const std::optional<std::string> answers[] = {"1", "2", "3", kNothing};
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    // Eight threads each make 200 calls on one shared const grammar.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Cycles through the four texts, offset by thread index, so every thread asks for each
        // text.
        const int pick = (t + i) % 4;
        if (engine::apply(grammar, texts[pick]) != answers[pick]) wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Apply, ComposesGrammarsWhoseArcsAreNotSorted) {
  StdVectorFst grammar;
  grammar.AddState();
  grammar.AddState();
  grammar.SetStart(0);
  grammar.SetFinal(1, 0);
  grammar.AddArc(0, StdArc('z', 'Z', 0, 1));
  grammar.AddArc(0, StdArc('a', 'A', 0, 1));
  const Grammar loaded = loadedGrammar(grammar);
  // The loader records that `z` is stored before `a`, so apply cannot rely on arcs sorted by input
  // label.
  ASSERT_FALSE(loaded.inputLabelSorted);
  EXPECT_EQ(engine::apply(loaded, "a"), "A");
  EXPECT_EQ(engine::apply(loaded, "z"), "Z");
}

TEST(Apply, RefusesACompositionPastTheStateBudget) {
  const Grammar identity = testing::identityGrammar();
  const std::string text(200, 'a');
  // Composing 200 bytes of text fits in 1000 states but not in 100, and the smaller budget throws
  // rather than answering.
  EXPECT_EQ(engine::apply(identity, text, 1000), text);
  EXPECT_THROW(engine::apply(identity, text, 100), StateBudgetExceeded);
}

// A random acyclic grammar over inputs a, b and outputs x, y (0 being
// epsilon on either side), with costs that add up exactly in floats.
StdVectorFst randomAcyclicGrammar(std::mt19937& random) {
  // Label 0 is epsilon on both sides.
  const int labels[] = {0, 'a', 'b'};
  const int outputs[] = {0, 'x', 'y'};
  // Every cost is a multiple of 0.25, so path totals add up exactly and ties can be found by exact
  // key lookup.
  const float costs[] = {-1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  StdVectorFst grammar;
  // Builds 2 to 7 states.
  const int stateCount = 2 + pick(6);
  for (int s = 0; s < stateCount; ++s) grammar.AddState();
  grammar.SetStart(0);
  for (int s = 0; s < stateCount; ++s) {
    // A state is final with probability 2 in 5.
    if (pick(5) < 2) grammar.SetFinal(s, costs[pick(7)]);
    if (s + 1 == stateCount) continue;
    for (int a = pick(4); a > 0; --a) {
      // Each state gets 0 to 3 arcs, all leading to higher-numbered states, which keeps the
      // grammar acyclic.
      grammar.AddArc(s, StdArc(labels[pick(3)], outputs[pick(3)], costs[pick(7)], s + 1 + pick(stateCount - s - 1)));
    }
  }
  ::fst::ArcSort(&grammar, ::fst::ILabelCompare<StdArc>());
  return grammar;
}

// Every accepting path of `grammar` for `text`: its total cost and output.
void allPaths(const StdVectorFst& grammar, const std::string& text, int state, size_t position, float cost,
              const std::string& output, std::multimap<float, std::string>& paths) {
  // Records a path once the whole text is read in a final state; `Zero()` is the tropical weight
  // of a non-final state.
  if (position == text.size() && grammar.Final(state) != StdArc::Weight::Zero()) {
    paths.emplace(cost + grammar.Final(state).Value(), output);
  }
  for (::fst::ArcIterator<StdVectorFst> arcs(grammar, state); !arcs.Done(); arcs.Next()) {
    const StdArc& arc = arcs.Value();
    size_t next = position;
    if (arc.ilabel != 0) {
      // An arc reading a label must match the next text byte; epsilon input arcs do not advance
      // the position.
      if (position == text.size() || arc.ilabel != text[position]) continue;
      ++next;
    }
    std::string written = output;
    if (arc.olabel != 0) written.push_back(static_cast<char>(arc.olabel));
    allPaths(grammar, text, arc.nextstate, next, cost + arc.weight.Value(), written, paths);
  }
}

TEST(Apply, AgreesWithABruteForceOverAllPathsOfRandomAcyclicGrammars) {
  // A fixed seed makes the 300 rounds the same on every run.
  std::mt19937 random(20240611);
  const std::string texts[] = {"", "a", "b", "aa", "ab", "ba", "bb", "aab", "aba", "bab", "bbb"};
  for (int round = 0; round < 300; ++round) {
    const StdVectorFst grammar = randomAcyclicGrammar(random);
    const Grammar loaded = loadedGrammar(grammar);
    for (const std::string& text : texts) {
      SCOPED_TRACE("round " + std::to_string(round) + ", text \"" + text + "\"");
      std::multimap<float, std::string> paths;
      allPaths(grammar, text, 0, 0, 0, "", paths);
      const std::optional<std::string> answer = engine::apply(loaded, text);
      if (paths.empty()) {
        EXPECT_EQ(answer, kNothing);
        continue;
      }
      const float best = paths.begin()->first;
      std::set<std::string> bestOutputs;
      // Gathers every output at the least cost, since apply may break a tie either way.
      for (auto [at, end] = paths.equal_range(best); at != end; ++at) bestOutputs.insert(at->second);
      if (answer) {
        EXPECT_EQ(bestOutputs.count(*answer), 1u) << "answer \"" << *answer << "\" is not of least cost " << best;
      } else {
        // No answer is correct only if some least-cost path writes the empty string.
        EXPECT_EQ(bestOutputs.count(""), 1u) << "nothing answered, yet every path of least cost writes something";
      }
    }
  }
}

}  // namespace
}  // namespace textnorm::fst::engine
