// The spotter rescue: terms the CTC keyword spotter hears in the audio become
// candidates over the words recognised at that moment, even when their
// spelling is far from the term's (a misrecognition in other words).

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Handed to the spotter as the lowest detection score it is asked for.
constexpr float rescueMinimumScore = -10.0f;
// A detection whose words number more than this, or none, is skipped.
constexpr std::size_t longestRescuedSpan = 4;

}  // namespace

// Runs the spotter over the pass's log-probabilities and tries detections from the highest score
// down. Each detection is mapped onto the words timed under it. The term is proposed for those
// words when they don't already spell a vocabulary entry, are not all stopwords, and resemble one
// of the term's forms enough. Candidates reach propose with their similarity as the score.
void VocabularyRescorer::collectSpotterAnchoredCandidates(const PassContext& context,
                                                          const std::set<std::string>& vocabularyNormalizedSet,
                                                          std::vector<PendingReplacement>& pendingReplacements) const {
  auto detections = spotter_.spotKeywordsFromLogProbs(context.logProbs, context.frameDuration, vocabulary_,
                                                      rescueMinimumScore)
                        .detections;
  if (detections.empty()) return;
  // The sort is stable, so equal scores keep the spotter's order, and the best-scoring detection
  // of a term over a span claims its key first.
  std::stable_sort(detections.begin(), detections.end(),
                   [](const auto& a, const auto& b) { return a.score > b.score; });

  const auto& words = context.words;
  std::set<std::string> seenKeys;
  for (const auto& detection : detections) {
    const CustomVocabularyTerm& term = detection.term;
    // Terms shorter than the vocabulary's minimum length, counted in characters, are never
    // rescued.
    if (static_cast<std::int64_t>(characterCount(term.text())) < vocabulary_.minTermLength()) continue;
    // A time range that overlaps no word falls back to the word nearest its middle, so span is
    // empty only when there are no words or the range is not forward.
    const std::vector<std::int64_t> span = wordIndices(words, detection.startTime, detection.endTime);
    if (span.empty() || span.size() > longestRescuedSpan) continue;
    // The same term over the same words is tried once.
    const std::string key =
        term.textLowercased() + ":" + std::to_string(span.front()) + ":" + std::to_string(span.size());
    if (!seenKeys.insert(key).second) continue;

    std::vector<std::string> texts, normalizedWords;
    for (std::int64_t index : span) {
      texts.push_back(words[static_cast<std::size_t>(index)].word);
      normalizedWords.push_back(normalizeForSimilarity(texts.back()));
    }
    const std::string phrase = joinedWithSpaces(texts);
    // The whole phrase is normalized as one string, besides each word alone.
    const std::string normalized = normalizeForSimilarity(phrase);
    const std::vector<NormalizedForm> forms = buildNormalizedForms(term);
    const bool isAForm = std::any_of(forms.begin(), forms.end(),
                                     [&](const NormalizedForm& form) { return form.normalized == normalized; });
    // The transcript already spells a vocabulary entry there.
    if (vocabularyNormalizedSet.contains(normalized) || isAForm || normalized == normalizeForSimilarity(term.text()))
      continue;
    // CTC token ids are preferred and the plain token ids are the fallback. A term with neither
    // can't be scored acoustically and is skipped.
    const auto& tokens = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokens || tokens->empty()) continue;
    const auto isStopword = [](const std::string& word) { return stopwords().contains(word); };
    // Spans made only of stopwords are left alone, however strongly the spotter hears the term
    // there.
    if (std::all_of(normalizedWords.begin(), normalizedWords.end(), isStopword)) continue;

    // Similarity starts at zero, so a span with no positive similarity to any form keeps no alias.
    float best = 0;
    std::optional<std::string> alias;
    for (const auto& form : forms)
      if (const float similarity = stringSimilarity(normalized, form.normalized); similarity > best) {
        best = similarity;
        alias = form.matchedAlias;
      }
    // Single words and longer spans have separate config floors, and the term's own minimum can
    // only raise them. A term minimum of 0.8 over a config floor of 0.6 gives 0.8.
    const float configFloor =
        span.size() == 1 ? config_.spotterRescueMinSimilarity : config_.spotterRescueMultiWordMinSimilarity;
    const float floor = std::max(term.minSimilarity().value_or(0.0f), configFloor);
    if (best < floor) {
      debug("  [SPOTTER-RESCUE] Skipping '" + term.text() + "' over '" + phrase + "': similarity " + fixed2(best) +
            " < floor " + fixed2(floor) + " (span=" + std::to_string(span.size()) + ")");
      continue;
    }
    debug("  [SPOTTER-RESCUE] '" + phrase + "' \u2192 '" + term.text() + "' spotter=" + fixed2(detection.score) +
          ", sim=" + fixed2(best));
    const auto& first = words[static_cast<std::size_t>(span.front())];
    const auto& last = words[static_cast<std::size_t>(span.back())];
    // The candidate runs from the first word's start to the last word's end.
    propose(CTCMatchCandidate{CandidateOrigin::spotterRescue, phrase, term.text(), alias, *tokens, best,
                              static_cast<std::int64_t>(span.size()), span, std::nullopt, first.startTime,
                              last.endTime},
            best, context, pendingReplacements);
  }
}

// Returns the indices of the first run of consecutive words that overlap [start, end], counting
// words that only touch an edge. When none overlaps, it returns the one word whose midpoint is
// nearest the range's midpoint. No words, or an end that is not after start (NaN included), give
// none.
std::vector<std::int64_t> VocabularyRescorer::wordIndices(const std::vector<WordTiming>& words, double start,
                                                          double end) {
  if (words.empty() || !(start < end)) return {};
  std::vector<std::int64_t> taken;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Words are taken in time order: those ending before the range are passed over, and the first
    // that starts after it ends the scan.
    if (words[i].endTime < start) continue;
    if (words[i].startTime > end) break;
    taken.push_back(static_cast<std::int64_t>(i));
  }
  if (!taken.empty()) {
    // The first run of consecutive words.
    std::size_t length = 1;
    while (length < taken.size() && taken[length] == taken[length - 1] + 1) ++length;
    taken.resize(length);
    return taken;
  }
  // For a range of 1.0 to 1.4 s the midpoint is 1.2. Word midpoints of 0.5 and 1.8 are 0.7 and 0.6
  // away, so the second word wins. On a tie the earlier word stays, since the comparison is
  // strict.
  const double middle = (start + end) / 2;
  std::size_t nearest = 0;
  double nearestDistance = INFINITY;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const double distance = std::abs((words[i].startTime + words[i].endTime) / 2 - middle);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = i;
    }
  }
  return {static_cast<std::int64_t>(nearest)};
}

}  // namespace tessaro
