// English normalization by taggers on typical sentences.
//
// Sentences: tn_normalize_sentence over a fixed corpus of English sentences
// of 10 to 30 words with one to three expressions each, on one core.
// Counters "sentences_per_second" and "us_per_sentence" (printed with the
// library's "s" suffix for inverted rates; the figure is microseconds);
// goal: at most 350 us per sentence.
//
// Expression/<class>: tn_normalize of one expression of each class.

#include "textnorm/src/lib/EnglishTn.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const std::vector<std::string> kSentences{
    "Dr. Smith paid $5.50 for 3 kg of apples at the market on January 5, 2020 before going home.",
    "The meeting starts at 3:30 pm EST and usually ends at 5 pm unless somebody has more questions.",
    "Please call (555) 123-4567 or write to jane.doe@example.com if you need help with your order today.",
    "It rained 2.5 mm in one hour, which is about 15% more than the usual amount for this week.",
    "Chapter IV describes how Louis XIV shaped the 17th century and what came after his long reign.",
    "Visit https://www.example.com/index.html to buy tickets at 1/2 price until the end of the month.",
    "We drove at 60 km/h for 10 minutes and then stopped for coffee near the old bridge.",
    "Temperatures reached 20°C in the afternoon, so we walked to 123 Main St, Springfield, IL 62704 together.",
    "Revenue grew to $1.5 billion in 1Q2020, up from $900 million a year earlier, the report said.",
    "My flight B747 leaves at 10:30 a.m. from gate 12, so I should be at the airport early.",
    "The archive holds 1,234 files and 12345 backups that nobody has opened for a very long time.",
    "She was born in 1984, grew up in the 1990s and moved to the city with her family in 2005.",
    "The recipe needs 3/4 cup of sugar, 2 eggs and 250 g of flour, mixed well for 5 minutes.",
    "Our office moved from the 3rd floor to the 21st floor of the tower last Monday morning.",
    "He ran the 100 m race in 9.58 seconds, a record that still stands after all these years.",
    "The package weighs 12.5 lbs and costs $45.99 to ship across the country by next Friday.",
};

void Sentences(benchmark::State& state) {
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : kSentences) {
      benchmark::DoNotOptimize(textnorm::lib::tn_normalize_sentence(sentence));
    }
    sentences += kSentences.size();
  }
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  // An inverted rate is seconds per count; counting millionths of a
  // sentence turns it into microseconds per sentence.
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sentences)->Unit(benchmark::kMicrosecond);

const std::vector<std::pair<std::string, std::string>> kExpressions{
    {"whitelist", "Dr."},
    {"math", "2+2=4"},
    {"roman", "Chapter IV"},
    {"money", "$1,234.56"},
    {"measure", "60 km/h"},
    {"date", "January 5, 2020"},
    {"time", "10:30 a.m. EST"},
    {"fraction", "3/4"},
    {"electronic", "jane.doe@example.com"},
    {"range", "1990-2000"},
    {"telephone", "(555) 123-4567"},
    {"ordinal", "21st"},
    {"decimal", "3.14"},
    {"cardinal", "1,234"},
    {"none", "hello"},
};

void Expression(benchmark::State& state) {
  const std::string& text = kExpressions[static_cast<std::size_t>(state.range(0))].second;
  for (auto _ : state) benchmark::DoNotOptimize(textnorm::lib::tn_normalize(text));
  state.SetLabel(kExpressions[static_cast<std::size_t>(state.range(0))].first);
}
BENCHMARK(Expression)->DenseRange(0, static_cast<int>(kExpressions.size()) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
