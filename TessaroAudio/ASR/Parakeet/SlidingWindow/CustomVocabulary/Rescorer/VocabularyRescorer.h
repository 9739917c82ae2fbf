#pragma once
// The vocabulary rescorer rewrites a finished transcript with custom-vocabulary
// terms where the audio's CTC evidence supports them. Its passes pair spans of
// transcript words with terms by spelling (term by term, or word by word
// through the candidate search), judge each pair by the CTC score of the term
// against that of the words it would replace, and apply the best pairs that
// do not overlap. It also holds the vocabulary-matching side every pass uses:
// the similarity measure and normalisation, the normalised forms of a term,
// capitalisation transfer, UTF-8 slicing, the alignment of words onto the
// original text, and the candidate search (linear or through a BK-tree).
//
// A rescorer is an immutable value: every call works on its arguments alone,
// never throws, and may run on any thread at once.

#include "TessaroAudio/ASR/Parakeet/AsrTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/BKTree/BKTree.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorerConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorerTypes.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcKeywordSpotter.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcTokenizer.h"
#include "TessaroAudio/Shared/AppLogger.h"
#include "platform/folders/Folders.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessaro {

struct CharacterCounts;

class VocabularyRescorer {
public:
  using Config = VocabularyRescorerConfig;
  using LogProbs = CtcKeywordSpotter::LogProbs;
  using IndexRange = VocabularyRescoring::IndexRange;
  using Utf8Range = VocabularyRescoring::Utf8Range;
  using WordTiming = VocabularyRescoring::WordTiming;
  using RescoringResult = VocabularyRescoring::RescoringResult;
  using RescoreOutput = VocabularyRescoring::RescoreOutput;
  using CandidateOrigin = VocabularyRescoring::CandidateOrigin;
  using LegacyApplicationOutcome = VocabularyRescoring::LegacyApplicationOutcome;
  using CandidateEvidence = VocabularyRescoring::CandidateEvidence;
  using CandidateEvidenceOutput = VocabularyRescoring::CandidateEvidenceOutput;
  using CTCMatchCandidate = VocabularyRescoring::CTCMatchCandidate;
  using CTCMatchResult = VocabularyRescoring::CTCMatchResult;
  using PendingReplacement = VocabularyRescoring::PendingReplacement;
  using CandidateEvidenceCollector = VocabularyRescoring::CandidateEvidenceCollector;

  struct NormalizedForm {
    // normalizeForSimilarity's output; never empty.
    std::string normalized;
    // Non-empty pieces of `normalized` between spaces.
    std::int64_t wordCount = 0;
    // The alias as the vocabulary spells it; absent for the canonical text.
    std::optional<std::string> matchedAlias;
    bool operator==(const NormalizedForm&) const = default;
    auto operator<=>(const NormalizedForm&) const = default;
  };

  struct CandidateMatch {
    CustomVocabularyTerm term;
    float similarity = 0.0f;
    // Transcript words the match consumes, the word itself included: 1…4.
    std::int64_t spanLength = 1;
  };

  // The whole rescorer. Without a tokenizer no CTC comparison can be made,
  // so nothing is ever replaced.
  VocabularyRescorer(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary,
                     std::shared_ptr<const CtcTokenizer> ctcTokenizer, Config config, bool debugMode = false,
                     bool useBKTree = ContextBiasingConstants::useBkTree, std::optional<BKTree> bkTree = std::nullopt,
                     std::int64_t bkTreeMaxDistance = ContextBiasingConstants::bkTreeMaxDistance);

  // A rescorer for the spelling side alone (similarity and candidate
  // search): no tokenizer, a spotter without models, the default config.
  explicit VocabularyRescorer(CustomVocabularyContext vocabulary, bool useBKTree = ContextBiasingConstants::useBkTree,
                              std::optional<BKTree> bkTree = std::nullopt,
                              std::int64_t bkTreeMaxDistance = ContextBiasingConstants::bkTreeMaxDistance);

  // Loads the CTC tokenizer from `ctcModelDirectory`, or else from the small
  // CTC model's default folder, and makes the rescorer the system uses
  // (debugging off, term-centric, no tree). Throws CtcTokenizer::Error.
  static VocabularyRescorer create(CtcKeywordSpotter spotter, CustomVocabularyContext vocabulary, Config config,
                                   const std::optional<std::filesystem::path>& ctcModelDirectory,
                                   const platform::Folders& folders = platform::XdgFolders::shared());

  const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
  const CtcKeywordSpotter& spotter() const { return spotter_; }
  const std::shared_ptr<const CtcTokenizer>& ctcTokenizer() const { return ctcTokenizer_; }
  const Config& config() const { return config_; }
  bool debugMode() const { return debugMode_; }
  bool useBKTree() const { return useBKTree_; }
  const std::optional<BKTree>& bkTree() const { return bkTree_; }
  std::int64_t bkTreeMaxDistance() const { return bkTreeMaxDistance_; }

  // Category "VocabularyRescorer".
  static const AppLogger& logger();

  // --- Entry ---

