// The CTC comparison of a candidate (window, both tokenisations of the term,
// the boost, the strict verdict, capitalisation and the reason) and the
// threshold rules applied before it.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerText.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"
#include "tests/TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/RescorerTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace tessaro;
using namespace tessaro::test;
using Candidate = VocabularyRescorer::CTCMatchCandidate;

namespace {

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// Builds a candidate whose span length is the phrase's spaces plus one, so "or roar a" gives 3
// with indices 0, 1 and 2; its tokens are the term's own encoding unless others are passed, and
// its similarity is fixed at 0.6.
Candidate candidateOf(std::string phrase, std::string term, double start, double end,
                      std::optional<std::vector<std::int64_t>> tokens = std::nullopt) {
  Candidate candidate;
  candidate.origin = VocabularyRescorer::CandidateOrigin::termCentricSingleWord;
  // This count must come before the phrase is moved two lines below, or it would count a
  // moved-from string.
  candidate.spanLength = static_cast<std::int64_t>(std::count(phrase.begin(), phrase.end(), ' ') + 1);
  for (std::int64_t i = 0; i < candidate.spanLength; ++i) candidate.spanIndices.push_back(i);
  candidate.originalPhrase = std::move(phrase);
  // This encodes the term before the next line moves it away; swapping the two lines would encode
  // a moved-from string.
  candidate.vocabTokens = tokens.value_or(tokensOf(term));
  candidate.vocabTerm = std::move(term);
  candidate.similarity = 0.6f;
  candidate.spanStartTime = start;
  candidate.spanEndTime = end;
  return candidate;
}

// Random rows, so that every window of frames scores differently.
VocabularyRescorer::LogProbs randomMatrix(std::size_t frames) {
  // The fixed seed makes the matrix the same on every run, so the exact float comparisons below
  // repeat.
  std::mt19937 random(11);
  std::normal_distribution<float> logit(0.0f, 2.0f);
  VocabularyRescorer::LogProbs rows(frames, std::vector<float>(kitWidth));
  for (auto& row : rows)
    for (float& value : row) value = logit(random);
  return CtcKeywordSpotter::applyLogSoftmax(rows, kitBlank, 1.0f, 0.0f);
}

// A function-local static is built on first use and shared by every test in this file; it is
// const, so every evaluation here runs on a const rescorer.
const VocabularyRescorer& rescorer() {
  static const VocabularyRescorer instance = rescorerOf(vocabularyOf({termOf("Aurora")}));
  return instance;
}

}  // namespace

// Each row gives a span, a margin and the frame window expected for them. The first frame is
// clamped at 0 and the end is cut at the matrix's 20 frames.
TEST(TokenEvaluationTests, WindowIsTheSpanWidenedByTheMarginWithinTheMatrix) {
  const auto matrix = randomMatrix(20);
  // The spotter serves only to score the given matrix over a fixed window, so default models are
  // enough.
  const CtcKeywordSpotter spotter(CtcModels{}, kitBlank);
  const struct {
    double start, end, margin;
    std::int64_t firstFrame, endFrame;
  } cases[] = {
      {0.05, 0.3, 0.1, 0, 4},    // 0 − 1 stays at frame 0
      {0.5, 0.9, 0.1, 5, 12},
      {0.4, 0.8, 0.0, 5, 10},
      {1.2, 5.0, 0.2, 13, 20},   // cut at the last frame
  };
  for (const auto& c : cases) {
    const auto candidate = candidateOf("ab", "ab", c.start, c.end);
    const auto result = rescorer().evaluateCTCMatch(candidate, matrix, kitFrame, 3.0f, c.margin);
    auto score = [&](const std::vector<std::int64_t>& tokens) {
      return spotter.ctcWordSpotConstrained(matrix, tokens, c.firstFrame, c.endFrame).score;
    };
    // The expected term score is the better of the prepared tokens and the plain encoding without
    // a boundary. Exact equality means the evaluation scores the same window with no extra
    // arithmetic.
    const float term = std::max(score(candidate.vocabTokens), score(kitTokenizer()->encodeWithoutBoundary("ab")));
    ASSERT_TRUE(result.rawVocabularyCTCScore) << c.start;
    EXPECT_EQ(*result.rawVocabularyCTCScore, term) << c.start;
    EXPECT_EQ(result.originalScore, score(tokensOf("ab"))) << c.start;
  }
}

