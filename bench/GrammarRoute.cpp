// The English grammar route on typical sentences, and the first call's
// loading of its three grammars.
//
// Sentences: dive_tn_fst(text, "en") over a fixed corpus of English sentences
// of 10 to 25 words with one to three expressions each, on one core.
// Counters "sentences_per_second" and "us_per_sentence" (printed with the
// library's "s" suffix for inverted rates; the figure is microseconds);
// goal: at most 350 us per sentence.
//
// LongText/<KB>: dive_tn_fst(text, "en") over one text of 1, 64 and 1024 KB
// made of the Sentences corpus, on one core. Counter "us_per_KB"; goal: the
// 64 KB and 1024 KB figures stay within 1.5 times the 1 KB figure (long
// texts are read in sentence-sized pieces, so time grows with length alone).
//
// FirstLoad/<way>: reading the three English members (classifier,
// verbalizer, post-processor) as the first call does (load_gz: inflation and
// our reader), against zlib inflation alone and against inflation followed
// by OpenFst's own reader (::fst::StdVectorFst::Read) of the same bytes.
//
// LanguageSentences/<code>: dive_tn_fst over six to eight sentences of each
// other language (de, es, fr, hi, ja, zh), one to four expressions each, on
// one core; same counters and goal as Sentences.
// LanguageClassifyAgainstOpenFst/<code>: the classification of the same
// sentences (the larger part of the route) by our engine against OpenFst's
// own composition and shortest path over the same classifier, read by
// OpenFst's reader; alternated, so both see the same machine load. Counters
// "ours_us" and "openfst_us" (per sentence), "speed_ratio" = OpenFst time /
// our time, "same_answers" = the share of sentences both classify alike
// (paths of equal cost may differ).
// LanguageFirstLoad/<code>: load_gz of that language's members, as its
// first call reads them.

#include "textnorm/dive.h"
#include "textnorm/src/fst/EmbeddedMembers.h"
#include "textnorm/src/fst/LoadGz.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <benchmark/benchmark.h>
#include <fst/compose.h>
#include <fst/shortest-path.h>
#include <fst/vector-fst.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSentences{
    "I paid $5 on Jan 3, 2020 and kept the receipt in a drawer at home.",
    "Call me at 3:30 pm on May 21st, 2024 if the train is late again.",
    "She grew up in the 1980s, moved away in 1995 and came back in 2010.",
    "Add 0.5 cups of sugar and 1.25 cups of flour, then bake for 45 minutes.",
    "The bill came to $1,234.56 including tax, which was more than we expected.",
    "Our office moved from the 3rd floor to the 21st floor of the tower last Monday.",
    "Agent 007 reported to room 12 at 9:00 am with 2 forms of identification.",
    "We planted 1000 trees in 2019 and another 2500 along the river in 2021.",
    "The meeting on 11 November 2023 ran from 10:15 a.m. until well after lunch.",
    "Tickets cost \u20AC20 at the door, or \u00A315 if you book them before Friday.",
    "He ran 26 miles in 3 hours and finished 42nd out of 300 runners.",
    "Pi is roughly 3.14, which most of the 30 students already knew by heart.",
    "The 50s were quiet; the 60s were loud, and the 70s were louder still.",
    "Prices start at $99 and go up to $1,999 for the largest model in the shop.",
    "The flight leaves at 6:45 pm from gate 31 and lands shortly before midnight.",
    "In 1984 there were 7 shops on this street, and now there are only 2.",
};

void Sentences(benchmark::State& state) {
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : kSentences) {
      char* spoken = dive_tn_fst(sentence.c_str(), "en");
      benchmark::DoNotOptimize(spoken);
      dive_free_string(spoken);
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

void LongText(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1024;
  std::string text;
  for (std::size_t i = 0; text.size() + kSentences[i % kSentences.size()].size() < bytes; ++i) {
    text += kSentences[i % kSentences.size()] + " ";
  }
  for (auto _ : state) {
    char* spoken = dive_tn_fst(text.c_str(), "en");
    if (spoken == nullptr) state.SkipWithError("no answer for the text");
    benchmark::DoNotOptimize(spoken);
    dive_free_string(spoken);
  }
  state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(text.size()) / 1024 / 1e6,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(LongText)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

constexpr std::array<const char*, 3> kMembers{"en_classify.fst", "en_verbalize.fst", "en_postprocess.fst"};

std::string inflate(std::string_view member) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  stream.avail_in = static_cast<uInt>(member.size());
  std::string out;
  // Sized by the trailer's length field, as the loader does, so that the
  // figure is inflation and not the growth of the output.
  uint32_t size = 0;
  std::memcpy(&size, member.data() + member.size() - sizeof size, sizeof size);
  out.reserve(size);
  std::array<char, 32768> buffer{};
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = ::inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&stream);
      throw std::runtime_error("inflate");
    }
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return out;
}

