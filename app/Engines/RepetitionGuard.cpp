#include "app/Engines/RepetitionGuard.h"

#include "app/Engines/FuzzyRun.h"
#include "app/Engines/ParallelList.h"
#include "app/Engines/RepetitionText.h"
#include "app/Engines/WordDistance.h"

#include <algorithm>

namespace tolvane::RepetitionGuard {

namespace {

constexpr std::size_t minimumSentencesToCollapse = 3;
constexpr std::size_t minimumSentenceWords = 4;
constexpr std::size_t minimumClauseSearchWords = 15;

// Two neighbouring sentences that are near-copies of each other.
bool similarSentences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() < minimumSentenceWords || b.size() < minimumSentenceWords) return false;
  const int limit = static_cast<int>(std::min(a.size(), b.size()) / 4);
  return similar(a, b, limit);
}

bool equalRanges(const std::vector<std::string>& keys, std::size_t a, std::size_t b, std::size_t length) {
  return std::equal(keys.begin() + static_cast<std::ptrdiff_t>(a), keys.begin() + static_cast<std::ptrdiff_t>(a + length),
                    keys.begin() + static_cast<std::ptrdiff_t>(b));
}

// Sentences with the words of their keys.
struct SentenceList {
  std::vector<Sentence> sentences;
  std::vector<std::vector<std::string>> words;

  explicit SentenceList(std::string_view text) : sentences(normalizedSentences(text)) {
    words.reserve(sentences.size());
    for (const Sentence& sentence : sentences) words.push_back(RepetitionGuard::words(sentence.key));
  }
};

// Whether `next` joins the group [first, last] of consecutive sentences.
using Belongs = bool (*)(const SentenceList&, std::size_t first, std::size_t last, std::size_t next);
// Whether a group [first, end) of at least three sentences of at least 4 words
// is a loop to collapse.
using Loops = bool (*)(const SentenceList&, std::size_t first, std::size_t end);

// The groups of consecutive sentences, each as [first, end).
std::vector<std::pair<std::size_t, std::size_t>> sentenceGroups(const SentenceList& list, Belongs belongs) {
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  const std::size_t count = list.sentences.size();
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    while (end < count && belongs(list, first, end - 1, end)) ++end;
    groups.emplace_back(first, end);
    first = end;
  }
  return groups;
}

bool isLoopGroup(const SentenceList& list, std::pair<std::size_t, std::size_t> group, Loops loops) {
  const auto [first, end] = group;
  return end - first >= minimumRun && list.words[first].size() >= minimumSentenceWords && loops(list, first, end);
}

// A chain of near-copies whose sentences fill one place with a new word each
// is a dictated list, not a loop.
bool isNearLoop(const SentenceList& list, std::size_t first, std::size_t end) {
  return !isParallelList({list.words.begin() + static_cast<std::ptrdiff_t>(first),
                          list.words.begin() + static_cast<std::ptrdiff_t>(end)});
}

bool isSimilarToLast(const SentenceList& list, std::size_t, std::size_t last, std::size_t next) {
  // A chain: each sentence is compared with its neighbour, not with the first.
  return similarSentences(list.words[last], list.words[next]);
}

// Keeps only the first sentence of each group that loops. Returns the text
// unchanged when nothing is removed: rebuilding a text that holds no loop
// would only lose its ellipses and trailing white space.
std::string collapsingSentenceGroups(std::string_view text, Belongs belongs, Loops loops) {
  const SentenceList list(text);
  if (list.sentences.size() < minimumSentencesToCollapse) return std::string(text);
  std::string rebuilt;
  bool collapsed = false;
  for (const auto& group : sentenceGroups(list, belongs)) {
    if (isLoopGroup(list, group, loops)) {
      rebuilt += list.sentences[group.first].raw;
      collapsed = true;
    } else {
      for (std::size_t i = group.first; i < group.second; ++i) rebuilt += list.sentences[i].raw;
    }
  }
  return collapsed ? rebuilt : std::string(text);
}

}  // namespace

bool hasRepetitionLoop(std::string_view text) {
  const std::vector<Sentence> sentences = normalizedSentences(text);
  std::size_t repeats = 0;
  for (std::size_t i = 1; i < sentences.size(); ++i) {
    const bool extends = sentences[i].key == sentences[i - 1].key &&
                         words(sentences[i].key).size() >= minimumSentenceWords;
    repeats = extends ? repeats + 1 : 0;
    if (repeats + 1 >= minimumRun) return true;
  }
  return false;
}

