// The acoustic verdict on a candidate: the term and the words it would
// replace scored against the same frames, the term's score boosted, and the
// two threshold rules applied before a candidate is evaluated.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/Shared/DoubleText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// Turns an infinite or NaN score into an absent value for the result's optional fields.
std::optional<float> finiteOrAbsent(float value) {
  if (std::isfinite(value)) return value;
  return std::nullopt;
}

// The whole part of a quotient, kept within what a frame index can hold.
std::int64_t wholeFrames(double seconds, double frameDuration) {
  // The quotient is truncated toward zero, so 1.99 frames gives 1 and -0.5 gives 0. Clamping keeps
  // a huge or infinite quotient within int64 before the cast.
  return static_cast<std::int64_t>(std::clamp(std::trunc(seconds / frameDuration), -1e15, 1e15));
}

// The first space-separated word, or the whole phrase when there is none.
std::string_view firstWord(std::string_view phrase) {
  // "  New York" gives "New", while a phrase of spaces only comes back whole.
  std::size_t start = 0;
  while (start < phrase.size() && phrase[start] == ' ') ++start;
  if (start == phrase.size()) return phrase;
  const std::size_t end = phrase.find(' ', start);
  return phrase.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

// Scores the term's tokens and the original phrase's tokens with the constrained spotter over the
// same frame window: the span, widened by the margin on each side and clipped to the frames. An
// adaptive boost is added to the term's score, and the term replaces the phrase when the original
// scores lower. Early returns leave originalScore at minus infinity and fill none of the
// comparison fields.
VocabularyRescorer::CTCMatchResult VocabularyRescorer::evaluateCTCMatch(const CTCMatchCandidate& candidate,
                                                                        const LogProbs& logProbs,
                                                                        double frameDuration, float cbw,
                                                                        double marginSeconds) const {
  CTCMatchResult result;
  result.originalScore = minusInfinity;
  result.replacement = candidate.vocabTerm;
  // Without a positive frame duration and finite times there is no window to compare in.
  if (!(frameDuration > 0) || !std::isfinite(frameDuration) || !std::isfinite(marginSeconds) ||
      !std::isfinite(candidate.spanStartTime) || !std::isfinite(candidate.spanEndTime)) {
    result.boostedVocabScore = minusInfinity;
    result.reason = "No CTC window: the frame duration or the span's times are not usable";
    return result;
  }
  // With 0.25 s frames, a span of 1.0 to 2.0 s and a 0.5 s margin, the margin is 2 frames. The
  // window starts at 4 - 2 = 2 and ends at 8 + 2 = 10, capped at the frame count.
  const std::int64_t margin = wholeFrames(marginSeconds, frameDuration);
  const std::int64_t searchStart = std::max<std::int64_t>(0, wholeFrames(candidate.spanStartTime, frameDuration) - margin);
  const std::int64_t searchEnd = std::min(wholeFrames(candidate.spanEndTime, frameDuration) + margin,
                                          static_cast<std::int64_t>(logProbs.size()));
  auto score = [&](const std::vector<std::int64_t>& tokens) {
    return spotter_.ctcWordSpotConstrained(logProbs, tokens, searchStart, searchEnd).score;
  };

  // The term is scored before the tokenizer check, so its raw score is reported even without a
  // tokenizer.
  float vocabScore = score(candidate.vocabTokens);
  if (!ctcTokenizer_) {
    debug("  [WARN] No tokenizer - skipping CTC comparison for '" + candidate.originalPhrase + "'");
    result.boostedVocabScore = vocabScore;
    result.rawVocabularyCTCScore = finiteOrAbsent(vocabScore);
    result.reason = "No tokenizer available";
    return result;
  }

  // The term also gets a chance as plain text, without the word-boundary piece.
  std::size_t keptTokenCount = candidate.vocabTokens.size();
  bool keptPreparedTokens = true;
  const std::vector<std::int64_t> plain = ctcTokenizer_->encodeWithoutBoundary(candidate.vocabTerm);
  // The encoding without the boundary piece takes over only when it scores strictly higher. Its
  // token count then sets the boost.
  if (!plain.empty() && plain != candidate.vocabTokens) {
    const float plainScore = score(plain);
    if (plainScore > vocabScore) {
      vocabScore = plainScore;
      keptTokenCount = plain.size();
      keptPreparedTokens = false;
    }
  }

  const std::vector<std::int64_t> originalTokens = ctcTokenizer_->encode(candidate.originalPhrase);
  if (originalTokens.empty()) {
    debug("  [WARN] Empty tokens for '" + candidate.originalPhrase + "' - skipping");
    result.boostedVocabScore = vocabScore;
    result.rawVocabularyCTCScore = finiteOrAbsent(vocabScore);
    result.reason = "Empty tokens for original phrase";
    return result;
  }
  const float originalScore = score(originalTokens);

  // The boost depends on the base weight and on how many tokens the kept encoding has.
  const float boost = config_.adaptiveCbw(cbw, static_cast<std::int64_t>(keptTokenCount));
  const float boosted = vocabScore + boost;
  // A tie keeps the original. A vocabulary score of -12.0 with a boost of 3.0 gives -9.0, which
  // beats an original of -9.5 but not one of -9.0.
  result.shouldReplace = originalScore < boosted;
  result.comparisonWasPerformed = true;
  result.originalScore = originalScore;
  result.boostedVocabScore = boosted;
  result.rawVocabularyCTCScore = finiteOrAbsent(vocabScore);
  result.rawOriginalCTCScore = finiteOrAbsent(originalScore);
  result.effectiveBoost = finiteOrAbsent(boost);
  // The replacement takes its capitalization from the original phrase's first word.
  result.replacement = preserveCapitalization(firstWord(candidate.originalPhrase), candidate.vocabTerm);
  result.reason = std::string(candidate.spanLength < 2 ? "CTC-vs-CTC" : "CTC-vs-CTC (multi-word)") + ": '" +
                  candidate.vocabTerm + "'=" + fixed2(boosted) + (result.shouldReplace ? " > " : " <= ") + "'" +
                  candidate.originalPhrase + "'=" + fixed2(originalScore);

  if (debugMode_) {
    debug(std::string("  ") + (candidate.spanLength >= 2 ? "[MULTI] " : "") + "'" + candidate.originalPhrase +
          "' vs '" + candidate.vocabTerm + "' (sim=" + fixed2(candidate.similarity) +
          ", span=" + std::to_string(candidate.spanLength) + ")");
    debug("    TDT span: [" + fixed2(candidate.spanStartTime) + "-" + fixed2(candidate.spanEndTime) + "s]");
    debug("    CTC('" + candidate.originalPhrase + "'): " + fixed2(originalScore));
    const std::string boostText = config_.useAdaptiveThresholds
                                      ? "adaptive=" + fixed2(boost) + " (base=" + floatText(cbw) +
                                            ", tokens=" + std::to_string(keptTokenCount) + ")"
                                      : fixed2(cbw);
    debug("    CTC('" + candidate.vocabTerm + "' [" + (keptPreparedTokens ? "boundary" : "no-boundary") +
          "]): " + fixed2(vocabScore) + " + cbw=" + boostText + " = " + fixed2(boosted));
    debug(result.shouldReplace ? "    -> REPLACE (vocab > original)" : "    -> KEEP (vocab <= original)");
  }
  return result;
}

// Returns the threshold for a single word. It is unchanged unless the word is both shorter than
// the term by the length-ratio threshold and no longer than the short-word maximum. In that case
// it is raised to at least shortWordSimilarity. A ratio that is not below the threshold, including
// a NaN or infinite one from an empty term, keeps it as given.
float VocabularyRescorer::checkLengthRatioRules(std::string_view normalizedWord, std::string_view vocabTerm,
                                                float currentSimilarity, float minSimilarity) const {
  const auto wordLength = characterCount(normalizedWord);
  const float ratio = static_cast<float>(wordLength) / static_cast<float>(characterCount(vocabTerm));
  if (!(ratio < ContextBiasingConstants::lengthRatioThreshold) ||
      wordLength > static_cast<std::size_t>(ContextBiasingConstants::shortWordMaxLength))
    return minSimilarity;
  const float raised = std::max(minSimilarity, ContextBiasingConstants::shortWordSimilarity);
  // The raise is logged only when it matters: the threshold actually rose and the word had passed
  // the old one.
  if (raised > minSimilarity && currentSimilarity >= minSimilarity)
    debug("    [LENGTH] '" + std::string(normalizedWord) + "' too short (ratio=" + fixed2(ratio) +
          "), raising threshold to " + fixed2(raised));
  return raised;
}

// A single word that is a stopword is marked to skip. A longer span is never skipped, but any
// function word in it raises the threshold to at least stopwordSpanSimilarity. The similarity
// argument is not used.
VocabularyRescorer::StopwordVerdict VocabularyRescorer::checkStopwordRules(std::string_view normalizedWord,
                                                                           std::int64_t spanLength,
                                                                           const std::vector<std::string>& spanWords,
                                                                           std::string_view vocabTerm,
                                                                           float /*currentSimilarity*/,
                                                                           float minSimilarity) const {
  if (spanLength < 2) {
    const bool skip = stopwords().contains(std::string(normalizedWord));
    if (skip)
      debug("    [STOPWORD] '" + std::string(normalizedWord) + "' is a stopword, skipping replacement with '" +
            std::string(vocabTerm) + "'");
    return {skip, minSimilarity};
  }
  const bool holdsStopword = std::any_of(spanWords.begin(), spanWords.end(),
                                         [](const std::string& word) { return multiWordStopwords().contains(word); });
  if (!holdsStopword) return {false, minSimilarity};
  const float raised = std::max(minSimilarity, ContextBiasingConstants::stopwordSpanSimilarity);
  debug("    [STOPWORD] span '" + joinedWithSpaces(spanWords) + "' contains stopword, raising threshold to " +
        fixed2(raised));
  return {false, raised};
}

// A reason with no " > " or " <= " in it is kept as it is. Otherwise it is replaced by one of
// three fixed messages, chosen by whether the comparison ran and whether it passed.
std::string VocabularyRescorer::nonNumericComparisonReason(std::string_view legacyReason, bool comparisonWasPerformed,
                                                           bool comparisonPassed) {
  if (legacyReason.find(" > ") == std::string_view::npos && legacyReason.find(" <= ") == std::string_view::npos)
    return std::string(legacyReason);
  if (!comparisonWasPerformed) return "CTC comparison unavailable: required finite score evidence was missing";
  return comparisonPassed ? "CTC comparison passed: one or more finite diagnostic scores were unavailable"
                          : "CTC comparison rejected: one or more finite diagnostic scores were unavailable";
}

}  // namespace tessaro
