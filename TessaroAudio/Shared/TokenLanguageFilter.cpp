/*
 * Checks each decoded code point of a piece against fixed code-point ranges per script. From the
 * decoder's top-K it picks the highest-logit candidate whose piece, with word-start markers
 * removed, passes that check. The probability is a softmax over all top-K logits, not only the
 * passing ones.
 */
#include "TessaroAudio/Shared/TokenLanguageFilter.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaro {

namespace {

bool inRange(UChar32 c, UChar32 low, UChar32 high) { return c >= low && c <= high; }

// The ASCII range without the letters A–Z and a–z: shared by every script.
bool isAsciiNonLetter(UChar32 c) {
  return inRange(c, 0x20, 0x40) || inRange(c, 0x5B, 0x60) || inRange(c, 0x7B, 0x7F);
}

bool belongs(UChar32 c, Script script) {
  switch (script) {
    case Script::latin:
      // Latin takes all of 0x20–0x7F plus Latin-1, Extended-A/B, combining diacritics and Extended
      // Additional; the other scripts add only their own blocks to ASCII non-letters.
      return inRange(c, 0x20, 0x7F) || inRange(c, 0xA0, 0x24F) || inRange(c, 0x300, 0x36F) ||
             inRange(c, 0x1E00, 0x1EFF);
    case Script::cyrillic:
      return isAsciiNonLetter(c) || inRange(c, 0x400, 0x4FF);
    case Script::greek:
      return isAsciiNonLetter(c) || inRange(c, 0x300, 0x3FF) || inRange(c, 0x1F00, 0x1FFF);
  }
  return false;
}

std::string withoutWordStartMarkers(std::string_view piece) {
  std::string result;
  result.reserve(piece.size());
  std::size_t position = 0;
  while (position < piece.size()) {
    // Every occurrence is removed, not only a leading one: marker + "ab" + marker becomes "ab".
    const std::size_t marker = piece.find(TokenLanguageFilter::wordStartMarker, position);
    if (marker == std::string_view::npos) {
      result.append(piece.substr(position));
      break;
    }
    result.append(piece.substr(position, marker - position));
    position = marker + TokenLanguageFilter::wordStartMarker.size();
  }
  return result;
}

}  // namespace

bool TokenLanguageFilter::matches(std::string_view text, Script script) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 c;
    // U8_NEXT advances offset past one sequence and sets c negative for ill-formed bytes, which
    // fails the match.
    U8_NEXT(bytes, offset, length, c);
    if (c < 0 || !belongs(c, script)) return false;
  }
  return true;
}

std::optional<FilteredToken> TokenLanguageFilter::filterTopK(std::span<const int> topKIds,
                                                             std::span<const float> topKLogits,
                                                             const std::unordered_map<int, std::string>& vocabulary,
                                                             Script preferredScript) {
  const std::size_t count = std::min(topKIds.size(), topKLogits.size());
  if (count == 0) return std::nullopt;

  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = vocabulary.find(topKIds[i]);
    if (entry == vocabulary.end()) continue;
    const std::string stripped = withoutWordStartMarkers(entry->second);
    if (!stripped.empty() && !matches(stripped, preferredScript)) continue;
    if (!chosen || topKLogits[i] > topKLogits[*chosen]) chosen = i;
  }
  if (!chosen) return std::nullopt;

  const int tokenId = topKIds[*chosen];
  float maximum = -std::numeric_limits<float>::infinity();
  // Subtracting the maximum keeps each exp at most 1; an infinite maximum, which an all-NaN list
  // also gives, skips the softmax.
  for (std::size_t i = 0; i < count; ++i) maximum = std::max(maximum, topKLogits[i]);
  if (!std::isfinite(maximum)) return FilteredToken{tokenId, 0.0f};

  float sum = 0.0f;
  for (std::size_t i = 0; i < count; ++i) sum += std::exp(topKLogits[i] - maximum);
  // A NaN logit makes sum NaN, which this test also rejects.
  if (!(sum > 0.0f)) return FilteredToken{tokenId, 0.0f};
  // Logits [3, 1] with position 1 chosen: the sum is 1 + e^-2 ≈ 1.135, so the probability is e^-2
  // / 1.135 ≈ 0.119.
  const float probability = std::exp(topKLogits[*chosen] - maximum) / sum;
  if (std::isnan(probability)) return FilteredToken{tokenId, 0.0f};
  return FilteredToken{tokenId, std::clamp(probability, 0.0f, 1.0f)};
}

}  // namespace tessaro