  // Rewrites `transcript` (term-centric pass with the spotter rescue, or the
  // word-centric pass when useBKTree()). No words or no frames: the
  // transcript unchanged; otherwise the text is rebuilt from the words, so
  // it is the words joined by single spaces even when nothing was replaced.
  RescoreOutput ctcTokenRescore(std::string_view transcript, const std::vector<TokenTiming>& tokenTimings,
                                const LogProbs& logProbs, double frameDuration, float cbw, double marginSeconds,
                                float minSimilarity) const;

  // The same pass with evidence about every candidate it proposed.
  CandidateEvidenceOutput ctcTokenEvaluateCandidates(std::string_view transcript,
                                                     const std::vector<TokenTiming>& tokenTimings,
                                                     const LogProbs& logProbs, double frameDuration, float cbw,
                                                     double marginSeconds, float minSimilarity) const;

  // Words from token timings: a piece beginning with "▁" or a space starts a
  // word, others continue it; empty, "<blank>" and "<pad>" pieces are
  // skipped (and void the token range of a word they interrupt); words that
  // trim to nothing are dropped.
  static std::vector<WordTiming> buildWordTimings(const std::vector<TokenTiming>& tokenTimings);

  // Lower-case words that never become a term on their own (122), and those
  // that make a multi-word span demand a higher similarity (83).
  static const std::unordered_set<std::string>& stopwords();
  static const std::unordered_set<std::string>& multiWordStopwords();

  // --- Token evaluation ---

  // Scores the term (its tokens, and its plain encoding) and the span's own
  // words against the frames under the span widened by the margin, adds the
  // adaptive boost to the term's score and favours the term only when the
  // words score strictly lower. A frame duration that is not positive or
  // times that are not finite make no comparison.
  CTCMatchResult evaluateCTCMatch(const CTCMatchCandidate& candidate, const LogProbs& logProbs, double frameDuration,
                                  float cbw, double marginSeconds) const;

  // The similarity a one-word span must reach: at least 0.8 for a word of at
  // most 4 characters shorter than 0.75 of the term, else `minSimilarity`.
  float checkLengthRatioRules(std::string_view normalizedWord, std::string_view vocabTerm, float currentSimilarity,
                              float minSimilarity) const;

  struct StopwordVerdict {
    bool shouldSkip = false;
    float adjustedMinSimilarity = 0;
  };
  // One word: skipped when a stopword. Longer spans: at least 0.85 when any
  // word is a multi-word stopword.
  StopwordVerdict checkStopwordRules(std::string_view normalizedWord, std::int64_t spanLength,
                                     const std::vector<std::string>& spanWords, std::string_view vocabTerm,
                                     float currentSimilarity, float minSimilarity) const;

  // A score comparison's reason rewritten for evidence whose numbers are not all finite.
  static std::string nonNumericComparisonReason(std::string_view legacyReason, bool comparisonWasPerformed,
                                                bool comparisonPassed);

  // --- Arbitration and evidence ---

  // The tokens of consecutive words whose token ranges follow each other.
  static std::optional<IndexRange> tokenRange(const std::vector<std::int64_t>& wordIndices,
                                              const std::vector<WordTiming>& words);

  // Appends the candidate's evidence and returns its identifier; nothing without a collector.
  static std::optional<std::int64_t> recordCandidateEvidence(const CTCMatchCandidate& candidate,
                                                             const CTCMatchResult& result,
                                                             CandidateEvidenceCollector* candidateEvidence);

  // Ranked by similarity bucket (round(similarity / 0.05)), then the shorter
  // span, then similarity, stably; a replacement touching an occupied word
  // loses. The accepted ones, in that order.
  static std::vector<PendingReplacement> arbitratePendingReplacements(std::vector<PendingReplacement> pending,
                                                                      const std::set<std::int64_t>& occupiedIndices);

  // Candidates whose comparison passed end applied or superseded.
  static void reconcileLegacyOutcomes(std::vector<CandidateEvidence>& candidates,
                                      const std::set<std::int64_t>& appliedCandidateIDs);

  // Applies the arbitrated replacements to the words and rebuilds the text.
  RescoreOutput finalizeReplacements(std::vector<PendingReplacement> pendingReplacements,
                                     std::vector<WordTiming>& modifiedWords, std::set<std::int64_t>& replacedIndices,
                                     std::vector<RescoringResult>& replacements,
                                     CandidateEvidenceCollector* candidateEvidence) const;

  // The words a detection from `start` to `end` (seconds) lies over: the
  // first run of consecutive words touching it, else the word whose
  // midpoint is nearest to the detection's.
  static std::vector<std::int64_t> wordIndices(const std::vector<WordTiming>& words, double start, double end);

  // --- Similarity and normalisation ---

  // 1 − d / L over the lower-cased texts' user-perceived characters, d their
  // edit distance (canonically equivalent characters are equal), L the longer
  // count; 1 for two empty texts. Nothing else is folded.
  static float stringSimilarity(std::string_view a, std::string_view b);

  // Lower-cased; letters, marks, numbers, "'" and "-" kept; runs of spaces,
  // tabs and line feeds become one space; everything else dropped; trimmed.
  static std::string normalizeForSimilarity(std::string_view text);

