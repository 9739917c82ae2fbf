// English inverse normalization of dictated sentences.
//
// Sentences/<rules>: normalize_sentence over a fixed corpus of spoken English
// sentences of 11 to 16 words with one to three expressions each, on one core,
// with no custom rule and with 1,000 rules (none of which matches). Counters
// "sentences_per_second" and "us_per_sentence" (printed with the library's
// "s" suffix for inverted rates; the figure is microseconds); goal: at most
// 350 us per sentence.
//
// RuleCost: both cases timed alternately in one run; the counter
// "rules_over_none" is the time with 1,000 rules over the time with none
// (best of the rounds each); goal: at most 1.1.
//
// Expression/<class>: normalize of one spoken expression of each class.

#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/lib/EnglishItn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::vector<std::string> kSentences{
    "i paid twenty dollars and fifty cents for lunch at the corner cafe yesterday",
    "the meeting starts at five thirty pm and should end before seven in the evening",
    "she was born on january fifth nineteen ninety in a small town near the coast",
    "we drove sixty miles per hour for two hours before we stopped for coffee",
    "john dot smith at example dot com is the address to write to about the order",
    "the temperature dropped to minus five degrees celsius during the night",
    "he finished in twenty first place out of one hundred runners in the race",
    "pi is roughly three point one four and e is about two point seven one",
    "Doctor Smith will see you at quarter past ten on the third floor",
    "the package weighs two point five kilograms and costs fifteen dollars to ship",
    "sales grew in the first quarter of twenty twenty after a slow year",
    "that song was popular in the nineteen nineties and again in twenty ten",
    "the population of the city was five million in the last count",
    "open the file and type the word hello then press enter twice",
    "the recipe needs three eggs two hundred grams of flour and fifty percent more sugar",
    "please reserve a table for six people on the fifth of march at eight pm",
};

void addRules(int count) {
  textnorm::custom_rules::clear_rules();
  for (int i = 0; i < count; ++i) {
    textnorm::custom_rules::add_rule("custom phrase number " + std::to_string(i), "Phrase" + std::to_string(i));
  }
}

void Sentences(benchmark::State& state) {
  addRules(static_cast<int>(state.range(0)));
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : kSentences) {
      benchmark::DoNotOptimize(textnorm::lib::normalize_sentence(sentence));
    }
    sentences += kSentences.size();
  }
  textnorm::custom_rules::clear_rules();
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  // An inverted rate is seconds per count; counting millionths of a
  // sentence turns it into microseconds per sentence.
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sentences)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

double corpusSeconds() {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& sentence : kSentences) {
    benchmark::DoNotOptimize(textnorm::lib::normalize_sentence(sentence));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RuleCost(benchmark::State& state) {
  double none = std::numeric_limits<double>::infinity();
  double rules = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    // Alternating sides spreads the machine's other load over both.
    addRules(0);
    none = std::min(none, corpusSeconds());
    addRules(1000);
    rules = std::min(rules, corpusSeconds());
  }
  textnorm::custom_rules::clear_rules();
  state.counters["rules_over_none"] = rules / none;
}
BENCHMARK(RuleCost)->Iterations(200)->Unit(benchmark::kMillisecond);

const std::vector<std::pair<std::string, std::string>> kExpressions{
    {"whitelist", "Doctor Smith"},
    {"punctuation", "question mark"},
    {"word", "b two"},
    {"time", "five thirty pm"},
    {"date", "january fifth twenty twenty"},
    {"money", "five dollars and fifty cents"},
    {"measure", "sixty kilometers per hour"},
    {"decimal", "three point one four"},
    {"telephone", "five five five one two three four"},
    {"electronic", "john dot smith at example dot com"},
    {"ordinal", "twenty first"},
    {"cardinal", "one thousand two hundred thirty four"},
    {"none", "hello there"},
};

void Expression(benchmark::State& state) {
  const std::string& text = kExpressions[static_cast<std::size_t>(state.range(0))].second;
  for (auto _ : state) benchmark::DoNotOptimize(textnorm::lib::normalize(text));
  state.SetLabel(kExpressions[static_cast<std::size_t>(state.range(0))].first);
}
BENCHMARK(Expression)->DenseRange(0, static_cast<int>(kExpressions.size()) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
