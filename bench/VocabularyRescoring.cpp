// Vocabulary rescoring of one window: ctcTokenRescore over a 40-word
// transcript and a 188-frame matrix (15 s), against the keyword spotter's
// vocabulary scan of the same matrix and vocabulary, which the boosting
// session runs before every rescoring anyway. Terms have two aliases each;
// a few transcript words are misspellings of terms, so candidates reach the
// CTC comparison as in real use.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace tessaro;
using Clock = std::chrono::steady_clock;

// Converts each hand-timed duration to seconds, for the per-round millisecond counters.
double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// One past the last piece id, so each matrix row has 1025 entries.
constexpr std::int64_t blankId = 1024;  // 1024 pieces and the blank
// 188 frames of 0.08 s each span 15.04 s.
constexpr std::size_t frames = 188;
constexpr double frameDuration = 0.08;
constexpr std::size_t transcriptWords = 40;

// Pieces: "▁" 0, letters 1…26, "▁" + letter 27…52, letter pairs from 53 on.
std::shared_ptr<const CtcTokenizer> tokenizer() {
  // Built once and shared by every case and run.
  static const auto built = [] {
    std::map<std::string, std::int64_t> vocab{{"\u2581", 0}};
    std::vector<BpeTokenizer::Merge> merges;
    std::int64_t next = 1;
    // Single letters take ids 1 to 26.
    for (char c = 'a'; c <= 'z'; ++c) vocab[std::string(1, c)] = next++;
    // "▁" plus each letter takes ids 27 to 52, each with a merge from "▁" and the letter.
    for (char c = 'a'; c <= 'z'; ++c) {
      vocab["\u2581" + std::string(1, c)] = next++;
      merges.emplace_back("\u2581", std::string(1, c));
    }
    // Second letters step by three (a, d, g, … y), giving 9 per first letter, so 26 × 9 = 234
    // pairs take ids 53 to 286, well below the blank.
    for (char a = 'a'; a <= 'z' && next < blankId; ++a)
      for (char b = 'a'; b <= 'z' && next < blankId; b += 3) {
        vocab[std::string{a, b}] = next++;
        merges.emplace_back(std::string(1, a), std::string(1, b));
      }
    return std::make_shared<const CtcTokenizer>(std::make_shared<const BpeTokenizer>(vocab, merges,
                                                                                      std::map<std::string, std::int64_t>{}));
  }();
  return built;
}

const std::vector<std::string> syllables{"ka", "ro", "tes", "sa", "min", "dor", "lu", "vi", "nex", "pra",
                                         "qu", "ent", "ol", "bri", "gan", "ze", "u", "tor", "ap", "mi"};

// Concatenates syllableCount random syllables.
std::string makeWord(std::mt19937& random, std::size_t syllableCount) {
  std::string word;
  for (std::size_t i = 0; i < syllableCount; ++i) word += syllables[random() % syllables.size()];
  return word;
}

// One letter changed.
std::string misspelled(std::mt19937& random, std::string word) {
  // Writes a random letter at a random position; it can draw the letter already there, leaving the
  // word unchanged.
  word[random() % word.size()] = static_cast<char>('a' + random() % 26);
  return word;
}

// Log-softmax rows of random logits, the blank usually likeliest as in speech.
const CtcKeywordSpotter::LogProbs& matrix() {
  static const auto built = [] {
    // A fixed seed, so every run scores the same matrix.
    std::mt19937 random(188);
    std::normal_distribution<float> logit(0.0f, 2.0f);
    CtcKeywordSpotter::LogProbs raw(frames, std::vector<float>(blankId + 1));
    for (auto& row : raw) {
      for (float& value : row) value = logit(random);
      // Three rows in four get +8 on the blank, so the blank usually wins that frame.
      if (random() % 4 != 0) row[blankId] += 8.0f;
    }
    return CtcKeywordSpotter::applyLogSoftmax(raw, blankId, 1.0f, 0.0f);
  }();
  return built;
}

struct Case {
  CustomVocabularyContext vocabulary;
  std::string transcript;
  std::vector<TokenTiming> timings;
};

