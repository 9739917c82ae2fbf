#pragma once
// Pinyin text to syllables: the tone-marked form of the pinyin dictionary
// (zhōng) and the tone-digit form of user lexicons (zhong1).

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

namespace MandarinPinyinNormalizer {

struct Syllable {
  std::string base;  // toneless spelling, v standing for ü
  int tone = 5;      // 1-4, 5 for the neutral tone
  bool erhua = false;

  bool operator==(const Syllable&) const = default;
};

// Replaces each tone-marked letter (matched under canonical equivalence) by
// its plain letter, ü by v; the last mark decides the tone, none gives 5.
// Letter case is kept. Never fails: non-pinyin text comes out as a base that
// spelling rejects later.
Syllable normalize(std::string_view text);

// Letters a-z or ü (any case) followed by one ASCII digit 1-5; nothing for
// anything else (ma0, ma6, ma, 4, zhōng1, xi'an1).
std::optional<Syllable> parseDigitForm(std::string_view text);

}  // namespace MandarinPinyinNormalizer

}  // namespace tessaro
