// English normalization by taggers on typical sentences.
//
// Sentences: tn_normalize_sentence over a fixed corpus of English sentences
// of 10 to 30 words with one to three expressions each, on one core.
// Counters "sentences_per_second" and "us_per_sentence" (printed with the
// library's "s" suffix for inverted rates; the figure is microseconds);
// goal: at most 350 us per sentence.
//
// LongText/<KB>: tn_normalize_sentence over one text of 1, 64 and 1024 KB
// made of the Sentences corpus. Counter "us_per_KB"; goal: the 64 KB and
// 1024 KB figures stay within 1.5 times the 1 KB figure.
//
// Expression/<class>: tn_normalize of one expression of each class.
//
// LanguageSentences/<code>: tn_normalize_sentence_lang over a corpus of
// sentences in German, Spanish, French, Hindi, Japanese or Chinese, same
// counters and goal.

#include "textnorm/src/lib/EnglishTn.h"
#include "textnorm/src/lib/LanguageTn.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Sixteen sentences that each mix ordinary words with expressions of several classes, such as
// money, dates, times, phone numbers, addresses, roman numerals, measures and fractions, so one
// pass exercises many taggers. LongText repeats them to build its inputs.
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

// Each iteration normalizes the whole corpus, so one iteration is 16 sentences, and the
// per-sentence figures come from the counters rather than from the iteration time.
void Sentences(benchmark::State& state) {
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : kSentences) {
      benchmark::DoNotOptimize(textnorm::lib::tn_normalize_sentence(sentence));
    }
    // Added once per pass, after the inner loop, so the count always matches the sentences
    // actually normalized.
    sentences += kSentences.size();
  }
  // kIsRate divides by the elapsed seconds. For example, 1000 iterations make 16000 sentences,
  // which over 4 s reads 4000 per second. The same run counts 0.016 millionths of a sentence in 4
  // s, a rate of 0.004 that inverts to 250, that is 250 us per sentence, inside the 350 us goal.
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  // An inverted rate is seconds per count; counting millionths of a
  // sentence turns it into microseconds per sentence.
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sentences)->Unit(benchmark::kMicrosecond);

// state.range(0) is the size in KB. The text is built outside the timed loop for each argument.
void LongText(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024;
  std::string text;
  // Sentences are taken in turn, wrapping around the corpus. One is appended only while the
  // current text plus that sentence stays below the target, so the sentence and its trailing space
  // still fit. The text therefore never exceeds the target and ends with a space. For 1 KB,
  // building stops at the first sentence that would reach 1024 bytes.
  for (std::size_t i = 0; text.size() + kSentences[i % kSentences.size()].size() < bytes; ++i) {
    text += kSentences[i % kSentences.size()] + " ";
  }
  // The whole text goes through a single call, so this measures the cost of one long input rather
  // than many short ones.
  for (auto _ : state) benchmark::DoNotOptimize(textnorm::lib::tn_normalize_sentence(text));
  // Uses the built text's real size rather than the nominal KB. kIsIterationInvariantRate
  // multiplies by the iterations and divides by the time, and kInvert flips the result. A
  // 1000-byte text normalized in 0.5 ms is 0.977 KB per call and reads 512 us per KB.
  state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(text.size()) / 1024 / 1e6,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(LongText)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

// One input per class, each paired with the label shown in the output. The none entry is plain
// text and serves as a point of comparison for the others.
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
  // The label names the class, because the argument by itself is only an index.
  state.SetLabel(kExpressions[static_cast<std::size_t>(state.range(0))].first);
}
// DenseRange includes both ends, so the 15 entries give arguments 0 to 14. kExpressions is defined
// earlier in this file and is initialized first, so its size is known when this registration runs.
BENCHMARK(Expression)->DenseRange(0, static_cast<int>(kExpressions.size()) - 1)->Unit(benchmark::kMicrosecond);

// code is passed to tn_normalize_sentence_lang as the language and is also used as the output
// label.
struct LanguageCorpus {
  const char* code;
  std::vector<std::string> sentences;
};