const Case& caseOf(std::size_t terms) {
  // One case per term count, built on first use and kept for the whole process.
  static std::map<std::size_t, std::unique_ptr<Case>> built;
  auto& slot = built[terms];
  if (slot) return *slot;
  // Seeded from the term count, so each size always gets the same terms and transcript.
  std::mt19937 random(static_cast<unsigned>(terms) + 30);
  std::vector<CustomVocabularyTerm> vocabularyTerms;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < terms; ++i) {
    // Two to four syllables.
    std::string text = makeWord(random, 2 + random() % 3);
    // Capitalises the first letter by ASCII arithmetic, which holds because every syllable is
    // lower-case.
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    // Two aliases per term: a one-letter misspelling and an unrelated three-syllable word.
    std::vector<std::string> aliases{misspelled(random, text), makeWord(random, 3)};
    // Each term carries its own token ids, encoded with the shared tokenizer.
    vocabularyTerms.emplace_back(text, 10.0f, aliases, std::nullopt, tokenizer()->encode(text));
    texts.push_back(text);
  }
  std::vector<std::string> words;
  // Positions 3, 13, 23 and 33 hold misspellings of terms; the other 36 words are one or two
  // syllables.
  for (std::size_t i = 0; i < transcriptWords; ++i)
    words.push_back(i % 10 == 3 ? misspelled(random, texts[random() % texts.size()]) : makeWord(random, 1 + random() % 2));
  Case made{CustomVocabularyContext(std::move(vocabularyTerms), 0.5f, -12.0f, 0.5f, 0.54f, 3), "", {}};
  // 188 × 0.08 / 40 = 0.376 s per word, so the words evenly cover the matrix.
  const double wordSeconds = static_cast<double>(frames) * frameDuration / static_cast<double>(transcriptWords);
  for (std::size_t i = 0; i < words.size(); ++i) {
    made.transcript += (i ? " " : "") + words[i];
    // Word i is timed from i × 0.376 s to (i + 1) × 0.376 s, its piece text prefixed with "▁".
    made.timings.push_back({"\u2581" + words[i], 0, static_cast<double>(i) * wordSeconds,
                            static_cast<double>(i + 1) * wordSeconds, 1.0f});
  }
  slot = std::make_unique<Case>(std::move(made));
  return *slot;
}

void RescoreAgainstVocabularyScan(benchmark::State& state) {
  const auto terms = static_cast<std::size_t>(state.range(0));
  const Case& c = caseOf(terms);
  // Built with empty models, since here it only scans the given log-probabilities.
  const CtcKeywordSpotter spotter(CtcModels{}, blankId);
  const VocabularyRescorer rescorer(spotter, c.vocabulary, tokenizer(), VocabularyRescorer::Config{});
  // Settings picked by the vocabulary's size, supplying the weight and the similarity floor.
  const auto tier = ContextBiasingConstants::rescorerConfig(static_cast<std::int64_t>(terms));
  double ours = 0, peer = 0;
  std::size_t replaced = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    // Only this rescoring call lies inside the first timed span.
    const auto output = rescorer.ctcTokenRescore(c.transcript, c.timings, matrix(), frameDuration, tier.cbw, 0.5,
                                                 tier.minSimilarity);
    ours += seconds(Clock::now() - start);
    replaced += output.replacements.size();
    start = Clock::now();
    // The scan is timed separately, over the same matrix and vocabulary.
    benchmark::DoNotOptimize(spotter.spotKeywordsFromLogProbs(matrix(), frameDuration, c.vocabulary).detections.size());
    peer += seconds(Clock::now() - start);
  }
  const double rounds = double(state.iterations());
  // Candidates are counted once, outside both timed spans.
  state.counters["candidates"] = double(rescorer
                                            .ctcTokenEvaluateCandidates(c.transcript, c.timings, matrix(), frameDuration,
                                                                        tier.cbw, 0.5, tier.minSimilarity)
                                            .candidates.size());
  state.counters["rescore_ms"] = ours / rounds * 1e3;
  state.counters["scan_ms"] = peer / rounds * 1e3;
  // Rescoring time over scan time, e.g. 3 ms against 2 ms gives 1.5.
  state.counters["rescore_per_scan"] = ours / peer;
  state.counters["replacements"] = double(replaced) / rounds;
}
// Vocabularies of 10, 100 and 1000 terms.
BENCHMARK(RescoreAgainstVocabularyScan)->Arg(10)->Arg(100)->Arg(1000)->ArgName("terms")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
