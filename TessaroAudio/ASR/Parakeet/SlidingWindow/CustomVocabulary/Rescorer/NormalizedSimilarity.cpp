/*
 * Computes an edit-distance similarity scaled by the longer length. Short plain ASCII texts take a
 * fast path on the stack, and any other text falls back to VocabularyRescorer::stringSimilarity.
 * It also keeps per-kind character counts whose differences bound the number of edits from below,
 * so callers can skip comparisons that cannot succeed. Counts add up when texts are joined, and
 * any uncounted side turns the pruning off instead of rejecting.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/NormalizedSimilarity.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tessaro {

namespace {

// Texts up to this many bytes use rows on the stack.
constexpr std::size_t shortText = 128;

bool isPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Two-row Levenshtein over bytes, divided by the longer length: "cat" against "cut" is 1 edit of
// 3, giving 1 - 1/3 ≈ 0.667. Texts are at most 128 bytes, so the uint16 cells cannot overflow.
float normalizedSimilarity(std::string_view a, std::string_view b) {
  if (a.size() > shortText || b.size() > shortText || !isPlainAscii(a) || !isPlainAscii(b))
    return VocabularyRescorer::stringSimilarity(a, b);
  const std::size_t longer = std::max(a.size(), b.size());
  if (longer == 0) return 1.0f;
  std::array<std::uint16_t, shortText + 1> previous{}, current{};
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<std::uint16_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<std::uint16_t>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::uint16_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({static_cast<std::uint16_t>(previous[j] + 1), static_cast<std::uint16_t>(current[j - 1] + 1),
                             substitution});
    }
    // After the swap, previous holds the newest row, so the distance is read from
    // previous[b.size()], and also when a is empty.
    std::swap(previous, current);
  }
  return 1.0f - static_cast<float>(previous[b.size()]) / static_cast<float>(longer);
}

CharacterCounts CharacterCounts::of(std::string_view text) {
  CharacterCounts counts;
  // The 255 cap keeps every uint8 slot and the total from wrapping.
  if (text.size() > 255 || !isPlainAscii(text)) return counts;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Lowercase letters use slots 0–25, and every other byte shares slots 26–31 by its value mod
    // 6, so 'A' (65) lands in slot 31.
    ++counts.kinds[byte >= 'a' && byte <= 'z' ? byte - 'a' : 26 + byte % 6];
  }
  counts.length = static_cast<std::uint16_t>(text.size());
  counts.counted = true;
  return counts;
}

CharacterCounts CharacterCounts::operator+(const CharacterCounts& other) const {
  CharacterCounts sum;
  // Past 255 combined, or with an uncounted side, the sum stays uncounted and pruning is off.
  if (!counted || !other.counted || length + other.length > 255) return sum;
  for (std::size_t k = 0; k < kinds.size(); ++k) sum.kinds[k] = static_cast<std::uint8_t>(kinds[k] + other.kinds[k]);
  sum.length = static_cast<std::uint16_t>(length + other.length);
  sum.counted = true;
  return sum;
}

bool similarityMayReach(const CharacterCounts& a, const CharacterCounts& b, float above, float atLeast) {
  if (!a.counted || !b.counted) return true;
  const int longer = std::max(a.length, b.length);
  if (longer == 0) return true;
  auto reachable = [&](int edits) {
    const float bound = 1.0f - static_cast<float>(edits) / static_cast<float>(longer);
    return !(bound <= above || bound < atLeast);
  };
  // The length difference alone is a lower bound on edits: "cat" against "catalog" needs at least
  // 4 of 7, so the bound is about 0.43.
  if (!reachable(longer - std::min(a.length, b.length))) return false;
  int onlyInA = 0, onlyInB = 0;
  for (std::size_t k = 0; k < a.kinds.size(); ++k) {
    const int difference = int(a.kinds[k]) - int(b.kinds[k]);
    onlyInA += std::max(difference, 0);
    onlyInB += std::max(-difference, 0);
  }
  // One edit fixes at most one surplus character on each side, so the larger surplus is also a
  // lower bound.
  return reachable(std::max(onlyInA, onlyInB));
}

}  // namespace tessaro