void FirstLoad_LoadGz(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* name : kMembers) {
      textnorm::fst::GrammarLoad load = textnorm::fst::load_gz(textnorm::fst::embeddedMember(name));
      if (!load.grammar) state.SkipWithError(load.error.c_str());
      benchmark::DoNotOptimize(load);
    }
  }
}
BENCHMARK(FirstLoad_LoadGz)->Unit(benchmark::kMillisecond);

void FirstLoad_InflateOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* name : kMembers) benchmark::DoNotOptimize(inflate(textnorm::fst::embeddedMember(name)));
  }
}
BENCHMARK(FirstLoad_InflateOnly)->Unit(benchmark::kMillisecond);

void FirstLoad_InflateAndOpenFstRead(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* name : kMembers) {
      std::istringstream bytes(inflate(textnorm::fst::embeddedMember(name)));
      std::unique_ptr<::fst::StdVectorFst> machine(::fst::StdVectorFst::Read(bytes, ::fst::FstReadOptions(name)));
      if (!machine) state.SkipWithError("OpenFst could not read a member");
      benchmark::DoNotOptimize(machine);
    }
  }
}
BENCHMARK(FirstLoad_InflateAndOpenFstRead)->Unit(benchmark::kMillisecond);

struct LanguageCorpus {
  const char* code;
  std::vector<const char*> members;
  std::vector<std::string> sentences;
};

const std::vector<LanguageCorpus>& languageCorpora() {
  static const std::vector<LanguageCorpus> corpora{
      {"de",
       {"de_classify.fst", "de_verbalize.fst"},
       {"Ich habe am 3. März 2024 genau 12,99 € für 2 Bücher bezahlt.",
        "Der Zug fährt um 14:30 Uhr ab und braucht für 120 km fast 2 Stunden.",
        "Im Jahr 1999 lebten hier 2.300.000 Menschen, heute sind es mehr.",
        "Nimm 3/4 der Butter und 0,5 Liter Milch für den Teig.",
        "Er wurde beim 21. Rennen Dritter und verlor 5 Sekunden.",
        "Bei -12 Grad blieben wir lieber zu Hause und tranken Tee."}},
      {"es",
       {"es_classify.fst", "es_verbalize.fst"},
       {"El 3 de marzo de 2024 pagué 12,99 € por 2 libros.",
        "El tren sale a las 14:30 y tarda casi 2 h en recorrer 120 km.",
        "En 1999 vivían aquí 2.300.000 personas, hoy son más.",
        "Usa 3/4 de la mantequilla y 0,5 l de leche para la masa.",
        "Quedó en el 21.º puesto y perdió por 5 segundos.",
        "Con -12 grados preferimos quedarnos en casa con 21 £ ahorradas."}},
      {"fr",
       {"fr_classify.fst", "fr_verbalize.fst"},
       {"Le 3 mars 2024, il avait 21 ans et 2 frères.",
        "La ville comptait 2 300 000 habitants en 1999.",
        "Prends 3/4 du beurre et 0,5 litre de lait.",
        "Il a fini 21e sur 300 coureurs cette année.",
        "Il faisait -12 degrés le 1er janvier.",
        "Pi vaut environ 3,14 et tout le monde le sait."}},
      {"hi",
       {"hi_classify.fst", "hi_verbalize.fst", "hi_postprocess.fst"},
       {"मैंने 3 मार्च 2024 को ₹12.50 में 2 किताबें खरीदीं।",
        "ट्रेन 10:30 बजे चलती है और 120 km जाती है।",
        "1999 में यहाँ 12,34,556 लोग रहते थे।",
        "3/4 मक्खन और 0.5 लीटर दूध लो।",
        "वह 21वीं दौड़ में तीसरा आया।",
        "तापमान -12 था इसलिए हम घर पर रहे।"}},
      {"ja",
       {"ja_classify.fst", "ja_verbalize.fst"},
       {"2024年5月3日に10:30から会議があります。",
        "人口は12,345,678人で、1999年より増えました。",
        "第3回の会合では2/3が賛成しました。",
        "バターを1.5倍にして3時に焼きます。",
        "気温は-5度で、21人が集まりました。",
        "この本は1,000円で、あの本は2500円です。"}},
      {"zh",
       {"zh_classify.fst", "zh_verbalize.fst"},
       {"我在2024年3月15日花了¥128.50买了3本书，其中第2本最好看。",
        "会议在14:30开始，大约有1,250人参加，比去年多了12%。",
        "他跑了12.5km，用了1小时5分钟，体重从75kg降到了70kg。",
        "这座城市有8,960,000人口，面积约为1,520平方公里。",
        "圆周率约为3.14159，而三分之二写成2/3，也就是0.667。",
        "航班在09:45起飞，票价US$399，需要提前3-5天预订。",
        "今年的预算是2,350,000元，比2023年增加了15.6%。",
        "他是第21名，成绩是98.5分，比第1名少了1.5分。"}},
  };
  return corpora;
}

