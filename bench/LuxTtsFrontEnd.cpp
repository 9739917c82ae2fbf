// The LuxTTS pronunciation front end's hot paths.
//
// LexiconLoadAgainstInflate: building LuxTtsG2p from the generated lexicon and
// auxiliary file in the resources folder, against reading the same lexicon
// file and inflating it with zlib alone. Counter "time_ratio" = our time /
// zlib's time (goal: at most 4).
//
// NormalizeAgainstPcre2: LuxTtsEnglishNormalizer::normalize on about 100 KB of
// prose with numbers, money and abbreviations, against PCRE2 (JIT) finding
// every match of the normalizer's eight number patterns in turn on the same
// text (known to be UTF-8, so each match skips PCRE2's check of the whole
// text). Counter "time_ratio" = our time / PCRE2's time (goal: at most 3).
//
// Phonemize: LuxTtsG2p::phonemize of the same prose. Counter "words_per_second".

#define PCRE2_CODE_UNIT_WIDTH 8

#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsEnglishNormalizer.h"
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsG2p.h"
#include "TessaroAudio/TTS/Shared/TtsFileContents.h"
#include "bench/support/Pcre2PatternSet.h"
#include "platform/folders/Folders.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kNumberPatterns[] = {
    R"(([0-9][0-9\,]+[0-9]))", R"(£([0-9\,]*[0-9]+))",   R"(\$([0-9\.\,]*[0-9]+))", R"(([0-9]+)/([0-9]+))",
    R"(([0-9]+\.[0-9]+))",     R"(([0-9\.\,]*[0-9]+%))", R"([0-9]+(st|nd|rd|th))",  R"([0-9]+)"};

// Builds the text by appending whole pieces until it reaches at least `bytes`, so it can run past
// `bytes` by up to one piece. The fixed seed gives the same sequence of pieces on every call, so
// both sides of a comparison read the same text.
std::string prose(std::size_t bytes) {
  // The fifth piece closes the string right after the hex escape and starts a new literal. Without
  // that split, the escape would take the following digit 2 as part of its hex value.
  static const char* const pieces[] = {
      "Mr. Smith paid $3.50 for 2 1/2 pounds of apples on the 21st of May. ",
      "In 1999 the town had 4,500 people and 12% of them worked at the mill. ",
      "Dr. Jones said the river rose 3.5 feet, and the road to St. Paul was closed. ",
      "Nothing here but plain words about rivers, hills and the long summer evenings. ",
      "The company, Acme Ltd., sold 1,234,567 units for \xC2\xA3" "2,000 each, etc. ",
      "She read the letter twice; then she walked home through the quiet streets. "};
  // The seed is fixed at 11, so the text is the same on every run.
  std::mt19937 random(11);
  std::string text;
  while (text.size() < bytes) text += pieces[random() % std::size(pieces)];
  return text;
}

// Counts runs of non-blank characters. Punctuation stays attached to its word, so "$3.50" and
// "St." each count as one word.
std::size_t wordCount(const std::string& text) {
  std::istringstream in(text);
  std::size_t count = 0;
  for (std::string word; in >> word;) ++count;
  return count;
}

// Inflates a raw deflate stream into `out`, growing `out` whenever it fills. Returns the number of
// bytes produced, or 0 when inflate ends with anything but Z_STREAM_END. A stream that inflates to
// nothing also returns 0.
std::size_t inflateAlone(const std::string& compressed, std::string& out) {
  z_stream stream{};
  // Negative window bits tell zlib the data is raw deflate, with no zlib header or trailer.
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::size_t produced = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    // When the buffer is full it grows to twice its size plus 4096 bytes. For example, 1,000 bytes
    // becomes 6,096.
    if (produced == out.size()) out.resize(out.size() * 2 + 4096);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    // Works out the total produced from the space inflate left unused, because `out` may have been
    // resized since the last pass.
    produced = out.size() - stream.avail_out;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END ? produced : 0;
}

// Times both sides in every iteration with its own clock and sums them. The benchmark's own time
// covers both sides together.
void LexiconLoadAgainstInflate(benchmark::State& state) {
  const auto resources = platform::XdgFolders::shared().resources();
  const auto lexicon = resources / "luxtts_en_us_lexicon.tsv.zz";
  const auto aux = resources / "luxtts_en_us_g2p_aux.json";
  double ours = 0;
  double peer = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    {
      // The scope makes the G2p's destruction count toward our time, along with its construction.
      const tessaro::LuxTtsG2p g2p(lexicon, aux);
      entries = g2p.entryCount();
    }
    const auto middle = Clock::now();
    {
      const std::string compressed = tessaro::readFileContents(lexicon);
      // Four times the compressed size is only a starting size; inflateAlone grows the buffer if
      // the output needs more room.
      std::string out(compressed.size() * 4, '\0');
      if (inflateAlone(compressed, out) == 0) state.SkipWithError("the lexicon did not inflate");
      benchmark::DoNotOptimize(out.data());
    }
    const auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["zlib_ms"] = peer / n * 1e3;
  // A ratio of the two sums equals the ratio of the mean times per iteration.
  state.counters["time_ratio"] = ours / peer;
}

void NormalizeAgainstPcre2(benchmark::State& state) {
  const std::string text = prose(100 * 1024);
  // The patterns are compiled in UTF mode.
  bench::Pcre2PatternSet peers({std::begin(kNumberPatterns), std::end(kNumberPatterns)}, PCRE2_UTF);
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(tessaro::LuxTtsEnglishNormalizer::normalize(text));
    const auto middle = Clock::now();
    // Every piece of the prose is valid UTF-8, so PCRE2 can skip its whole-text check on each
    // match.
    benchmark::DoNotOptimize(peers.matchAll(text, PCRE2_NO_UTF_CHECK));
    const auto end = Clock::now();
    ours += std::chrono::duration<double>(middle - begin).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["pcre2_ms"] = peer / n * 1e3;
  state.counters["time_ratio"] = ours / peer;
}

// Uses a default-constructed G2p. The words are counted once, outside the timed loop.
void Phonemize(benchmark::State& state) {
  const std::string text = prose(100 * 1024);
  const tessaro::LuxTtsG2p g2p;
  const std::size_t words = wordCount(text);
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(g2p.phonemize(text));
    seconds += std::chrono::duration<double>(Clock::now() - begin).count();
  }
  state.counters["words"] = static_cast<double>(words);
  // For example, 18,000 words over 10 iterations that take 2 s in total gives 90,000 words per
  // second.
  state.counters["words_per_second"] = static_cast<double>(words) * static_cast<double>(state.iterations()) / seconds;
}

}  // namespace

// Reports wall-clock time. The counters come from the manual clock instead.
BENCHMARK(LexiconLoadAgainstInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NormalizeAgainstPcre2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Phonemize)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
