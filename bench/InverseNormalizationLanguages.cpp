// Spoken to written by language: normalize_with_lang on a corpus of spoken
// sentences in each of German, Spanish, French, Hindi, Japanese and Chinese.
//
// Sentences/<language>: the language's corpus on one core. Counters
// "sentences_per_second" and "us_per_sentence" (printed with the library's
// "s" suffix for inverted rates; the figure is microseconds); goal: at most
// 350 us per sentence.
//
// AgainstPcre2/<language>: the outside peer, PCRE2 (UTF, Unicode
// properties, JIT), finds every number word or numeral run and every unit
// word of the language in the same corpus; the two are timed alternately in
// one run. Counter "time_ratio" = our time / PCRE2's time (best of the
// rounds each). The peer only finds what our passes and taggers must find
// and rewrite, so the ratio says what writing costs over finding. The corpus
// is valid UTF-8, so PCRE2 is told not to check it again at every match.

#define PCRE2_CODE_UNIT_WIDTH 8

#include "bench/support/Pcre2PatternSet.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Language {
  const char* code;
  std::vector<std::string> sentences;
  std::vector<std::string> peerPatterns;
};

const std::array<Language, 6>& languages() {
  static const std::array<Language, 6> table{{
      {"de",
       {"ich habe zweiundvierzig euro und fünfzig cent bezahlt",
        "der zug fährt um halb drei vom zweiten gleis ab",
        "erster januar zweitausendvierundzwanzig",
        "das paket wiegt drei komma fünf kilogramm",
        "wir fahren hundertzwanzig kilometer pro stunde",
        "sie wohnt seit neunzehnhundertneunzig im dritten stock",
        "null eins sieben zwei drei vier fünf sechs",
        "zum beispiel kostet ein kaffee drei euro"},
       {"(?i)\\b\\w*(?:null|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|zig|ßig|hundert|tausend)"
        "\\w*",
        "(?i)\\b(?:euro|cent|uhr|komma|kilogramm|kilometer|januar|halb|beispiel)\\b"}},
      {"es",
       {"pagué veinte euros con cincuenta céntimos por la comida",
        "el tren sale a las tres y cuarto de la tarde",
        "primero de enero de dos mil veinticuatro",
        "el paquete pesa tres coma cinco kilogramos",
        "conducimos a ciento veinte kilómetros por hora",
        "vive en el tercer piso desde mil novecientos noventa",
        "seis uno dos tres cuatro cinco seis siete ocho",
        "la mitad de los alumnos llegó a las nueve"},
       {"(?i)\\b\\w*(?:cero|uno|dos|tres|cuatro|cinco|seis|siete|ocho|nueve|diez|once|doce|veint|treinta|cuarenta"
        "|cincuenta|cien|mil|primer|tercer)\\w*",
        "(?i)\\b(?:euros?|céntimos|coma|kilogramos|kilómetros|hora|enero|cuarto|mitad)\\b"}},
      {"fr",
       {"j'ai payé vingt-deux euros et cinquante centimes pour le repas",
        "quatorze heures trente",
        "elle est née le premier janvier deux mille vingt-quatre",
        "le colis pèse trois virgule cinq kilogrammes",
        "nous roulons à cent vingt kilomètres par heure",
        "il habite au troisième étage depuis mille neuf cent quatre-vingt-dix",
        "zéro six douze trente-quatre cinquante-six",
        "vingt-deux pommes"},
       {"(?i)\\b[\\w-]*(?:zéro|un|deux|trois|quatre|cinq|six|sept|huit|neuf|dix|onze|douze|vingt|trente|quarante"
        "|cinquante|cent|mille|premier|ième)[\\w-]*",
        "(?i)\\b(?:euros?|centimes|heures?|virgule|kilogrammes|kilomètres|janvier)\\b"}},
      {"hi",
       {"डॉक्टर साहब ने पचास रुपये लिए",
        "पाँच रुपये और पचास पैसे का आधा किलो आटा",
        "पाँच जनवरी दो हज़ार चौबीस को तीन बजकर पंद्रह मिनट पर",
        "सन उन्नीस सौ सैंतालीस में",
        "साढ़े तीन सौ ग्राम चीनी और पौने दो लीटर दूध",
        "तीन बटा चार हिस्सा और दो सही एक बटा दो कप",
        "वह पाँचवीं कक्षा में तीन दशमलव एक चार पढ़ता है",
        "मेरा नंबर नौ आठ सात छह पाँच चार तीन दो एक शून्य है"},
       {"(?:शून्य|एक|दो|तीन|चार|पाँच|छह|सात|आठ|नौ|दस|पंद्रह|बीस|चौबीस|पचास|उन्नीस|सैंतालीस|सौ|हज़ार|लाख|करोड़"
        "|साढ़े|पौने|सवा|ढाई|आधा|पाँचवीं)",
        "(?:रुपये|पैसे|किलो|ग्राम|लीटर|जनवरी|बजकर|मिनट|बटा|सही|दशमलव|डॉक्टर)"}},
      {"ja",
       {"二千二十四年五月三日(金曜日)十時三十分に集合",
        "三分の二は零点六六です",
        "第三章で三千五百人が参加した",
        "一万二千円の三分の一を払った",
        "マイナス一点五度まで下がった",
        "三から五日まで休みます",
        "二十番目の駅で降りる",
        "八十年代の音楽が好きです"},
       {"[〇零一二三四五六七八九十百千万億兆]+",
        "(?:分の|点|マイナス|から|曜日|世紀|年代|年|月|日|時|分|番目|第)"}},
      {"zh",
       {"二〇二四年十二月三十一日下午三点十五分",
        "我花了三点五元买了三分之二个蛋糕",
        "第三章有一千二百五十个字",
        "温度是负三点五度",
        "脱氧核糖核酸检测花了三百美元",
        "一百五十万人参加了活动",
        "他跑了五分钟就有一点累",
        "公司去年的收入是三点五亿元"},
       {"[〇零一壹二两兩貳贰三叁參四肆五伍六陆陸七柒八捌九玖十拾百佰千仟万萬亿億]+",
        "(?:分之|点|點|又|负|負|钟|刻|半|秒|纪元|公元|年|月|日|第|元|美元|博士|脱氧核糖核酸)"}},
  }};
  return table;
}

