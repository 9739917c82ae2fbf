#pragma once
// The JSON file shape of a custom vocabulary. Every threshold stays optional
// here; the loader applies the defaults.
//
//   {"alpha": 0.5, "terms": [{"text": "Aurora", "aliases": ["or roar a"],
//     "weight": 2, "tokenIds": [1], "ctcTokenIds": [2], "minSimilarity": 0.7}],
//    "minCtcScore": -12, "minSimilarity": 0.52, "minCombinedConfidence": 0.54,
//    "minTermLength": 3}
//
// Unknown keys are ignored, null counts as absent, a present key of the wrong
// type fails the whole file. Numbers are read as 32-bit floats,
// "minTermLength" as a 64-bit integer.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// A vocabulary file that cannot be read as one: the message names the file
// (when known) and what is wrong with it.
class CustomVocabularyError : public std::runtime_error {
public:
  explicit CustomVocabularyError(const std::string& message) : std::runtime_error(message) {}
};

struct CustomVocabularyConfig {
  std::optional<float> alpha;
  std::vector<CustomVocabularyTerm> terms;
  std::optional<float> minCtcScore;
  std::optional<float> minSimilarity;
  std::optional<float> minCombinedConfidence;
  std::optional<std::int64_t> minTermLength;

  // Decodes the bytes of a vocabulary file (UTF-8 JSON). Terms are taken as
  // written (only their similarity floors are clamped). Throws
  // CustomVocabularyError "Invalid custom vocabulary: <what>".
  static CustomVocabularyConfig fromJson(std::string_view json);

  // The keys in the order above; absent values are left out.
  std::string toJson() const;
  static std::string termToJson(const CustomVocabularyTerm& term);

  bool operator==(const CustomVocabularyConfig&) const = default;
};

}  // namespace tessaro
