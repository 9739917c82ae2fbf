// The word-by-word pass of a rescorer set to use its BK-tree: each transcript
// word, alone or with up to three following words, asks the candidate search
// which terms it resembles.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"

#include <algorithm>
#include <numeric>

namespace tessaro {

namespace {

// Up to three following words go to the candidate search, so a span covers at most four words.
constexpr std::size_t adjacentWords = 3;
// Only the first five matches per word are written to the debug log.
constexpr std::size_t loggedMatches = 5;

}  // namespace

// Returns the transcript unchanged when there are no words or no log-probabilities. Otherwise each
// word asks findCandidateTermsForWord for terms and passes each match through the filters below.
// Surviving matches are proposed as candidates, and finalizeReplacements chooses and applies them.
VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCWordCentric(
    std::string_view transcript, const PassContext& context) const {
  const auto& words = context.words;
  if (words.empty() || context.logProbs.empty()) return {std::string(transcript), {}, false};
  if (debugMode_) {
    logPassHeader("=== VocabularyRescorer (Constrained CTC - Word-Centric) ===", context, true);
    debug("Mode: BK-tree O(W \u00D7 log V)");
  }
  std::vector<WordTiming> modifiedWords = words;
  std::set<std::int64_t> replacedIndices;
  std::vector<PendingReplacement> pending;
  std::vector<RescoringResult> replacements;

  const std::set<std::string> vocabularySet = buildVocabularyNormalizedSet();
  // A term with a lower floor of its own widens the search for every word.
  float searchFloor = context.minSimilarity;
  for (const auto& term : vocabulary_.terms())
    searchFloor = std::min(searchFloor, term.minSimilarity().value_or(context.minSimilarity));
  std::vector<std::string> normalizedWords;
  for (const auto& word : words) normalizedWords.push_back(normalizeForSimilarity(word.word));

  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& normalized = normalizedWords[k];
    if (normalized.empty()) continue;
    std::vector<std::string> adjacent;
    // Stops at the end of the transcript, after three words, or at the first word that normalizes
    // to nothing, so a span never bridges a punctuation-only word.
    for (std::size_t j = k + 1; j < words.size() && j <= k + adjacentWords && !normalizedWords[j].empty(); ++j)
      adjacent.push_back(normalizedWords[j]);
    const auto matches = findCandidateTermsForWord(normalized, adjacent, context.minSimilarity, searchFloor);
    if (debugMode_ && !matches.empty()) {
      std::string listed;
      for (std::size_t i = 0; i < std::min(matches.size(), loggedMatches); ++i)
        listed += (i > 0 ? ", " : "") + matches[i].term.text() + "(sim=" + fixed2(matches[i].similarity) +
                  ", span=" + std::to_string(matches[i].spanLength) + ")";
      debug("  '" + words[k].word + "' -> " + std::to_string(matches.size()) + " candidates: " + listed);
    }
    for (const CandidateMatch& match : matches) {
      const CustomVocabularyTerm& term = match.term;
      // Terms shorter, in characters, than the vocabulary's minimum length are never proposed.
      if (static_cast<std::int64_t>(characterCount(term.text())) < vocabulary_.minTermLength()) continue;
      // Prefers the term's CTC token ids and falls back to its plain token ids; without either,
      // the term cannot be scored.
      const auto& tokens = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
      if (!tokens || tokens->empty()) continue;
      // A span length below 1 is treated as 1, and spans that would run past the last word are
      // skipped.
      const auto span = static_cast<std::size_t>(std::max<std::int64_t>(match.spanLength, 1));
      if (k + span > words.size()) continue;
      std::vector<std::string> texts, spanWords;
      for (std::size_t i = k; i < k + span; ++i) {
        texts.push_back(words[i].word);
        spanWords.push_back(normalizedWords[i]);
      }
      const std::string phrase = joinedWithSpaces(texts);
      const std::string normalizedSpan = joinedWithSpaces(spanWords);
      // The span already reads as the term, so there is nothing to replace.
      if (normalizedSpan == normalizeForSimilarity(term.text())) continue;
      // If the span spells a vocabulary entry that is not one of this term's own forms, the span
      // is left alone. This keeps one term from overwriting another.
      if (vocabularySet.contains(normalizedSpan)) {
        const auto forms = buildNormalizedForms(term);
        if (std::none_of(forms.begin(), forms.end(),
                         [&](const NormalizedForm& form) { return form.normalized == normalizedSpan; })) {
          debug("  Skipping '" + term.text() + "': phrase '" + phrase + "' matches another vocab term");
          continue;
        }
      }
      float threshold = term.minSimilarity().value_or(context.minSimilarity);
      // Multi-word spans are raised to the floor only when their threshold is at or below it. For
      // example, 0.5 becomes 0.55, while 0.8 stays 0.8.
      if (span >= 2 && threshold <= multiWordSimilarityFloor) threshold = multiWordSimilarityFloor;
      // A single word goes through both rule sets, and the stopword rules may skip it outright. A
      // multi-word span takes only the stopword rules' adjusted threshold.
      if (span == 1) {
        threshold = checkLengthRatioRules(normalized, term.text(), match.similarity, threshold);
        if (checkStopwordRules(normalized, 1, spanWords, term.text(), match.similarity, threshold).shouldSkip) continue;
      } else {
        threshold = checkStopwordRules(normalized, static_cast<std::int64_t>(span), spanWords, term.text(),
                                       match.similarity, threshold)
                        .adjustedMinSimilarity;
      }
      if (match.similarity < threshold) continue;
      // The span's word indices run from k onward; for example, k = 2 with a span of 3 gives {2,
      // 3, 4}.
      std::vector<std::int64_t> indices(span);
      std::iota(indices.begin(), indices.end(), static_cast<std::int64_t>(k));
      // The candidate has no token range or alias. Its time runs from the first word's start to
      // the last word's end.
      propose(CTCMatchCandidate{CandidateOrigin::wordCentric, phrase, term.text(), std::nullopt, *tokens,
                                match.similarity, static_cast<std::int64_t>(span), std::move(indices), std::nullopt,
                                words[k].startTime, words[k + span - 1].endTime},
              match.similarity, context, pending);
    }
  }
  return finalizeReplacements(std::move(pending), modifiedWords, replacedIndices, replacements, context.evidence);
}

}  // namespace tessaro
