// The pass every rescorer of the system runs: term by term, the transcript
// spans that resemble the term in writing (phrases of several words, single
// words, and words the recognizer split in two or three) become candidates,
// then the spotter rescue adds the terms the CTC model hears.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/NormalizedSimilarity.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace tessaro {

namespace {

// A following word this close to a form is a word of its own, not a piece to glue.
constexpr float standaloneFormSimilarity = 0.9f;
// Gluing the next word on is tried only for terms of at least this many characters.
constexpr std::size_t minimumGluedTwoTermLength = 4;
// Gluing two following words needs terms of at least this many characters.
constexpr std::size_t minimumGluedThreeTermLength = 8;
// Multi-word spans are tried up to this many words.
constexpr std::size_t longestSpan = 4;

// Returns count consecutive indices starting at first: indicesFrom(3, 2) gives 3 and 4.
std::vector<std::int64_t> indicesFrom(std::size_t first, std::size_t count) {
  std::vector<std::int64_t> indices(count);
  std::iota(indices.begin(), indices.end(), static_cast<std::int64_t>(first));
  return indices;
}

}  // namespace

// Writes the pass's title, sizes and settings to the debug log. Outside debug mode it returns
// before any of these strings is built.
void VocabularyRescorer::logPassHeader(std::string_view title, const PassContext& context,
                                       bool withVocabulary) const {
  if (!debugMode_) return;
  debug(std::string(title));
  debug("Words: " + std::to_string(context.words.size()) + ", Frames: " + std::to_string(context.logProbs.size()) +
        (withVocabulary ? ", Vocab: " + std::to_string(vocabulary_.terms().size()) : std::string()));
  debug("Frame duration: " + fixed4(context.frameDuration) + "s");
  debug("CBW: " + floatText(context.cbw) + ", Margin: " + doubleText(context.marginSeconds) +
        "s, MinSimilarity: " + floatText(context.minSimilarity));
}

// No words or no frames give the transcript back unchanged, with no replacements. Otherwise each
// word's normalized text and character counts are computed once for all terms. Then each term that
// is long enough and has tokens is searched, spotter-rescue candidates may be added, and every
// pending candidate goes to finalizeReplacements.
VocabularyRescorer::RescoreOutput VocabularyRescorer::rescoreWithConstrainedCTCTermCentric(
    std::string_view transcript, const PassContext& context) const {
  if (context.words.empty() || context.logProbs.empty()) return {std::string(transcript), {}, false};
  logPassHeader("=== VocabularyRescorer (Constrained CTC - Term-Centric) ===", context, false);
  std::vector<WordTiming> modifiedWords = context.words;
  std::set<std::int64_t> replacedIndices;
  std::vector<PendingReplacement> pending;
  std::vector<RescoringResult> replacements;

  // Normalized spellings of the whole vocabulary, used to keep a span that already spells some
  // entry from being replaced.
  const std::set<std::string> vocabularySet = buildVocabularyNormalizedSet();
  std::vector<std::string> normalizedWords;
  normalizedWords.reserve(context.words.size());
  for (const auto& word : context.words) normalizedWords.push_back(normalizeForSimilarity(word.word));
  std::vector<CharacterCounts> wordCounts;
  wordCounts.reserve(normalizedWords.size());
  for (const auto& word : normalizedWords) wordCounts.push_back(CharacterCounts::of(word));

  for (const CustomVocabularyTerm& term : vocabulary_.terms()) {
    const auto length = static_cast<std::int64_t>(characterCount(term.text()));
    if (length < vocabulary_.minTermLength()) {
      debug("  Skipping '" + term.text() + "': too short (" + std::to_string(length) + " < " +
            std::to_string(vocabulary_.minTermLength()) + " chars)");
      continue;
    }
    const auto& tokens = term.ctcTokenIds() ? term.ctcTokenIds() : term.tokenIds();
    if (!tokens || tokens->empty()) continue;
    searchTermCentric(term, *tokens, normalizedWords, wordCounts, vocabularySet, context, pending);
  }
  // The spotter rescue runs only when it is enabled and the vocabulary has no more terms than the
  // large-vocabulary threshold.
  if (config_.spotterRescueEnabled &&
      static_cast<std::int64_t>(vocabulary_.terms().size()) <= ContextBiasingConstants::largeVocabThreshold)
    collectSpotterAnchoredCandidates(context, vocabularySet, pending);
  return finalizeReplacements(std::move(pending), modifiedWords, replacedIndices, replacements, context.evidence);
}

