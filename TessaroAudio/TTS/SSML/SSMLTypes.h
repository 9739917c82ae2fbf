#pragma once
// The records a markup processor hands to the voices: parsed tags, the
// processing result and per-word phonetic overrides.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tessaro {

struct TtsPhoneticOverride {
  // Index of the word in the processed text the override applies to.
  int wordIndex = 0;
  // The phoneme tokens the override gives the word.
  std::vector<std::string> tokens;
  // The phonetic text split into single Unicode scalars.
  std::vector<std::string> scalarTokens;
  // The phonetic text as written in the markup.
  std::string raw;
  // The word as written in the text.
  std::string word;
};

struct SSMLProcessingResult {
  // The text with all markup resolved.
  std::string text;
  // In word order.
  std::vector<TtsPhoneticOverride> phoneticOverrides;
};

struct SSMLParsedTag {
  struct Phoneme {
    std::string alphabet;
    std::string ph;
    std::string content;
  };
  struct Sub {
    std::string alias;
    std::string content;
  };
  struct SayAs {
    std::string interpretAs;
    std::optional<std::string> format;
    std::string content;
  };
  using TagType = std::variant<Phoneme, Sub, SayAs>;

  TagType type;
  // Half-open range of source positions the whole tag occupies.
  std::size_t rangeStart = 0;
  std::size_t rangeEnd = 0;
};

// The code points that count as an apostrophe inside phonetic text.
const std::set<char32_t>& phoneticApostropheCharacters();

}  // namespace tessaro