TEST(TokenEvaluationTests, BoostedTermMustScoreStrictlyHigher) {
  const auto aurora = spelled(framesSpelling("aurora", 2));
  const auto roar = spelled(framesSpelling("or roar a", 2));
  // The term the audio spells replaces the words; the words the audio spells stay.
  const auto replaced = rescorer().evaluateCTCMatch(candidateOf("or roar a", "Aurora", 0.0, 0.8), aurora, kitFrame,
                                                    4.5f, 0.5);
  EXPECT_TRUE(replaced.shouldReplace);
  EXPECT_TRUE(replaced.comparisonWasPerformed);
  EXPECT_EQ(replaced.replacement, "Aurora");
  EXPECT_EQ(replaced.reason, "CTC-vs-CTC (multi-word): 'Aurora'=" + fixed2(replaced.boostedVocabScore) +
                                 " > 'or roar a'=" + fixed2(replaced.originalScore));
  // The wider span covers audio that spells the words, so the boosted term loses and the reason
  // uses "<=".
  const auto kept = rescorer().evaluateCTCMatch(candidateOf("or roar a", "Aurora", 0.0, 1.4), roar, kitFrame, 4.5f,
                                                0.5);
  EXPECT_FALSE(kept.shouldReplace);
  EXPECT_TRUE(kept.comparisonWasPerformed);
  EXPECT_EQ(kept.reason, "CTC-vs-CTC (multi-word): 'Aurora'=" + fixed2(kept.boostedVocabScore) +
                             " <= 'or roar a'=" + fixed2(kept.originalScore));
  // Equal scores: the words spell the term's own tokens and there is no boost.
  const auto tie = rescorer().evaluateCTCMatch(candidateOf("aurora", "Aurora", 0.0, 0.8), aurora, kitFrame, 0.0f, 0.5);
  EXPECT_EQ(tie.boostedVocabScore, tie.originalScore);
  EXPECT_FALSE(tie.shouldReplace);
  EXPECT_EQ(tie.reason, "CTC-vs-CTC: 'Aurora'=" + fixed2(tie.boostedVocabScore) + " <= 'aurora'=" +
                            fixed2(tie.originalScore));
  // Once a comparison runs, all three diagnostic scores are present.
  ASSERT_TRUE(tie.effectiveBoost && tie.rawVocabularyCTCScore && tie.rawOriginalCTCScore);
  EXPECT_EQ(*tie.effectiveBoost, 0.0f);
}

TEST(TokenEvaluationTests, TermKeepsTheBetterOfItsTwoTokenisations) {
  // Each token of the boundary-less encoding is followed by a blank frame, so the audio holds only
  // the plain tokenisation.
  const auto plainAurora = spelled([] {
    std::vector<std::int64_t> frames;
    for (std::int64_t token : kitTokenizer()->encodeWithoutBoundary("aurora")) frames.insert(frames.end(), {token, kitBlank});
    return frames;
  }());
  // The default config is used only to compute the expected boost.
  const VocabularyRescorer::Config config{};
  // Prepared tokens that the audio does not hold: the plain encoding (5 tokens) wins and sets the boost.
  const std::vector<std::int64_t> padded{27, 28, 15, 18, 1, 1, 1};
  const auto plainWins =
      rescorer().evaluateCTCMatch(candidateOf("roar", "aurora", 0.0, 0.8, padded), plainAurora, kitFrame, 3.0f, 0.5);
  ASSERT_TRUE(plainWins.effectiveBoost);
  // The weight is scaled by the winning tokenisation's token count, 5 here, and not by the 7
  // prepared tokens.
  EXPECT_FLOAT_EQ(*plainWins.effectiveBoost, config.adaptiveCbw(3.0f, 5));
  // A term with no plain encoding keeps its prepared tokens.
  const auto prepared =
      rescorer().evaluateCTCMatch(candidateOf("roar", "", 0.0, 0.8, padded), plainAurora, kitFrame, 3.0f, 0.5);
  ASSERT_TRUE(prepared.effectiveBoost);
  EXPECT_FLOAT_EQ(*prepared.effectiveBoost, config.adaptiveCbw(3.0f, 7));
}