// Six corpora of six sentences each, with non-ASCII characters written as universal character
// names. The order here fixes each language's argument index.
const std::vector<LanguageCorpus> kLanguageCorpora{
    {"de",
     {"Am 3. maerz 2024 um 14:30 zahlte ich 5,50 \u20AC fuer 2 kg Aepfel auf dem Markt.",
      "Der Zug faehrt um 8 uhr 5 ab und braucht fuer 120 km fast 2 h bis nach Hause.",
      "Die Firma verdiente \u20AC2,5 millionen im Jahr 2023 und 1.000 \u20AC mehr als erwartet.",
      "Schreiben Sie an info@example.de oder rufen Sie 030 1234567 an, wenn Sie Fragen haben.",
      "In den 1990s lag die Temperatur am 1.2.1995 bei -3 \u00B0C und 80% Feuchte.",
      "Er wurde am 21. juni geboren und lief die 42 km in 3 h und 15 min."}},
    {"es",
     {"El 5 de marzo de 2024 a las 14:30 pague 5,50 \u20AC por 2 kg de manzanas en el mercado.",
      "El tren sale a las 8:00 y tarda 2 h en recorrer 120 km hasta la ciudad.",
      "La empresa gano \u20AC2,5 millones en 2023 y $1.000.000 mas de lo previsto.",
      "Escriba a info@example.es o llame al 91 123 45 67 si tiene preguntas.",
      "En los 1990s la temperatura del 1/2/1995 fue de -3 \u00B0C con 80% de humedad.",
      "Nacio el 21 de junio y corrio 42 km en 3 h con 21 min."}},
    {"fr",
     {"Le 1er janvier 2024 a 20h05 j'ai paye 3,50 \u20AC pour 2 kg de pommes au marche.",
      "Le train part a 8h et met 2 h pour parcourir 120 km jusqu'a la ville.",
      "L'entreprise a gagne \u20AC2 millions en 2023 et 1.000 \u20AC de plus que prevu.",
      "Ecrivez a info@example.fr ou appelez le 01 23 45 67 89 si vous avez des questions.",
      "Dans les 1990s la temperature du 1/2/1995 etait de -3 \u00B0C avec 80% d'humidite.",
      "Il est ne le 21 juin et a couru 42 km en 3 h et 15 min."}},
    {"hi",
     {"Maine 5 march 2024 ko 14:30 par \u20B92.50 dekar 2 kg seb kharide.",
      "Train 5 baje chalti hai aur 120 km ke liye 2 h leti hai.",
      "Company ne \u20B92.5 lakh aur Rs. 500 zyada kamaye.",
      "Kripya info@example.in par likhen ya 98765 43210 par phone karen.",
      "1990s mein 25/12/1995 ko taapmaan -3 \u00B0C aur 80% nami thi.",
      "Vah 21 june ko paida hua aur 42 km 3 h mein daudaa."}},
    {"ja",
     {"2024\u5E743\u67085\u65E5 9\u664230\u5206 \u306B 5\u5186 \u3068 $3.05 \u3092\u6255\u3063\u305F\u3002",
      "\u96FB\u8ECA\u306F 8:00 \u306B\u51FA\u3066 120 km \u3092 2 h \u3067\u8D70\u308B\u3002",
      "\u4F1A\u793E\u306F \u00A53oku \u3068 1,000\u5186 \u3092\u7A3C\u3044\u3060\u3002",
      "info@example.jp \u307E\u305F\u306F 03-1234-5678 \u3078\u3002",
      "1990s \u306E 1995/2/1 \u306F -3 \u00B0C \u3067 80% \u3060\u3063\u305F\u3002",
      "march 5 \u306B 42 km \u3092 3 h \u3067\u8D70\u3063\u305F\u3002"}},
    {"zh",
     {"2024\u5E745\u67083\u65E5 8\u70B915\u5206 \u6211\u82B1\u4E86 \u00A53.5 \u4E70 2 kg \u82F9\u679C\u3002",
      "\u706B\u8F66 14:30 \u51FA\u53D1 \uFF0C120 km \u8981 2 h \u3002",
      "\u516C\u53F8\u8D5A\u4E86 \u00A5" "5wan \u548C 1,000\u5143 \u3002",
      "\u8BF7\u5199\u4FE1\u7ED9 info@example.cn \u6216\u6253 010 1234 5678 \u3002",
      "1990s \u7684 2024-05-03 \u6E29\u5EA6 -3 \u00B0C \uFF0C\u6E7F\u5EA6 50% \u3002",
      "may 3 \u4ED6\u8DD1\u4E86 42 km \uFF0C\u7528\u65F6 3 h \u3002"}},
};

// Works like Sentences, but each iteration is one pass over the chosen language's six sentences.
void LanguageSentences(benchmark::State& state) {
  const LanguageCorpus& corpus = kLanguageCorpora[static_cast<std::size_t>(state.range(0))];
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : corpus.sentences) {
      benchmark::DoNotOptimize(textnorm::lib::tn_normalize_sentence_lang(sentence, corpus.code));
    }
    sentences += corpus.sentences.size();
  }
  state.SetLabel(corpus.code);
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Arguments 0 to 5, one per corpus, in the order of kLanguageCorpora.
BENCHMARK(LanguageSentences)
    ->DenseRange(0, static_cast<int>(kLanguageCorpora.size()) - 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs every benchmark registered above.
BENCHMARK_MAIN();
