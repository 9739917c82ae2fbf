#pragma once
// The similarity of two texts that are already normalised for comparison
// (normalizeForSimilarity), the measure the passes compare every span and
// form with, and a cheap test that lets a pass skip forms that cannot reach
// what it needs.

#include <array>
#include <cstdint>
#include <string_view>

namespace tessaro {

// Equal to VocabularyRescorer::stringSimilarity(a, b) for normalised texts;
// plain ASCII texts skip the case mapping and the character segmentation,
// which change nothing there.
float normalizedSimilarity(std::string_view a, std::string_view b);

// How many characters of each kind a plain ASCII text holds (letters one by
// one, other characters in a few shared kinds). Texts that are not plain
// ASCII, or longer than 255 characters, are not counted.
struct CharacterCounts {
  std::array<std::uint8_t, 32> kinds{};
  std::uint16_t length = 0;
  bool counted = false;

  static CharacterCounts of(std::string_view text);
  // The counts of the two texts written one after the other.
  CharacterCounts operator+(const CharacterCounts& other) const;
};

// False only when the similarity of the two counted texts is surely at most
// `above` or below `atLeast`: each edit removes at most one character that
// one text has beyond the other, and a length difference costs as much.
// Uncounted texts always may.
bool similarityMayReach(const CharacterCounts& a, const CharacterCounts& b, float above, float atLeast);

}  // namespace tessaro