// A capital first letter in the phrase raises only the term's first letter, so "aURORA" becomes
// "AURORA". A capital on a later word does nothing, and an already capital term is never lowered.
TEST(TokenEvaluationTests, ReplacementTakesTheCapitalOfTheFirstWord) {
  const auto aurora = spelled(framesSpelling("aurora", 2));
  const struct {
    const char* phrase;
    const char* term;
    const char* expected;
  } cases[] = {
      {"Or roar a", "aurora", "Aurora"},
      {"or roar a", "aurora", "aurora"},
      {"or Roar a", "aurora", "aurora"},
      {"Or roar a", "aURORA", "AURORA"},
      {"or roar a", "Aurora", "Aurora"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rescorer().evaluateCTCMatch(candidateOf(c.phrase, c.term, 0.0, 0.8), aurora, kitFrame, 4.5f, 0.5).replacement,
              c.expected)
        << c.phrase << " / " << c.term;
}

TEST(TokenEvaluationTests, NoComparisonWithoutTokenizerOrUsableWindow) {
  const auto aurora = spelled(framesSpelling("aurora", 2));
  // With a null tokenizer, the original phrase cannot be scored. Its score stays at minus
  // infinity, the boosted score is the unboosted term score, and the reason names the missing
  // tokenizer.
  const auto noTokenizer = VocabularyRescorer(CtcKeywordSpotter(CtcModels{}, kitBlank), vocabularyOf({termOf("Aurora")}),
                                              nullptr, VocabularyRescorer::Config{});
  const auto result = noTokenizer.evaluateCTCMatch(candidateOf("or roar a", "Aurora", 0.0, 0.8), aurora, kitFrame,
                                                   4.5f, 0.5);
  EXPECT_FALSE(result.shouldReplace);
  EXPECT_FALSE(result.comparisonWasPerformed);
  EXPECT_EQ(result.originalScore, minusInfinity);
  ASSERT_TRUE(result.rawVocabularyCTCScore);
  EXPECT_EQ(result.boostedVocabScore, *result.rawVocabularyCTCScore);
  EXPECT_FALSE(result.rawOriginalCTCScore);
  EXPECT_FALSE(result.effectiveBoost);
  EXPECT_EQ(result.replacement, "Aurora");
  EXPECT_EQ(result.reason, "No tokenizer available");

  // A frame duration that is zero, negative or NaN, a NaN start or margin, or an infinite end
  // leaves nothing to score, so not even the term's raw score is set.
  const double nan = std::nan("");
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double frameDuration, start, end, margin;
  } unusable[] = {{0.0, 0.0, 0.8, 0.5},      {-0.08, 0.0, 0.8, 0.5},          {nan, 0.0, 0.8, 0.5},
                  {kitFrame, nan, 0.8, 0.5}, {kitFrame, 0.0, infinity, 0.5}, {kitFrame, 0.0, 0.8, nan}};
  for (const auto& c : unusable) {
    const auto verdict = rescorer().evaluateCTCMatch(candidateOf("or roar a", "Aurora", c.start, c.end), aurora,
                                                     c.frameDuration, 4.5f, c.margin);
    EXPECT_FALSE(verdict.shouldReplace) << c.frameDuration << " " << c.start << " " << c.end << " " << c.margin;
    EXPECT_FALSE(verdict.comparisonWasPerformed);
    EXPECT_FALSE(verdict.rawVocabularyCTCScore);
  }
  // Quotients beyond any frame index are held at the matrix's ends.
  const auto huge = rescorer().evaluateCTCMatch(candidateOf("or roar a", "Aurora", 0.0, 1e300), aurora, 1e-300, 4.5f, 0.5);
  const auto whole = rescorer().evaluateCTCMatch(candidateOf("or roar a", "Aurora", 0.0, 100.0), aurora, kitFrame, 4.5f, 0.5);
  EXPECT_TRUE(huge.comparisonWasPerformed);
  EXPECT_EQ(huge.reason, whole.reason);
}

