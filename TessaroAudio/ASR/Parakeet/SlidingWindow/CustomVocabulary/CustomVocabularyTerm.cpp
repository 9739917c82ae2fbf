/*
 * Stores a vocabulary term's fields, clamps a present similarity floor into 0…1, and computes the
 * lowercased text once, when the term is built.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <cmath>

namespace tessaro {

namespace {

std::optional<float> clampedSimilarity(std::optional<float> value) {
  if (!value) return value;
  if (std::isnan(*value) || *value < 0.0f) return 0.0f;
  if (*value > 1.0f) return 1.0f;
  return value;
}

}  // namespace

// textLowercased_ reads text_ after the move, which works because text_ is declared, and so
// initialised, before it.
CustomVocabularyTerm::CustomVocabularyTerm(std::string text, std::optional<float> weight,
                                           std::optional<std::vector<std::string>> aliases,
                                           std::optional<std::vector<std::int64_t>> tokenIds,
                                           std::optional<std::vector<std::int64_t>> ctcTokenIds,
                                           std::optional<float> minSimilarity)
    : text_(std::move(text)),
      weight_(weight),
      aliases_(std::move(aliases)),
      tokenIds_(std::move(tokenIds)),
      ctcTokenIds_(std::move(ctcTokenIds)),
      minSimilarity_(clampedSimilarity(minSimilarity)),
      textLowercased_(UnicodeText::lowercased(text_)) {}

}  // namespace tessaro