// Measures transcript spans against the term's normalized forms in two passes. The first compares
// phrases of several words with the multi-word forms. The second compares each word, alone or
// glued to the next one or two, with the single-word forms. A span that reaches its threshold goes
// to propose with its best similarity and the alias of the form that gave it.
void VocabularyRescorer::searchTermCentric(const CustomVocabularyTerm& term, const std::vector<std::int64_t>& tokens,
                                           const std::vector<std::string>& normalizedWords,
                                           const std::vector<CharacterCounts>& wordCounts,
                                           const std::set<std::string>& vocabularySet, const PassContext& context,
                                           std::vector<PendingReplacement>& pending) const {
  const std::vector<NormalizedForm> forms = buildNormalizedForms(term);
  if (forms.empty()) return;
  std::vector<const NormalizedForm*> multiWordForms, singleWordForms;
  std::set<std::string> formTexts;
  for (const auto& form : forms) {
    (form.wordCount > 1 ? multiWordForms : singleWordForms).push_back(&form);
    formTexts.insert(form.normalized);
  }
  const std::string canonical = normalizeForSimilarity(term.text());
  // A term's own minimum similarity overrides the pass's minimum.
  const float ownThreshold = term.minSimilarity().value_or(context.minSimilarity);
  // Multi-word spans never use a threshold below multiWordSimilarityFloor. With a floor of 0.75,
  // an own threshold of 0.6 becomes 0.75, while 0.85 stays 0.85.
  const float spanThreshold = ownThreshold <= multiWordSimilarityFloor ? multiWordSimilarityFloor : ownThreshold;
  const auto& words = context.words;
  const std::size_t wordCount = words.size();
  // A form that cannot beat the best so far, or cannot reach what a
  // proposal needs (every proposal needs at least the term's own
  // threshold), is not measured. Debugging also measures forms below the
  // threshold, so that its lines name the spans a full measurement finds.
  const float neededFloor = debugMode_ ? -std::numeric_limits<float>::infinity() : ownThreshold;
  const float neededSpanFloor = debugMode_ ? -std::numeric_limits<float>::infinity() : spanThreshold;
  std::vector<CharacterCounts> formCounts;
  for (const auto& form : forms) formCounts.push_back(CharacterCounts::of(form.normalized));
  // Looks up a form's counts by its position in forms, so it only works for references into forms
  // itself.
  auto countsOf = [&](const NormalizedForm& form) -> const CharacterCounts& {
    return formCounts[static_cast<std::size_t>(&form - forms.data())];
  };
  // Raises best and alias when the text beats best against the form, and returns whether it did.
  // The counts check first rules out forms that can't exceed best or reach floor, sparing the full
  // measurement.
  auto improve = [&](std::string_view text, const CharacterCounts& counts, const NormalizedForm& form, float floor,
                     float& best, std::optional<std::string>& alias) {
    if (!similarityMayReach(counts, countsOf(form), best, floor)) return false;
    const float similarity = normalizedSimilarity(text, form.normalized);
    if (similarity <= best) return false;
    best = similarity;
    alias = form.matchedAlias;
    return true;
  };
  // A span that spells another term's form, and none of this term's, belongs to that term and is
  // skipped.
  auto spellsAnotherTerm = [&](const std::string& normalized) {
    return vocabularySet.contains(normalized) && !formTexts.contains(normalized);
  };
  auto phraseOf = [&](std::size_t first, std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < first + count; ++i) texts.push_back(words[i].word);
    return joinedWithSpaces(texts);
  };
  auto candidateOf = [&](CandidateOrigin origin, std::string phrase, std::optional<std::string> alias,
                         float similarity, std::size_t first, std::size_t count) {
    return CTCMatchCandidate{origin, std::move(phrase), term.text(), std::move(alias), tokens, similarity,
                             static_cast<std::int64_t>(count), indicesFrom(first, count), std::nullopt,
                             words[first].startTime, words[first + count - 1].endTime};
  };

  // Phrases of several words against the multi-word forms.
  if (!multiWordForms.empty()) {
    // Span lengths run from the fewest words of any multi-word form, at least two, to one more
    // than the most. They are capped by longestSpan and the word count. Forms of 2 and 3 words
    // over ten words try lengths 2 to 4.
    std::int64_t fewest = multiWordForms.front()->wordCount, most = fewest;
    for (const auto* form : multiWordForms) {
      fewest = std::min(fewest, form->wordCount);
      most = std::max(most, form->wordCount);
    }
    const std::size_t lower = static_cast<std::size_t>(std::max<std::int64_t>(fewest, 2));
    const std::size_t upper = std::min({static_cast<std::size_t>(most + 1), longestSpan, wordCount});
    for (std::size_t length = lower; length <= upper; ++length)
      for (std::size_t start = 0; start + length <= wordCount; ++start) {
        const std::string phrase = phraseOf(start, length);
        const std::string normalized = normalizeForSimilarity(phrase);
        // Empty spans, and spans that already spell the term's canonical text, are skipped.
        if (normalized.empty() || normalized == canonical) continue;
        if (spellsAnotherTerm(normalized)) {
          debug("  [MULTI] Skipping '" + term.text() + "': phrase '" + phrase + "' matches another vocab term");
          continue;
        }
        float best = 0;
        std::optional<std::string> alias;
        const CharacterCounts counts = CharacterCounts::of(normalized);
        for (const auto* form : multiWordForms) improve(normalized, counts, *form, neededSpanFloor, best, alias);
        // The best form must reach the span threshold whatever floor was used while measuring.
        if (best < spanThreshold) continue;
        propose(candidateOf(CandidateOrigin::termCentricMultiWord, phrase, alias, best, start, length), best, context,
                pending);
      }
  }

  if (singleWordForms.empty()) return;
  // Gluing is gated by the term's length, not by the length of the words.
  const std::size_t termLength = characterCount(term.text());
  auto bestSingle = [&](const std::string& text, const CharacterCounts& counts, float& best,
                        std::optional<std::string>& alias) {
    bool improved = false;
    for (const auto* form : singleWordForms)
      improved = improve(text, counts, *form, neededFloor, best, alias) || improved;
    return improved;
  };
  // Whether word i is close to a form on its own; asked of most words twice, measured once.
  std::vector<signed char> standalone(wordCount, -1);
  auto isStandaloneForm = [&](std::size_t index) {
    if (standalone[index] < 0) {
      const std::string& text = normalizedWords[index];
      standalone[index] = std::any_of(singleWordForms.begin(), singleWordForms.end(), [&](const NormalizedForm* form) {
        // The counts check runs with best at -1, so it only asks whether 0.9 is reachable.
        return similarityMayReach(wordCounts[index], countsOf(*form), -1.0f, standaloneFormSimilarity) &&
               normalizedSimilarity(text, form->normalized) >= standaloneFormSimilarity;
      });
    }
    return standalone[index] == 1;
  };
  for (std::size_t position = 0; position < wordCount; ++position) {
    const std::string& normalized = normalizedWords[position];
    if (normalized.empty() || normalized == canonical) continue;
    if (spellsAnotherTerm(normalized)) {
      debug("  Skipping '" + term.text() + "': word '" + words[position].word + "' matches another vocab term");
      continue;
    }
    float best = 0;
    std::optional<std::string> alias;
    bestSingle(normalized, wordCounts[position], best, alias);
    std::size_t span = 1;
    // Glued words are measured as one string, so a term the recognizer split into two words can
    // match its single-word form. A following word that already matches a form on its own is never
    // glued on.
    if (position + 1 < wordCount && !normalizedWords[position + 1].empty() && termLength >= minimumGluedTwoTermLength) {
      const std::string& next = normalizedWords[position + 1];
      const bool nextStandsAlone = isStandaloneForm(position + 1);
      // span becomes 2 only when the glued text beats the best so far, including the single word's
      // own score.
      if (!nextStandsAlone && bestSingle(normalized + next, wordCounts[position] + wordCounts[position + 1], best, alias))
        span = 2;
      // Three words glue only for terms of at least eight characters with neither following word
      // standing alone. Span becomes 3 only if that beats the two-word result.
      if (position + 2 < wordCount && !normalizedWords[position + 2].empty() &&
          termLength >= minimumGluedThreeTermLength && !nextStandsAlone &&
          !isStandaloneForm(position + 2) &&
          bestSingle(normalized + next + normalizedWords[position + 2],
                     wordCounts[position] + wordCounts[position + 1] + wordCounts[position + 2], best, alias))
        span = 3;
    }
    std::string phrase;
    if (span > 1) {
      const std::vector<std::string> spanWords(normalizedWords.begin() + static_cast<std::ptrdiff_t>(position),
                                               normalizedWords.begin() + static_cast<std::ptrdiff_t>(position + span));
      // Glued spans are checked against the span threshold, which rises when any of their words is
      // a function word, and the returned threshold decides.
      const auto verdict = checkStopwordRules(normalized, static_cast<std::int64_t>(span), spanWords, term.text(), best,
                                              spanThreshold);
      if (best < verdict.adjustedMinSimilarity) continue;
      phrase = phraseOf(position, span);
    } else {
      // A short word against a long term gets a raised threshold. A word that is a stopword is
      // skipped outright, before the threshold is checked.
      const float threshold = checkLengthRatioRules(normalized, term.text(), best, ownThreshold);
      if (checkStopwordRules(normalized, 1, {normalized}, term.text(), best, threshold).shouldSkip) continue;
      if (best < threshold) continue;
      phrase = words[position].word;
    }
    propose(candidateOf(CandidateOrigin::termCentricSingleWord, std::move(phrase), alias, best, position, span), best,
            context, pending);
  }
}

}  // namespace tessaro
