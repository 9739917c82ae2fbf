#pragma once
// Spells the numbers of a Mandarin sentence in Chinese characters: dates,
// clock times, money in four currencies, percentages, fractions, decimals
// and integers, by fourteen fixed pattern passes in order. 2 always reads 二,
// never 两; the 10^12 unit is 兆. Pure functions; any thread may call them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::MandarinNumberNormalizer {

// Runs the fourteen passes, each on the output of the one before.
std::string normalize(std::string_view text);

// 0 → 零, -3 → 负三, 100001000 → 一亿一千; 10^16 or more reads digit by digit.
// The most negative value reads 负 and the digits of its magnitude.
std::string cardinal(int64_t value);

// "3.05" → 三点零五; trailing zeros of the fraction go ("3.0" → 三).
std::string decimal(std::string_view text);

// Digit by digit: any decimal digit or single numeral character, "-" → 负,
// "." → 点; everything else is dropped.
std::string digitString(std::string_view text);

// The reading of one group of four digits (1-9999; 0 gives the empty text);
// 10-19 as the highest group drop the leading 一.
std::string fourDigitChunk(int group, bool isHighest);

// cardinal() when the whole text is a signed 64-bit decimal integer (ASCII
// digits, optional + or -), otherwise the text unchanged.
std::string intToHanzi(std::string_view text);

// The fourteen patterns in pass order, in ICU syntax.
const std::vector<std::string>& patterns();

}  // namespace tessaro::MandarinNumberNormalizer