// The minimum is raised to 0.8 only when the word has fewer than five characters and the
// word-to-term length ratio is below 0.75. For example, "cat" against eight characters gives 3/8.
// The rule never lowers a minimum, so 0.9 stays 0.9, and a ratio of exactly 0.75 is not raised.
TEST(TokenEvaluationTests, LengthRuleRaisesTheBarForShortWordsAgainstLongTerms) {
  const struct {
    const char* word;
    const char* term;
    float minSimilarity;
    float expected;
  } cases[] = {
      {"abcd", "abcdef", 0.6f, 0.8f},     // ratio 0.67
      {"abcd", "abcdef", 0.9f, 0.9f},
      {"abcde", "abcdefghij", 0.6f, 0.6f},  // five characters are never raised
      {"abc", "abcd", 0.6f, 0.6f},          // ratio exactly 0.75
      {"cat", "abcdefgh", 0.5f, 0.8f},
      {"\u00E9t\u00E9", "\u00E9t\u00E9s", 0.5f, 0.5f},  // characters, not bytes: ratio 0.75
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(rescorer().checkLengthRatioRules(c.word, c.term, 0.7f, c.minSimilarity), c.expected)
        << c.word << " / " << c.term << " at " << c.minSimilarity;
}

TEST(TokenEvaluationTests, StopwordRuleSkipsSingleWordsAndRaisesSpans) {
  const auto& r = rescorer();
  // As the cases assert, a single word such as "the" or "thought" is skipped outright, while "vel"
  // is not.
  EXPECT_TRUE(r.checkStopwordRules("the", 1, {"the"}, "Thebes", 0.9f, 0.5f).shouldSkip);
  EXPECT_TRUE(r.checkStopwordRules("thought", 1, {"thought"}, "Thoth", 0.9f, 0.5f).shouldSkip);
  EXPECT_FALSE(r.checkStopwordRules("vel", 1, {"vel"}, "Velmora", 0.9f, 0.5f).shouldSkip);
  // A two-word span holding "of" has its minimum raised from 0.6 to 0.85. The spans below without
  // such a raise keep 0.6, and a minimum already at 0.9 stays there.
  const auto raised = r.checkStopwordRules("vel", 2, {"vel", "of"}, "Velof", 0.9f, 0.6f);
  EXPECT_FALSE(raised.shouldSkip);
  EXPECT_FLOAT_EQ(raised.adjustedMinSimilarity, 0.85f);
  EXPECT_FLOAT_EQ(r.checkStopwordRules("vel", 2, {"vel", "mora"}, "Velmora", 0.9f, 0.6f).adjustedMinSimilarity, 0.6f);
  EXPECT_FLOAT_EQ(r.checkStopwordRules("go", 2, {"go", "ra"}, "Gora", 0.9f, 0.6f).adjustedMinSimilarity, 0.6f);
  EXPECT_FLOAT_EQ(r.checkStopwordRules("vel", 2, {"vel", "the"}, "Velthe", 0.9f, 0.9f).adjustedMinSimilarity, 0.9f);
}

// A reason with no non-finite number passes unchanged. One holding "-inf" or "nan" is rewritten by
// whether a comparison ran and whether it passed.
TEST(TokenEvaluationTests, ReasonsWithoutFiniteNumbersAreRewritten) {
  const struct {
    const char* reason;
    bool performed, passed;
    const char* expected;
  } cases[] = {
      {"No tokenizer available", false, false, "No tokenizer available"},
      {"Empty tokens for original phrase", false, false, "Empty tokens for original phrase"},
      {"CTC-vs-CTC: 'A'=-inf <= 'b'=-1.00", false, false,
       "CTC comparison unavailable: required finite score evidence was missing"},
      {"CTC-vs-CTC: 'A'=1.00 > 'b'=-inf", true, true,
       "CTC comparison passed: one or more finite diagnostic scores were unavailable"},
      {"CTC-vs-CTC: 'A'=nan <= 'b'=1.00", true, false,
       "CTC comparison rejected: one or more finite diagnostic scores were unavailable"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VocabularyRescorer::nonNumericComparisonReason(c.reason, c.performed, c.passed), c.expected) << c.reason;
}

TEST(TokenEvaluationTests, DebugModeWritesTheComparisonLines) {
  const auto debugging = rescorerOf(vocabularyOf({termOf("Aurora")}), {}, true);
  CapturedLog log;
  Candidate candidate = candidateOf("or roar a", "Aurora", 0.0, 0.8);
  // This similarity appears as "sim=0.50", the span length as "span=3", and the term's five tokens
  // as "tokens=5" in the logged lines.
  candidate.similarity = 0.5f;
  const auto result = debugging.evaluateCTCMatch(candidate, spelled(framesSpelling("aurora", 2)), kitFrame, 4.5f, 0.5);
  ASSERT_TRUE(result.rawVocabularyCTCScore && result.effectiveBoost);
  EXPECT_EQ(log.messages("VocabularyRescorer", platform::LogLevel::debug),
            (std::vector<std::string>{
                "  [MULTI] 'or roar a' vs 'Aurora' (sim=0.50, span=3)",
                "    TDT span: [0.00-0.80s]",
                "    CTC('or roar a'): " + fixed2(result.originalScore),
                "    CTC('Aurora' [boundary]): " + fixed2(*result.rawVocabularyCTCScore) + " + cbw=adaptive=" +
                    fixed2(*result.effectiveBoost) + " (base=4.5, tokens=5) = " + fixed2(result.boostedVocabScore),
                "    -> REPLACE (vocab > original)",
            }));
}
