// The Mandarin front end's hot paths.
//
// NumberNormalizerAgainstPcre2: MandarinNumberNormalizer::normalize on about
// 100 KB of Chinese prose with numbers, against PCRE2 (UTF, Unicode
// properties, JIT) running the same fourteen passes with the same
// replacements on the same text. Counter "time_ratio" = our time / PCRE2's
// time (goal: at most 3). The text is valid UTF-8, so PCRE2 is told not to
// check it again at every match.
//
// SegmentationIsLinear: MandarinJiebaHmm::segment of one 100,000-character
// run against 100 runs of 1,000 characters of the same text. Counter
// "time_ratio" = one long run / the short runs (goal: at most 1.2).
//
// Phonemize: MandarinG2P::phonemize of 10,000 characters of prose with a
// dictionary of 3,000 characters and 2,000 phrases and the jieba model.
// Counter "chars_per_second".

#define PCRE2_CODE_UNIT_WIDTH 8

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinG2P.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pcre2.h>

#include <chrono>
#include <functional>
#include <random>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinNumberNormalizer.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace N = tessaro::MandarinNumberNormalizer;
using Groups = std::vector<std::string>;

// The same replacements as the normalizer's passes, in pass order.
const std::vector<std::function<std::string(const Groups&)>>& replacements() {
  // Entry i serves pass i, because the peer pairs replacements()[i] with the i-th pattern from
  // N::patterns(). The two lists must stay in the same order and have the same length.
  static const std::vector<std::function<std::string(const Groups&)>> table{
      [](const Groups& g) {
        // Year groups go through digitString, while month and day go through intToHanzi.
        return N::digitString(g[1]) + "年" + N::intToHanzi(g[2]) + "月" + N::intToHanzi(g[3]) + "日";
      },
      [](const Groups& g) { return N::digitString(g[1]) + "年" + N::intToHanzi(g[2]) + "月"; },
      [](const Groups& g) {
        // Builds the same output as the first pass, for a different date pattern.
        return N::digitString(g[1]) + "年" + N::intToHanzi(g[2]) + "月" + N::intToHanzi(g[3]) + "日";
      },
      [](const Groups& g) { return N::digitString(g[1]) + "年"; },
      [](const Groups& g) {
        // Hour, minute and second groups become 点, 分 and 秒.
        return N::intToHanzi(g[1]) + "点" + N::intToHanzi(g[2]) + "分" + N::intToHanzi(g[3]) + "秒";
      },
      [](const Groups& g) { return N::intToHanzi(g[1]) + "点" + N::intToHanzi(g[2]) + "分"; },
      [](const Groups& g) { return N::decimal(g[1]) + "元"; },
      [](const Groups& g) { return N::decimal(g[1]) + "美元"; },
      [](const Groups& g) { return N::decimal(g[1]) + "欧元"; },
      [](const Groups& g) { return N::decimal(g[1]) + "英镑"; },
      [](const Groups& g) { return "百分之" + N::decimal(g[1]); },
      [](const Groups& g) { return N::intToHanzi(g[2]) + "分之" + N::intToHanzi(g[1]); },
      [](const Groups& g) { return N::decimal(g[0]); },
      [](const Groups& g) { return N::intToHanzi(g[0]); },
  };
  return table;
}

// Replaces every match of one compiled pattern in `text`. Text between matches is copied
// unchanged, and each match is replaced by `replace(groups)`. Matching resumes at the end of each
// match.
std::string pcre2Pass(pcre2_code* code, pcre2_match_data* data, const std::string& text,
                      const std::function<std::string(const Groups&)>& replace) {
  std::string out;
  out.reserve(text.size());
  PCRE2_SIZE offset = 0;
  PCRE2_SIZE copied = 0;
  // The ovector has the eight pairs the match data was created with: group 0 plus up to seven
  // captures.
  const uint32_t groupCount = pcre2_get_ovector_count(data);
  Groups groups;
  // Uses `<=` so a match can still be tried at the very end of the text.
  while (offset <= text.size()) {
    const int found = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), offset,
                                  PCRE2_NO_UTF_CHECK, data, nullptr);
    // A negative result, whether no match or an error, ends the pass.
    if (found < 0) break;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    // pcre2_match returns one more than the highest pair it set, so `found` entries cover every
    // group it filled.
    groups.assign(std::size_t(found), std::string());
    for (int g = 0; g < found && uint32_t(g) < groupCount; ++g) {
      // Groups that did not take part stay as empty strings.
      if (vector[2 * g] != PCRE2_UNSET)
        groups[std::size_t(g)] = text.substr(vector[2 * g], vector[2 * g + 1] - vector[2 * g]);
    }
    // Pads or cuts the groups to four, so every replacement can read g[0] to g[3] whatever the
    // pattern captured.
    groups.resize(4);
    // Copies the text between the previous match's end and this match's start.
    out.append(text, copied, vector[0] - copied);
    out += replace(groups);
    copied = vector[1];
    // An empty match moves the offset on by one so the loop always advances.
    offset = vector[1] > vector[0] ? vector[1] : vector[0] + 1;
  }
  // Copies whatever follows the last match.
  out.append(text, copied, std::string::npos);
  return out;
}