bool hasFuzzySentenceLoop(std::string_view text) {
  const SentenceList list(text);
  const auto groups = sentenceGroups(list, isSimilarToLast);
  return std::any_of(groups.begin(), groups.end(),
                     [&](const auto& group) { return isLoopGroup(list, group, isNearLoop); });
}

bool hasClauseLevelRepetition(std::string_view text) {
  const std::vector<std::string> w = normalizedWords(text);
  const std::size_t n = w.size();
  if (n < minimumClauseSearchWords) return false;
  for (std::size_t length = std::min(n / 3, longestClause); length >= shortestClause; --length) {
    std::size_t equalPairs = 0;
    // Chunk k covers words [k·L, k·L + L); the last one may be shorter and
    // then never equals a full chunk.
    for (std::size_t chunk = 0; chunk + length < n; chunk += length) {
      const std::size_t next = chunk + length;
      const bool equal = next + length <= n && equalRanges(w, chunk, next, length);
      equalPairs = equal ? equalPairs + 1 : 0;
      if (equalPairs + 1 >= minimumRun) return true;
    }
  }
  return false;
}

bool hasFuzzyClauseLoop(std::string_view text) { return fuzzyRun(normalizedWords(text)).has_value(); }

bool hasLoop(std::string_view text) {
  return hasRepetitionLoop(text) || hasFuzzySentenceLoop(text) || hasClauseLevelRepetition(text) ||
         hasFuzzyClauseLoop(text);
}

std::string collapsingRepetitionLoops(std::string_view text) {
  return collapsingSentenceGroups(
      text,
      [](const SentenceList& list, std::size_t first, std::size_t, std::size_t next) {
        return list.sentences[next].key == list.sentences[first].key;
      },
      [](const SentenceList&, std::size_t, std::size_t) { return true; });
}

std::string collapsingFuzzySentenceLoops(std::string_view text) {
  return collapsingSentenceGroups(text, isSimilarToLast, isNearLoop);
}

std::string collapsingClauseLevelLoops(std::string_view text) {
  const std::optional<std::vector<Token>> found = tokens(text);
  if (!found) return std::string(text);
  const std::vector<Token>& t = *found;
  const std::size_t n = t.size();
  if (n < minimumClauseSearchWords) return std::string(text);
  std::vector<std::string> keys;
  keys.reserve(n);
  for (const Token& token : t) keys.push_back(token.key);

  for (std::size_t length = std::min(n / 3, longestClause); length >= shortestClause; --length) {
    for (std::size_t start = 0; start + 2 * length <= n; ++start) {
      std::size_t copies = 1;
      for (std::size_t next = start + length; next + length <= n && equalRanges(keys, start, next, length);
           next += length) {
        ++copies;
      }
      if (copies < minimumRun) continue;
      // The clause may itself be a shorter phrase repeated ("a b c d e a b c d
      // e" as L = 10): keep a single period of it.
      std::size_t period = length;
      for (std::size_t g = shortestClause; g <= length / 2; ++g) {
        if (length % g != 0) continue;
        bool periodic = true;
        for (std::size_t k = g; k < length && periodic; ++k) periodic = keys[start + k] == keys[start + k % g];
        if (periodic) {
          period = g;
          break;
        }
      }
      const std::size_t keepEnd = start + period;
      std::size_t skipEnd = keepEnd;
      while (skipEnd + period <= n && equalRanges(keys, start, skipEnd, period)) skipEnd += period;
      return joinedWithout(t, keepEnd, skipEnd);
    }
  }
  return std::string(text);
}

std::string collapsingFuzzyClauseLoops(std::string_view text) {
  const std::optional<std::vector<Token>> found = tokens(text);
  if (!found) return std::string(text);
  std::vector<std::string> keys;
  keys.reserve(found->size());
  for (const Token& token : *found) keys.push_back(token.key);
  const std::optional<FuzzyRun> run = fuzzyRun(keys);
  if (!run) return std::string(text);
  return joinedWithout(*found, run->repeatStart, run->runEnd);
}

std::string collapsingLoops(std::string_view text) {
  std::string result = collapsingRepetitionLoops(text);
  result = collapsingFuzzySentenceLoops(result);
  result = collapsingClauseLevelLoops(result);
  return collapsingFuzzyClauseLoops(result);
}

}  // namespace tolvane::RepetitionGuard
