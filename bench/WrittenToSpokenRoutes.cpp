// Written to spoken in German, Spanish, French, Hindi, Japanese and Chinese:
// the cost per sentence of each route, with its read-back of the numbers.
//
// CodeRoute/<code>: dive_tn_normalize_sentence_lang; GrammarRoute/<code>:
// dive_tn_fst; both over the same everyday sentences that hold numbers of
// every class, on one core (run under `taskset -c N`). German and Spanish
// add the sentences with a digit of the quotation collections installed in
// /usr/share/games/fortunes/{de,es} (their UTF-8 files, in name order, at
// most kQuotations each), where present.
// Counter "us_per_sentence" (printed with the library's "s" suffix for
// inverted rates; the figure is microseconds). Goal: the read-back makes no
// route more than a quarter slower than the same route without it, which is
// measured by building this program from a tree without the read-back and
// running both on the same core, side by side.

#include "textnorm/dive.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kQuotations = 300;
constexpr std::size_t kLongestQuotation = 400;

struct Corpus {
  const char* code;
  const char* fortunes;  // the quotation folder's name, or nullptr
  std::vector<std::string> sentences;
};

std::vector<Corpus> corpora() {
  return {
      {"de",
       "de",
       {"Es gibt 1.5 Millionen Einwohner.", "Die Inflation liegt bei 2,5 Prozent.", "Wir treffen uns um 8.30 Uhr.",
        "Am 24.12. ist Heiligabend.", "Das Spiel endete 3:2.", "Ich bin 30.", "Er wurde am 12.05.1990 geboren.",
        "Glibc 2.19 ist alt.", "Es kostet 12.500 Euro.", "Er wiegt 2,05 kg.", "Der 3. Platz ging an uns."}},
      {"es",
       "es",
       {"Son 12.500 personas.", "La versión 2.0 ya salió.", "Ganaron 3:2 anoche.", "Nací el 12/05/1990.",
        "Subió un 2,5 % este año.", "Cuesta 5,50 € hoy.", "Llego a las 14:30 con 2 h de retraso.",
        "Quedó en el 3.º lugar."}},
      {"fr",
       nullptr,
       {"Ils ont gagné 2:1.", "Rendez-vous à 8:15.", "Il coûte 5 €.", "La version 2.35 est sortie.",
        "Le 1er mai est férié.", "Il pèse 2,5 kg.", "Il y a 12 500 habitants.", "Le score était de 16:9."}},
      {"hi",
       nullptr,
       {"स्कोर 2:1 था।", "कीमत 1,500 रुपये है।", "यह 2.5 किलो है।", "मेरे पास 3 सेब हैं।", "बैठक 10:30 बजे है।",
        "उसका जन्म 12/05/1990 को हुआ।"}},
      {"ja",
       nullptr,
       {"3:2で勝った。", "16:9の画面です。", "価格は1,500円です。", "2.5キロです。", "バージョン3.2.1です。",
        "午後3時に会いましょう。", "1985/3/10に生まれた。"}},
      {"zh",
       nullptr,
       {"比分是2:1。", "价格是1,500元。", "增长了2.5%。", "版本3.2.1发布了。", "我有3个苹果。", "会议在14:30开始。",
        "他生于1989/9/15。"}},
  };
}

// The entries of a quotation folder's UTF-8 files that hold a digit, each
// on one line.
std::vector<std::string> quotationsWithDigits(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".u8") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    std::string entry;
    const auto flush = [&] {
      if (entry.size() <= kLongestQuotation && entry.find_first_of("0123456789") != std::string::npos &&
          out.size() < kQuotations) {
        out.push_back(entry);
      }
      entry.clear();
    };
    while (std::getline(in, line)) {
      if (line == "%") {
        flush();
        continue;
      }
      entry += (entry.empty() ? "" : " ") + line;
    }
    flush();
  }
  return out;
}

const std::vector<Corpus>& everyCorpus() {
  static const std::vector<Corpus> kCorpora = [] {
    std::vector<Corpus> all = corpora();
    for (Corpus& corpus : all) {
      if (corpus.fortunes == nullptr) continue;
      for (std::string& quotation : quotationsWithDigits(std::string("/usr/share/games/fortunes/") + corpus.fortunes)) {
        corpus.sentences.push_back(std::move(quotation));
      }
    }
    return all;
  }();
  return kCorpora;
}

template <char* (*route)(const char*, const char*)>
void Route(benchmark::State& state) {
  const Corpus& corpus = everyCorpus()[static_cast<std::size_t>(state.range(0))];
  // The first call of a grammar route loads its grammars: not per sentence.
  dive_free_string(route(corpus.sentences.front().c_str(), corpus.code));
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : corpus.sentences) {
      char* spoken = route(sentence.c_str(), corpus.code);
      benchmark::DoNotOptimize(spoken);
      dive_free_string(spoken);
    }
    sentences += corpus.sentences.size();
  }
  state.SetLabel(std::string(corpus.code) + ", " + std::to_string(corpus.sentences.size()) + " sentences");
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CodeRoute(benchmark::State& state) { Route<dive_tn_normalize_sentence_lang>(state); }
void GrammarRoute(benchmark::State& state) { Route<dive_tn_fst>(state); }

BENCHMARK(CodeRoute)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(GrammarRoute)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