// Uses the same fixed seed as the prose builder, so the text is identical on every run.
std::string chineseProse(std::size_t bytes) {
  static const char* const pieces[] = {
      "会议定于2024年3月5日上午10:30举行，",
      "票价是¥35.50，折合$5或€4.5左右。",
      "今年的增长率达到了12.5%，比去年高3/4个百分点。",
      "他在2023-11-08那天跑了42公里，用时03:15:20。",
      "这座城市有1300万人口，面积为16410平方公里。",
      "我们明天再谈这个问题吧，天气很好。",
      "编号12345678901234567的记录已经归档，",
      "英国的茶叶卖£2.99一盒，",
  };
  std::mt19937 random(11);
  std::string text;
  while (text.size() < bytes) text += pieces[random() % std::size(pieces)];
  return text;
}

void NumberNormalizerAgainstPcre2(benchmark::State& state) {
  const std::string text = chineseProse(100 * 1024);
  std::vector<pcre2_code*> codes;
  for (const std::string& pattern : N::patterns()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // UTF and UCP make character classes such as digits follow Unicode properties.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | PCRE2_UCP, &error, &errorOffset, nullptr);
    if (!code) {
      state.SkipWithError("a pattern did not compile");
      return;
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    codes.push_back(code);
  }
  // Room for eight pairs is enough for the patterns' captures.
  pcre2_match_data* data = pcre2_match_data_create(8, nullptr);
  // Runs the passes in order, each one over the previous pass's output, which is the same chaining
  // the normalizer uses.
  const auto peer = [&] {
    std::string current = text;
    for (std::size_t i = 0; i < codes.size(); ++i) current = pcre2Pass(codes[i], data, current, replacements()[i]);
    return current;
  };
  // Before timing, checks that both sides produce the same text; otherwise the benchmark stops
  // with an error.
  if (peer() != N::normalize(text)) {
    state.SkipWithError("PCRE2's passes read the text differently");
    return;
  }
  double oursTime = 0;
  double peerTime = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(N::normalize(text));
    auto middle = Clock::now();
    benchmark::DoNotOptimize(peer());
    auto end = Clock::now();
    oursTime += std::chrono::duration<double>(middle - begin).count();
    peerTime += std::chrono::duration<double>(end - middle).count();
  }
  // The match data and compiled patterns are freed once timing ends.
  pcre2_match_data_free(data);
  for (pcre2_code* code : codes) pcre2_code_free(code);
  const double n = double(state.iterations());
  state.counters["ours_ms"] = oursTime / n * 1e3;
  state.counters["pcre2_ms"] = peerTime / n * 1e3;
  state.counters["time_ratio"] = oursTime / peerTime;
}

// 3,000 common ideographs from U+4E00 on, with random emission rows.
std::vector<std::string> ideographs() {
  std::vector<std::string> out;
  for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) out.push_back(tessaro::MandarinText::fromScalar(c));
  return out;
}

// The start and transition tables are fixed. Only the emission rows depend on `random`, so models
// built from the same generator state are equal.
tessaro::MandarinJiebaHmm randomModel(std::mt19937& random) {
  std::uniform_real_distribution<double> logProb(-14.0, -0.5);
  std::vector<double> start{-0.26, -3.14e100, -3.14e100, -1.46};
  std::vector<std::vector<double>> trans{{-3.14e100, -0.916, -0.51, -3.14e100},
                                         {-3.14e100, -1.26, -0.33, -3.14e100},
                                         {-0.59, -3.14e100, -3.14e100, -0.81},
                                         {-0.72, -3.14e100, -3.14e100, -0.67}};
  std::unordered_map<std::string, tessaro::MandarinJiebaHmmTables::Row> emit;
  // Each of the 3,000 characters gets four emission values drawn from [−14, −0.5).
  for (const auto& c : ideographs()) emit[c] = {logProb(random), logProb(random), logProb(random), logProb(random)};
  return tessaro::MandarinJiebaHmm(tessaro::MandarinJiebaHmmTables(start, trans, std::move(emit)));
}

