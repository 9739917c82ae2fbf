#pragma once
// The vocabulary rescorer rewrites a finished transcript with custom-vocabulary
// terms where the audio's CTC evidence supports them. This header holds the
// rescorer value's vocabulary-matching side: the similarity measure and the
// normalisation every comparison uses, the normalised forms of a term,
// capitalisation transfer, UTF-8 slicing, the alignment of words onto the
// original text, and the search for candidate terms of a transcript word
// (linear or through a BK-tree).
//
// Everything here is a pure function of its arguments and of the rescorer's
// immutable fields; call it from any thread.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/BKTree/BKTree.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class VocabularyRescorer {
public:
  // A half-open range of UTF-8 byte offsets.
  struct Utf8Range {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool operator==(const Utf8Range&) const = default;
  };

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

  explicit VocabularyRescorer(CustomVocabularyContext vocabulary, bool useBKTree = ContextBiasingConstants::useBkTree,
                              std::optional<BKTree> bkTree = std::nullopt,
                              std::int64_t bkTreeMaxDistance = ContextBiasingConstants::bkTreeMaxDistance);

  const CustomVocabularyContext& vocabulary() const { return vocabulary_; }
  bool useBKTree() const { return useBKTree_; }
  const std::optional<BKTree>& bkTree() const { return bkTree_; }
  std::int64_t bkTreeMaxDistance() const { return bkTreeMaxDistance_; }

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
  // Non-empty pieces of `text` between spaces: the word count of a normalised form.
  static std::int64_t spaceSeparatedWordCount(std::string_view text);

  std::vector<CandidateMatch> linearCandidates(std::string_view normalizedWord,
                                               const std::vector<std::string>& adjacentNormalized,
                                               float minSimilarity) const;
  std::vector<CandidateMatch> treeCandidates(const BKTree& tree, std::string_view normalizedWord,
                                             const std::vector<std::string>& adjacentNormalized, float minSimilarity,
                                             std::optional<float> searchFloor) const;

  CustomVocabularyContext vocabulary_;
  bool useBKTree_;
  std::optional<BKTree> bkTree_;
  std::int64_t bkTreeMaxDistance_;
};

// Whether a vocabulary piece begins a word: it starts with "▁" or a space.
bool isWordBoundary(std::string_view piece);
// The text without its first character when that is "▁" or a space.
std::string stripWordBoundaryPrefix(std::string_view text);

}  // namespace tessaro
