// The rescorer's candidate terms for one transcript word: the word alone, the
// word glued to the next one or two (a term the recognizer split into pieces),
// and phrases of up to four words, compared by spelling with every term, by a
// linear scan or through the BK-tree.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Glued spans shorter than this many characters are too short to be a term.
constexpr std::size_t minimumGluedThreeWordLength = 6;
// A word plus at most this many following words.
constexpr std::size_t maximumAdjacentWords = 3;
constexpr std::int64_t minimumRadiusLength = 3;

std::size_t characterCount(std::string_view text) { return UnicodeText::characterBoundaries(text).size() - 1; }

// sqrt(shorter / longer) of the two character counts: a glued string whose
// length differs from the term's is penalised.
float lengthFactor(std::string_view glued, std::string_view term) {
  const auto a = static_cast<float>(characterCount(glued));
  const auto b = static_cast<float>(characterCount(term));
  const float longer = std::max(a, b);
  if (longer == 0.0f) return 1.0f;
  return std::sqrt(std::min(a, b) / longer);
}

std::string phrase(std::string_view word, const std::vector<std::string>& adjacent, std::size_t count) {
  std::string text(word);
  for (std::size_t i = 0; i < count; ++i) text += " " + adjacent[i];
  return text;
}

float thresholdOf(const CustomVocabularyTerm& term, float minSimilarity) {
  return term.minSimilarity().value_or(minSimilarity);
}

// Best first; among equal similarities the longer span; otherwise as produced.
void sortMatches(std::vector<VocabularyRescorer::CandidateMatch>& matches) {
  std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    if (a.similarity != b.similarity) return a.similarity > b.similarity;
    return a.spanLength > b.spanLength;
  });
}

}  // namespace

std::vector<VocabularyRescorer::CandidateMatch> VocabularyRescorer::findCandidateTermsForWord(
    std::string_view normalizedWord, const std::vector<std::string>& adjacentNormalized, float minSimilarity,
    std::optional<float> searchFloor) const {
  if (normalizedWord.empty()) return {};
  if (useBKTree_ && bkTree_) return treeCandidates(*bkTree_, normalizedWord, adjacentNormalized, minSimilarity, searchFloor);
  return linearCandidates(normalizedWord, adjacentNormalized, minSimilarity);
}

std::vector<VocabularyRescorer::CandidateMatch> VocabularyRescorer::linearCandidates(
    std::string_view word, const std::vector<std::string>& adjacent, float minSimilarity) const {
  std::vector<CandidateMatch> matches;
  auto keep = [&](const CustomVocabularyTerm& term, float similarity, std::int64_t span) {
    if (similarity >= thresholdOf(term, minSimilarity)) matches.push_back({term, similarity, span});
  };
  for (const auto& term : vocabulary_.terms()) {
    const std::string normalized = normalizeForSimilarity(term.text());
    if (normalized.empty()) continue;
    if (spaceSeparatedWordCount(normalized) == 1) {
      keep(term, stringSimilarity(word, normalized), 1);
      if (!adjacent.empty() && !adjacent[0].empty()) {
        const std::string glued = std::string(word) + adjacent[0];
        keep(term, stringSimilarity(glued, normalized) * lengthFactor(glued, normalized), 2);
      }
      if (adjacent.size() >= 2 && !adjacent[0].empty() && !adjacent[1].empty()) {
        const std::string glued = std::string(word) + adjacent[0] + adjacent[1];
        if (characterCount(glued) >= minimumGluedThreeWordLength)
          keep(term, stringSimilarity(glued, normalized) * lengthFactor(glued, normalized), 3);
      }
    } else {
      const std::size_t longest = std::min(maximumAdjacentWords, adjacent.size());
      for (std::size_t k = 1; k <= longest; ++k)
        keep(term, stringSimilarity(phrase(word, adjacent, k), normalized), static_cast<std::int64_t>(k + 1));
    }
  }
  sortMatches(matches);
  return matches;
}

std::vector<VocabularyRescorer::CandidateMatch> VocabularyRescorer::treeCandidates(
    const BKTree& tree, std::string_view word, const std::vector<std::string>& adjacent, float minSimilarity,
    std::optional<float> searchFloor) const {
  const double fraction = 1.0 - static_cast<double>(std::min(minSimilarity, searchFloor.value_or(minSimilarity)));
  auto radiusFor = [&](std::string_view query) -> std::int64_t {
    const auto length = std::max<std::int64_t>(minimumRadiusLength, static_cast<std::int64_t>(characterCount(query)));
    const double wanted = std::trunc(fraction * static_cast<double>(length));
    // A negative radius finds nothing; NaN (an undefined threshold) searches exact matches only.
    if (std::isnan(wanted)) return std::min<std::int64_t>(0, bkTreeMaxDistance_);
    return std::min(bkTreeMaxDistance_, static_cast<std::int64_t>(std::clamp(wanted, -1.0, 1e9)));
  };
  std::vector<CandidateMatch> matches;
  auto searchAndKeep = [&](const std::string& query, std::int64_t span, bool scaled) {
    for (const auto& result : tree.search(query, radiusFor(query))) {
      float similarity = stringSimilarity(query, result.normalizedText);
      if (scaled) similarity *= lengthFactor(query, result.normalizedText);
      if (similarity >= thresholdOf(result.term, minSimilarity)) matches.push_back({result.term, similarity, span});
    }
  };
  searchAndKeep(std::string(word), 1, false);
  if (!adjacent.empty()) {
    if (!adjacent[0].empty()) searchAndKeep(std::string(word) + adjacent[0], 2, true);
    if (adjacent.size() >= 2 && !adjacent[0].empty() && !adjacent[1].empty()) {
      const std::string glued = std::string(word) + adjacent[0] + adjacent[1];
      if (characterCount(glued) >= minimumGluedThreeWordLength) searchAndKeep(glued, 3, true);
    }
    const std::size_t longest = std::min<std::size_t>(4, adjacent.size() + 1);
    for (std::size_t n = 2; n <= longest; ++n) searchAndKeep(phrase(word, adjacent, n - 1), static_cast<std::int64_t>(n), false);
  }
  sortMatches(matches);
  return matches;
}

}  // namespace tessaro