double ourSeconds(const Language& language) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& sentence : language.sentences) {
    benchmark::DoNotOptimize(textnorm::lib::normalize_with_lang(sentence, language.code));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peerSeconds(const Language& language, bench::Pcre2PatternSet& peer) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& sentence : language.sentences) {
    benchmark::DoNotOptimize(peer.matchAll(sentence, PCRE2_NO_UTF_CHECK));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Sentences(benchmark::State& state) {
  const Language& language = languages()[static_cast<std::size_t>(state.range(0))];
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : language.sentences) {
      benchmark::DoNotOptimize(textnorm::lib::normalize_with_lang(sentence, language.code));
    }
    sentences += language.sentences.size();
  }
  state.SetLabel(language.code);
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  // An inverted rate is seconds per count; counting millionths of a
  // sentence turns it into microseconds per sentence.
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sentences)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void AgainstPcre2(benchmark::State& state) {
  const Language& language = languages()[static_cast<std::size_t>(state.range(0))];
  bench::Pcre2PatternSet peer(language.peerPatterns, PCRE2_UTF | PCRE2_UCP);
  double ours = std::numeric_limits<double>::infinity();
  double theirs = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    // Alternating sides spreads the machine's other load over both.
    ours = std::min(ours, ourSeconds(language));
    theirs = std::min(theirs, peerSeconds(language, peer));
  }
  state.SetLabel(language.code);
  state.counters["time_ratio"] = ours / theirs;
}
BENCHMARK(AgainstPcre2)->DenseRange(0, 5)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
