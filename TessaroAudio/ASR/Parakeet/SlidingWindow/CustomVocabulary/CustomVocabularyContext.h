#pragma once
// A user's custom vocabulary as the recognizers use it: the terms with the
// thresholds of boosting, and the loaders of the two file formats (a JSON
// file, see CustomVocabularyConfig, or a plain term list) with the sanitizing
// of every term read from a file.
//
// Plain term list: UTF-8, one entry per line (any newline character ends a
// line). Blank lines and lines beginning with "#" are skipped. "term" is one
// term; "term: alias one, alias two" gives it aliases (split at the first
// ":", then at ","). Every term gets weight 10 and the default thresholds.
//
// The loaders keep no state and may run on any thread.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyConfig.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcModels.h"
#include "platform/core/Cancellation.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct VocabularyWithCtcModels;

class CustomVocabularyContext {
public:
  static constexpr std::int64_t defaultMinTermLength = 3;
  static constexpr float plainListTermWeight = 10.0f;

  // Stores the values unchanged: no defaults, no clamping.
  CustomVocabularyContext(std::vector<CustomVocabularyTerm> terms, float alpha, float minCtcScore, float minSimilarity,
                          float minCombinedConfidence, std::int64_t minTermLength);

  const std::vector<CustomVocabularyTerm>& terms() const { return terms_; }
  float alpha() const { return alpha_; }
  float minCtcScore() const { return minCtcScore_; }
  float minSimilarity() const { return minSimilarity_; }
  float minCombinedConfidence() const { return minCombinedConfidence_; }
  std::int64_t minTermLength() const { return minTermLength_; }

  bool operator==(const CustomVocabularyContext&) const = default;

  // --- Files. Each reader of outside bytes has a form that takes the bytes. ---

  // A JSON vocabulary file. Terms are sanitized; a term's warnings are logged
  // ("Term '<text>': <warnings>"), and a term empty after sanitizing is
  // logged and skipped. Throws the read error or CustomVocabularyError.
  static CustomVocabularyContext load(const std::filesystem::path& file);
  static CustomVocabularyContext fromJson(std::string_view json);

  // A plain term list. A byte-order mark at its start is dropped and a tab
  // reads as a space. Throws the read error, or CustomVocabularyError when
  // the text is not UTF-8.
  static CustomVocabularyContext loadFromSimpleFormat(const std::filesystem::path& file);
  static CustomVocabularyContext fromSimpleFormat(std::string_view text);

  // Either format: JSON when the first byte other than space, tab, line feed
  // and carriage return, after a byte-order mark at the start, is "{", the
  // plain list otherwise (so also for an empty file).
  static CustomVocabularyContext loadVocabularyFile(const std::filesystem::path& file);
  static bool looksLikeJson(std::string_view bytes);

  // Fetches (when needed) and loads the variant's CTC models from their
  // default folder, loads the vocabulary file, loads the CTC tokenizer from
  // that folder and gives every term the CTC token ids of its text (with the
  // word-boundary marker; aliases are not tokenized); `tokenIds` are
  // cleared, a term whose encoding is empty is dropped. Throws the errors of
  // those steps in that order. Blocks the calling thread.
  static VocabularyWithCtcModels loadWithCtcTokens(const std::string& path, CtcModelVariant ctcVariant,
                                         const platform::CancellationToken& cancellation = {});

  struct Sanitized {
    std::string sanitized;
    std::vector<std::string> warnings;
  };

  // Removes line breaks and white space other than U+0020 from a text that
  // holds control or format characters, and says what looks suspicious, in
  // this order: "contains control characters", "contains diacritics -
  // consider adding ASCII alias", "contains numbers", "contains unusual
  // characters".
  static Sanitized sanitizeVocabularyTerm(std::string_view raw);

private:
  std::vector<CustomVocabularyTerm> terms_;
  float alpha_;
  float minCtcScore_;
  float minSimilarity_;
  float minCombinedConfidence_;
  std::int64_t minTermLength_;
};

// What loadWithCtcTokens returns: the vocabulary with CTC token ids and the
// models those ids belong to.
struct VocabularyWithCtcModels {
  CustomVocabularyContext vocab;
  CtcModels models;
};

}  // namespace tessaro