void SegmentationIsLinear(benchmark::State& state) {
  // Freed memory stays with the process, so that the long run is not charged
  // for the system handing its pages back on every call: the question is
  // whether the search grows linearly, not how the allocator returns memory.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Free memory at the top of the heap is kept until it exceeds 256 MiB.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  std::mt19937 random(5);
  const auto hmm = randomModel(random);
  const auto characters = ideographs();
  std::string longRun;
  std::vector<std::string> shortRuns(100);
  for (std::size_t run = 0; run < 100; ++run) {
    // Each short run is 1,000 random characters, 3,000 bytes. The long run joins all 100 runs, so
    // both sides segment the same 300,000 bytes.
    for (int i = 0; i < 1000; ++i) shortRuns[run] += characters[random() % characters.size()];
    longRun += shortRuns[run];
  }
  double longTime = 0;
  double shortTime = 0;
  for (auto _ : state) {
    auto begin = Clock::now();
    benchmark::DoNotOptimize(hmm.segment(longRun));
    auto middle = Clock::now();
    for (const auto& run : shortRuns) benchmark::DoNotOptimize(hmm.segment(run));
    auto end = Clock::now();
    longTime += std::chrono::duration<double>(middle - begin).count();
    shortTime += std::chrono::duration<double>(end - middle).count();
  }
  const double n = double(state.iterations());
  state.counters["long_ms"] = longTime / n * 1e3;
  state.counters["short_runs_ms"] = shortTime / n * 1e3;
  // A ratio near 1 means segmentation cost grows in proportion to length.
  state.counters["time_ratio"] = longTime / shortTime;
}

void Phonemize(benchmark::State& state) {
  std::mt19937 random(3);
  static const char* const syllables[] = {"zhōng", "guó", "rén", "hǎo", "shì", "xíng", "háng", "yī", "bù",
                                          "lǜ",    "ér",  "mǎ",  "nǐ",  "wǒ",  "tā",   "de",   "le", "kàn"};
  const auto characters = ideographs();
  const auto pick = [&] { return std::string(syllables[random() % std::size(syllables)]); };
  tessaro::MandarinPinyinDict::Singles singles;
  for (const auto& c : characters) {
    std::vector<std::string> readings{pick()};
    // About one character in ten gets a second reading.
    if (random() % 10 == 0) readings.push_back(pick());
    // Single readings are keyed by the character's scalar value.
    singles[uint32_t(tessaro::MandarinText::firstScalar(c))] = readings;
  }
  tessaro::MandarinPinyinDict::Phrases phrases;
  for (int i = 0; i < 2000; ++i) {
    // Each phrase has 2 to 4 characters. A repeated key replaces the earlier phrase, so there can
    // be fewer than 2,000 phrases.
    const std::size_t length = 2 + random() % 3;
    std::string key;
    std::vector<std::string> readings;
    for (std::size_t k = 0; k < length; ++k) {
      key += characters[random() % characters.size()];
      readings.push_back(pick());
    }
    phrases[key] = readings;
  }
  auto dict = std::make_shared<const tessaro::MandarinPinyinDict>(std::move(phrases), std::move(singles));
  auto hmm = std::make_shared<const tessaro::MandarinJiebaHmm>(randomModel(random));
  const tessaro::MandarinG2P g2p(dict, hmm, nullptr);
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    // r runs from 0 to 19: 0 gives a comma, 1 a full stop, and anything else a random character.
    // That makes about one item in ten punctuation.
    const auto r = random() % 20;
    text += r == 0 ? "，" : r == 1 ? "。" : characters[random() % characters.size()];
  }
  const double count = double(tessaro::MandarinText::characters(text).size());
  for (auto _ : state) benchmark::DoNotOptimize(g2p.phonemize(text));
  state.counters["chars_per_second"] =
      benchmark::Counter(count * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// The three benchmarks report in milliseconds, and each runs as many iterations as the library
// picks.
BENCHMARK(NumberNormalizerAgainstPcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(SegmentationIsLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(Phonemize)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
