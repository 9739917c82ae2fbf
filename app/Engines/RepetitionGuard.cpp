#include "app/Engines/RepetitionGuard.h"

#include "app/Engines/FuzzyRun.h"
#include "app/Engines/RepetitionText.h"
#include "app/Engines/WordDistance.h"

#include <algorithm>

namespace tolvane::RepetitionGuard {

namespace {

constexpr std::size_t minimumSentencesToCollapse = 3;
constexpr std::size_t minimumRun = 3;
constexpr std::size_t minimumSentenceWords = 4;
constexpr std::size_t minimumClauseSearchWords = 15;
constexpr std::size_t longestClause = 20;
constexpr std::size_t shortestClause = 5;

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
};

// Groups consecutive sentences while `belongs(list, groupFirst, groupLast,
// next)`; a group of three or more whose first sentence has at least 4 words
// keeps only that first sentence. Returns the text unchanged when nothing is
// removed: rebuilding a text that holds no loop would only lose its ellipses
// and trailing white space.
using Belongs = bool (*)(const SentenceList&, std::size_t first, std::size_t last, std::size_t next);

std::string collapsingSentenceGroups(std::string_view text, Belongs belongs) {
  SentenceList list{normalizedSentences(text), {}};
  const std::size_t count = list.sentences.size();
  if (count < minimumSentencesToCollapse) return std::string(text);
  list.words.reserve(count);
  for (const Sentence& sentence : list.sentences) list.words.push_back(words(sentence.key));

  std::string rebuilt;
  bool collapsed = false;
  std::size_t groupStart = 0;
  while (groupStart < count) {
    std::size_t groupEnd = groupStart + 1;
    while (groupEnd < count && belongs(list, groupStart, groupEnd - 1, groupEnd)) ++groupEnd;
    if (groupEnd - groupStart >= minimumRun && list.words[groupStart].size() >= minimumSentenceWords) {
      rebuilt += list.sentences[groupStart].raw;
      collapsed = true;
    } else {
      for (std::size_t i = groupStart; i < groupEnd; ++i) rebuilt += list.sentences[i].raw;
    }
    groupStart = groupEnd;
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
  const std::vector<Sentence> sentences = normalizedSentences(text);
  std::size_t similarPairs = 0;
  for (std::size_t i = 1; i < sentences.size(); ++i) {
    similarPairs = similarSentences(words(sentences[i - 1].key), words(sentences[i].key)) ? similarPairs + 1 : 0;
    if (similarPairs + 1 >= minimumRun) return true;
  }
  return false;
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
  return collapsingSentenceGroups(text, [](const SentenceList& list, std::size_t first, std::size_t, std::size_t next) {
    return list.sentences[next].key == list.sentences[first].key;
  });
}

std::string collapsingFuzzySentenceLoops(std::string_view text) {
  // A chain: each sentence is compared with its neighbour, not with the first.
  return collapsingSentenceGroups(text, [](const SentenceList& list, std::size_t, std::size_t last, std::size_t next) {
    return similarSentences(list.words[last], list.words[next]);
  });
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
