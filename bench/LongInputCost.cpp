// The cost of long inputs through every C entry that accepts them, per KB,
// at 64 KB, 256 KB and 1 MiB, on one core.
//
// Kinds of text:
// - digits: one run of ASCII digits without white space;
// - English: everyday sentences with numbers, amounts and times;
// - Chinese: clauses with numbers joined by "，" alone, without a sentence
//   mark or white space anywhere, so no sentence end cuts the text.
//
// Entries: the grammar route (dive_tn_fst), the written-to-spoken code route
// (dive_tn_normalize and the sentence drivers, with and without a language
// and a span limit) and the spoken-to-written one (dive_normalize and its
// sentence driver, with and without options). An entry that takes a
// language gets "zh" for Chinese and "en" otherwise; the English-only
// entries read every kind as English. The single-expression entries read the
// whole text as one expression.
//
// LongInput/<entry>/<kind>/<KB>: counter "us_per_KB". Goal: for every entry
// and kind the 1 MiB figure stays within 1.5 times the 64 KB figure, so a
// text costs time in proportion to its length whatever its shape. Run with
// --benchmark_repetitions to see the mean, the best ("min") and the slowest
// ("max") of the repetitions.

#include "textnorm/dive.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

enum class Kind { digits, english, chinese };

// One C entry called on a text in a language.
using Entry = char* (*)(const char* text, const char* language);

struct NamedEntry {
  const char* name;
  Entry call;
};

// A span limit other than the default, so that the entries taking one
// measure a window of their own; the entries with options read number words
// as digit groups and keep the word "second".
constexpr unsigned kShortSpan = 4;

const std::array<NamedEntry, 11> kEntries{{
    {"dive_tn_fst", [](const char* t, const char* l) { return dive_tn_fst(t, l); }},
    {"dive_tn_normalize", [](const char* t, const char*) { return dive_tn_normalize(t); }},
    {"dive_tn_normalize_lang", [](const char* t, const char* l) { return dive_tn_normalize_lang(t, l); }},
    {"dive_tn_normalize_sentence", [](const char* t, const char*) { return dive_tn_normalize_sentence(t); }},
    {"dive_tn_normalize_sentence_lang",
     [](const char* t, const char* l) { return dive_tn_normalize_sentence_lang(t, l); }},
    {"dive_tn_normalize_sentence_with_max_span",
     [](const char* t, const char*) { return dive_tn_normalize_sentence_with_max_span(t, kShortSpan); }},
    {"dive_tn_normalize_sentence_with_max_span_lang",
     [](const char* t, const char* l) { return dive_tn_normalize_sentence_with_max_span_lang(t, l, kShortSpan); }},
    {"dive_normalize", [](const char* t, const char*) { return dive_normalize(t); }},
    {"dive_normalize_with_options", [](const char* t, const char*) { return dive_normalize_with_options(t, 1, 1); }},
    {"dive_normalize_sentence", [](const char* t, const char*) { return dive_normalize_sentence(t); }},
    {"dive_normalize_sentence_with_options",
     [](const char* t, const char*) { return dive_normalize_sentence_with_options(t, 1, kShortSpan, 1); }},
}};

const std::vector<std::string> kEnglish{
    "I paid $5 on Jan 3, 2020 and kept the receipt in a drawer at home. ",
    "Call me at 3:30 pm on May 21st, 2024 if the train is late again. ",
    "Add 0.5 cups of sugar and 1.25 cups of flour, then bake for 45 minutes. ",
    "The bill came to $1,234.56 including tax, which was more than we expected. ",
    "We planted 1000 trees in 2019 and another 2500 along the river in 2021. ",
    "He ran 26 miles in 3 hours and finished 42nd out of 300 runners. ",
};

const std::vector<std::string> kChinese{
    "我在2024年3月15日花了128元买了3本书，",
    "会议在14:30开始，大约有1250人参加，",
    "他跑了12.5公里用了1小时5分钟，",
    "这座城市有896万人口面积约为1520平方公里，",
    "今天的气温是25度比昨天高了3度，",
    "第2本书比第1本书贵了15元，",
};

// Whole pieces of `pieces` repeated until the text holds `bytes`, the last
// piece cut at a character boundary.
std::string repeated(const std::vector<std::string>& pieces, std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += pieces[i % pieces.size()];
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

std::string textOf(Kind kind, std::size_t bytes) {
  switch (kind) {
    case Kind::digits: {
      std::string text(bytes, '0');
      for (std::size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>('0' + (i * 7 + i / 10) % 10);
      return text;
    }
    case Kind::english:
      return repeated(kEnglish, bytes);
    case Kind::chinese:
      return repeated(kChinese, bytes);
  }
  return {};
}

const char* languageOf(Kind kind) { return kind == Kind::chinese ? "zh" : "en"; }

void LongInput(benchmark::State& state, Entry entry, Kind kind) {
  const std::string text = textOf(kind, static_cast<std::size_t>(state.range(0)) * 1024);
  const char* language = languageOf(kind);
  for (auto _ : state) {
    char* answer = entry(text.c_str(), language);
    if (answer == nullptr) state.SkipWithError("no answer for the text");
    benchmark::DoNotOptimize(answer);
    dive_free_string(answer);
  }
  // An inverted rate is seconds per count; counting millionths of a KB turns
  // it into microseconds per KB.
  state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(text.size()) / 1024 / 1e6,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void registerAll() {
  constexpr std::array<std::pair<Kind, const char*>, 3> kKinds{{
      {Kind::digits, "digits"},
      {Kind::english, "english"},
      {Kind::chinese, "chinese"},
  }};
  for (const auto& [entryName, entry] : kEntries) {
    for (const auto& [kind, kindName] : kKinds) {
      const std::string name = std::string("LongInput/") + entryName + "/" + kindName;
      benchmark::RegisterBenchmark(name.c_str(), LongInput, entry, kind)
          ->Arg(64)
          ->Arg(256)
          ->Arg(1024)
          ->Unit(benchmark::kMillisecond)
          ->ComputeStatistics("min", best)
          ->ComputeStatistics("max", slowest);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