void LanguageSentences(benchmark::State& state) {
  const LanguageCorpus& corpus = languageCorpora()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(corpus.code);
  std::size_t sentences = 0;
  for (auto _ : state) {
    for (const std::string& sentence : corpus.sentences) {
      char* spoken = dive_tn_fst(sentence.c_str(), corpus.code);
      benchmark::DoNotOptimize(spoken);
      dive_free_string(spoken);
    }
    sentences += corpus.sentences.size();
  }
  state.counters["sentences_per_second"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.counters["us_per_sentence"] = benchmark::Counter(
      static_cast<double>(sentences) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LanguageSentences)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// OpenFst's reading of a text: the composition of its linear acceptor with
// the grammar, the shortest path, and the bytes that path writes.
std::optional<std::string> openFstApply(const ::fst::StdVectorFst& grammar, const std::string& text) {
  ::fst::StdVectorFst acceptor;
  auto state = acceptor.AddState();
  acceptor.SetStart(state);
  for (char c : text) {
    const auto next = acceptor.AddState();
    const int label = static_cast<unsigned char>(c);
    acceptor.AddArc(state, ::fst::StdArc(label, label, ::fst::StdArc::Weight::One(), next));
    state = next;
  }
  acceptor.SetFinal(state, ::fst::StdArc::Weight::One());
  ::fst::StdVectorFst composed;
  ::fst::Compose(acceptor, grammar, &composed);
  ::fst::StdVectorFst path;
  ::fst::ShortestPath(composed, &path, 1);
  if (path.Start() == ::fst::kNoStateId) return std::nullopt;
  std::string bytes;
  for (auto s = path.Start(); path.NumArcs(s) > 0;) {
    ::fst::ArcIterator<::fst::StdVectorFst> arcs(path, s);
    if (arcs.Value().olabel != 0) bytes.push_back(static_cast<char>(arcs.Value().olabel & 0xFF));
    s = arcs.Value().nextstate;
  }
  return bytes;
}

void LanguageClassifyAgainstOpenFst(benchmark::State& state) {
  const LanguageCorpus& corpus = languageCorpora()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(corpus.code);
  const std::string member = corpus.members.front();
  textnorm::fst::GrammarLoad load = textnorm::fst::load_gz(textnorm::fst::embeddedMember(member.c_str()));
  std::istringstream bytes(inflate(textnorm::fst::embeddedMember(member.c_str())));
  std::unique_ptr<::fst::StdVectorFst> peer(::fst::StdVectorFst::Read(bytes, ::fst::FstReadOptions(member)));
  if (!load.grammar || !peer) {
    state.SkipWithError("a classifier could not be read");
    return;
  }
  std::size_t same = 0;
  for (const std::string& sentence : corpus.sentences) {
    same += textnorm::fst::engine::apply(*load.grammar, sentence) == openFstApply(*peer, sentence) ? 1 : 0;
  }
  double ours = 0;
  double openFst = 0;
  for (auto _ : state) {
    for (const std::string& sentence : corpus.sentences) {
      const auto begin = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(textnorm::fst::engine::apply(*load.grammar, sentence));
      const auto middle = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(openFstApply(*peer, sentence));
      const auto end = std::chrono::steady_clock::now();
      ours += std::chrono::duration<double>(middle - begin).count();
      openFst += std::chrono::duration<double>(end - middle).count();
    }
  }
  const double sentences = static_cast<double>(state.iterations() * corpus.sentences.size());
  state.counters["ours_us"] = ours / sentences * 1e6;
  state.counters["openfst_us"] = openFst / sentences * 1e6;
  state.counters["speed_ratio"] = openFst / ours;
  state.counters["same_answers"] = static_cast<double>(same) / static_cast<double>(corpus.sentences.size());
}
BENCHMARK(LanguageClassifyAgainstOpenFst)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void LanguageFirstLoad(benchmark::State& state) {
  const LanguageCorpus& corpus = languageCorpora()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(corpus.code);
  for (auto _ : state) {
    for (const char* name : corpus.members) {
      textnorm::fst::GrammarLoad load = textnorm::fst::load_gz(textnorm::fst::embeddedMember(name));
      if (!load.grammar) state.SkipWithError(load.error.c_str());
      benchmark::DoNotOptimize(load);
    }
  }
}
BENCHMARK(LanguageFirstLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
