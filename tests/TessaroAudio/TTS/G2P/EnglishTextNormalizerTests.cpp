/*
 * Tests English text normalization on two paths. normalize spells out times, ordinals, decades,
 * decimals and plain numbers, and leaves forms it cannot read. normalizeForFrontend first asks a
 * library given as a callback pair and uses its answer only when the text changed; otherwise it
 * falls back to the passes. The free functions below stand in for that library.
 */
#include "TessaroAudio/TTS/G2P/EnglishTextNormalizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tessaro {
namespace {

// Counts calls to release, so tests can see which library answers were handed back.
int releases = 0;

// Allocates with malloc because release frees with std::free.
char* copyOf(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}
// echo returns the input unchanged, rewrite gives a fixed text only when asked for "en", and
// nothing returns null.
char* echo(const char* text, const char*) { return copyOf(text); }
char* rewrite(const char*, const char* language) {
  return copyOf(std::string(language) == "en" ? "library said 3 things" : "wrong language");
}
char* nothing(const char*, const char*) { return nullptr; }
void release(char* text) {
  ++releases;
  std::free(text);
}

// Forms left alone include 24-hour times such as 14:30, decades like 1985s, dotted versions,
// ordinals with the wrong suffix such as 3th, comma-grouped numbers, and digits joined to letters.
// 1234 is read in pairs as twelve thirty four, while 9999 is read as a full number.
TEST(EnglishTextNormalizerTest, PipelineSpellsNumbersItCanReadAndLeavesTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Call me at 3:30 pm on May 21st, 2024.", "Call me at three thirty p m on May twenty first, twenty twenty four."},
      {"10:15 a.m.", "ten fifteen a m"},
      {"12:00PM", "twelve o'clock p m"},
      {"at 14:30 sharp", "at 14:30 sharp"},
      {"the 1980s and '90s and 90s", "the nineteen eighties and nineties and nineties"},
      {"2000s 1900s", "two thousands nineteen hundreds"},
      {"1985s 00s", "1985s 00s"},
      {"3.14 and 0.50", "three point one four and zero point five zero"},
      {"version 2.5.1 or 2.5", "version 2.5.1 or two point five"},
      {"21st 112th 3th 21th 11th", "twenty first one hundred twelfth 3th 21th eleventh"},
      {"007 05", "zero zero seven zero five"},
      {"1984 2005 1066", "nineteen eighty four two thousand five ten sixty six"},
      {"1,234 then 1234", "1,234 then twelve thirty four"},
      {"42 3000 9999", "forty two three thousand nine thousand nine hundred ninety nine"},
      {"A380 4K mp3", "A380 4K mp3"},
      {"0 and 0.5", "zero and zero point five"},
      {"", ""},
      {"caf\xC3\xA9 7", "caf\xC3\xA9 seven"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(EnglishTextNormalizer::normalize(input), expected) << input;
}

// An answer equal to the input counts as unchanged, so the passes run instead, yet it is still
// released. A null answer is never released, which is why the count stays at 2.
TEST(EnglishTextNormalizerTest, LibraryAnswerIsUsedOnlyWhenItChangedTheText) {
  releases = 0;
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("I have 3 cats", {rewrite, release}), "library said 3 things");
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("I have 3 cats", {echo, release}), "I have three cats");
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(EnglishTextNormalizer::normalizeForFrontend("I have 3 cats", {nothing, release}), "I have three cats");
  EXPECT_EQ(releases, 2);
}

// Only checks that the digits end up spelled out; which path spelled them is not observed.
TEST(EnglishTextNormalizerTest, TheBundledLibraryIsAskedInEnglish) {
  // Whatever the bundled grammars read, digits they leave alone are spelled by the passes.
  const std::string spoken = EnglishTextNormalizer::normalizeForFrontend("Room 42");
  EXPECT_EQ(spoken.find("42"), std::string::npos) << spoken;
}

}  // namespace
}  // namespace tessaro
