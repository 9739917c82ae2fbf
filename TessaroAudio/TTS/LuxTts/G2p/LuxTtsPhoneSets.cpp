/*
 * Answers membership questions about single phones and finds the first or last character of a
 * pronunciation, the facts the front end's context and suffix rules need. Each set is a fixed
 * array matched by exact string equality, so a character carrying a combining mark matches no set.
 * firstPhone and lastCharacter take a byte shortcut for ASCII text and otherwise use UnicodeText's
 * character segmentation.
 */
#include "TessaroAudio/TTS/LuxTts/G2p/LuxTtsPhoneSets.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <algorithm>
#include <array>

namespace tessaro::LuxTtsPhoneSets {
namespace {

template <std::size_t N>
bool isOneOf(std::string_view character, const std::array<std::string_view, N>& members) {
  return std::find(members.begin(), members.end(), character) != members.end();
}

constexpr std::array<std::string_view, 6> kClausePunct = {",", ".", "!", "?", ";", ":"};
// N must track the initializer count: too many members fail to compile, and too few leave empty
// views at the end that would match an empty string.
constexpr std::array<std::string_view, 19> kVowels = {"a",      "e",      "i",      "o",      "u",
                                                      "\u00E6", "\u0251", "\u0250", "\u0254", "\u0259",
                                                      "\u025B", "\u025C", "\u026A", "\u028A", "\u028C",
                                                      "\u0289", "\u0252", "\u025A", "\u1D7B"};
constexpr std::array<std::string_view, 7> kVoiceless = {"p", "t", "k", "f", "\u03B8", "s", "\u0283"};
constexpr std::array<std::string_view, 4> kSibilants = {"s", "z", "\u0283", "\u0292"};

// ASCII text needs no segmentation: each byte is a character.
bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool isClausePunct(std::string_view character) { return isOneOf(character, kClausePunct); }
bool isVowel(std::string_view character) { return isOneOf(character, kVowels); }
bool isStressMark(std::string_view character) { return character == primaryStress || character == secondaryStress; }
bool isVoiceless(std::string_view character) { return isOneOf(character, kVoiceless); }
bool isSibilant(std::string_view character) { return isOneOf(character, kSibilants); }

// Only these exact lower-case spellings match; "Won't" gives nothing.
std::optional<std::string_view> contractionBase(std::string_view word) {
  if (word == "won't") return "will";
  if (word == "can't") return "can";
  if (word == "shan't") return "shall";
  return std::nullopt;
}

std::optional<std::string> firstPhone(std::string_view pronunciation) {
  // Stress marks are not ASCII, so in ASCII text the first byte is already the first phone.
  if (isAscii(pronunciation)) {
    if (pronunciation.empty()) return std::nullopt;
    return std::string(pronunciation.substr(0, 1));
  }
  // Leading stress marks are skipped, so "ˈæ…" gives "æ"; a text made only of stress marks gives
  // nothing.
  for (const auto character : UnicodeText::characters(pronunciation)) {
    if (!isStressMark(character)) return std::string(character);
  }
  return std::nullopt;
}

std::string_view lastCharacter(std::string_view text) {
  if (text.empty()) return text;
  // Two ASCII bytes at the end, the last no line feed: the last is a character of its own.
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  // A line feed is excluded because "\r\n" forms one character and must not be split.
  if (ascii(text.back()) && text.back() != '\n' && (text.size() == 1 || ascii(text[text.size() - 2]))) {
    return text.substr(text.size() - 1);
  }
  // The start of the last character is the second-to-last boundary, so this relies on the boundary
  // list ending at text.size(); the empty case returned earlier.
  const auto boundaries = UnicodeText::characterBoundaries(text);
  const std::size_t begin = boundaries[boundaries.size() - 2];
  return text.substr(begin);
}

}  // namespace tessaro::LuxTtsPhoneSets