  // The canonical term's form, then each alias's, skipping empty and repeated forms.
  static std::vector<NormalizedForm> normalizedForms(std::string_view canonicalTerm,
                                                     const std::vector<std::string>& aliases);

  // The forms of a term with the aliases of every vocabulary term spelled
  // like it (ignoring case), in vocabulary order, then its own aliases.
  std::vector<NormalizedForm> buildNormalizedForms(const CustomVocabularyTerm& term) const;

  // The non-empty normalised texts of every term and alias.
  std::set<std::string> buildVocabularyNormalizedSet() const;

  // `replacement` with its first character upper-cased when `original` begins
  // with an upper-case character and `replacement` with a lower-case one;
  // otherwise `replacement` unchanged.
  std::string preserveCapitalization(std::string_view original, std::string_view replacement) const;

  // --- Positions in the original text ---

  // The slice between two UTF-8 offsets, or nullopt unless
  // 0 ≤ lower ≤ upper ≤ size and both fall between user-perceived characters.
  static std::optional<std::string_view> substring(std::string_view text, std::int64_t lower, std::int64_t upper);

  // Where each word lies in `baseText`, when the words cover every letter and
  // digit of the text in order in exactly one way (only spaces, punctuation
  // and symbols between them): each range trimmed of surrounding quotation
  // marks and trailing sentence punctuation, or nullopt when its ends are not
  // safe word boundaries. No alignment, or more than one: every entry nullopt.
  static std::vector<std::optional<Utf8Range>> alignBaseWordsToUTF8Ranges(std::string_view baseText,
                                                                          const std::vector<std::string>& baseWords);

  // --- Candidate terms of a transcript word ---

  // The vocabulary terms that `normalizedWord`, alone or with the words after
  // it (`adjacentNormalized`, nearest first, at most three used), could be a
  // misrecognition of, with a similarity at or above the term's own floor or
  // else `minSimilarity`; best first, the longer span first among equals.
  // Through the BK-tree when useBKTree() and a tree is held (`searchFloor`
  // then widens the radius), by a linear scan otherwise.
  std::vector<CandidateMatch> findCandidateTermsForWord(std::string_view normalizedWord,
                                                        const std::vector<std::string>& adjacentNormalized,
                                                        float minSimilarity,
                                                        std::optional<float> searchFloor = std::nullopt) const;

private:
  // What a pass hands to every proposal.
  struct PassContext {
    const std::vector<WordTiming>& words;
    const LogProbs& logProbs;
    double frameDuration;
    float cbw;
    double marginSeconds;
    float minSimilarity;
    CandidateEvidenceCollector* evidence;
  };

  RescoreOutput runPass(std::string_view transcript, const std::vector<WordTiming>& words, const LogProbs& logProbs,
                        double frameDuration, float cbw, double marginSeconds, float minSimilarity,
                        CandidateEvidenceCollector* candidateEvidence) const;
  RescoreOutput rescoreWithConstrainedCTCTermCentric(std::string_view transcript, const PassContext& context) const;
  RescoreOutput rescoreWithConstrainedCTCWordCentric(std::string_view transcript, const PassContext& context) const;
  void searchTermCentric(const CustomVocabularyTerm& term, const std::vector<std::int64_t>& tokens,
                         const std::vector<std::string>& normalizedWords,
                         const std::vector<CharacterCounts>& wordCounts, const std::set<std::string>& vocabularySet,
                         const PassContext& context, std::vector<PendingReplacement>& pending) const;
  void collectSpotterAnchoredCandidates(const PassContext& context, const std::set<std::string>& vocabularyNormalizedSet,
                                        std::vector<PendingReplacement>& pendingReplacements) const;
  // Evaluates the candidate, records its evidence, and keeps it when the term is favoured.
  void propose(CTCMatchCandidate candidate, float similarity, const PassContext& context,
               std::vector<PendingReplacement>& pending) const;
  void logPassHeader(std::string_view title, const PassContext& context, bool withVocabulary) const;
  void debug(const std::string& line) const;

  // Non-empty pieces of `text` between spaces: the word count of a normalised form.
  static std::int64_t spaceSeparatedWordCount(std::string_view text);

  std::vector<CandidateMatch> linearCandidates(std::string_view normalizedWord,
                                               const std::vector<std::string>& adjacentNormalized,
                                               float minSimilarity) const;
  std::vector<CandidateMatch> treeCandidates(const BKTree& tree, std::string_view normalizedWord,
                                             const std::vector<std::string>& adjacentNormalized, float minSimilarity,
                                             std::optional<float> searchFloor) const;

  CtcKeywordSpotter spotter_;
  CustomVocabularyContext vocabulary_;
  std::shared_ptr<const CtcTokenizer> ctcTokenizer_;
  Config config_;
  bool debugMode_;
  bool useBKTree_;
  std::optional<BKTree> bkTree_;
  std::int64_t bkTreeMaxDistance_;
};

// Whether a vocabulary piece begins a word: it starts with "▁" or a space.
bool isWordBoundary(std::string_view piece);
// The text without its first character when that is "▁" or a space.
std::string stripWordBoundaryPrefix(std::string_view text);

}  // namespace tessaro
