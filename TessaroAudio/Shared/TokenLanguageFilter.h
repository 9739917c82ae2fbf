#pragma once
// Script test for vocabulary pieces and the choice of the best top-K candidate
// in a preferred script, used when a language hint is given and the decoder's
// token is in another script. Stateless; callable from any thread.

#include "TessaroAudio/Shared/Language.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaro {

struct FilteredToken {
  int tokenId = 0;
  float probability = 0.0f;  // softmax over the top-K logits only, in 0…1
  bool operator==(const FilteredToken&) const = default;
};

struct TokenLanguageFilter {
  // The word-start marker of the models' vocabularies (U+2581).
  static constexpr std::string_view wordStartMarker = "\xE2\x96\x81";

  // True when every Unicode scalar of the UTF-8 `text` belongs to `script`;
  // true for an empty text. Digits, blanks and ASCII punctuation belong to
  // every script, ASCII letters only to Latin, control characters to none.
  // Malformed UTF-8 matches no script.
  static bool matches(std::string_view text, Script script);

  // The best-ranked candidate whose piece (word-start markers removed) is in
  // `preferredScript`, or nullopt. Only the first min(ids, logits) positions
  // count; ids missing from `vocabulary` are skipped; a bare word-start piece
  // matches every script; on equal logits the earlier position wins.
  static std::optional<FilteredToken> filterTopK(std::span<const int> topKIds, std::span<const float> topKLogits,
                                                 const std::unordered_map<int, std::string>& vocabulary,
                                                 Script preferredScript);
};

}  // namespace tessaro
