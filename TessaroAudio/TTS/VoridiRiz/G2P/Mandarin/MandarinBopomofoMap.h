#pragma once
// One pinyin syllable to the Kokoro voice's bopomofo token: initial symbol,
// final symbol, optional rhotic ㄦ, tone digit, no separator. Also the
// punctuation the Mandarin pipeline keeps as it is.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessaro::MandarinBopomofoMap {

// Pinyin initial to symbol, 21 entries.
const std::unordered_map<std::string, std::string>& initialMap();
// The order initials are tried as a prefix: two-letter ones first.
const std::vector<std::string>& initialOrder();
// Pinyin final (as the lookup rules produce it) to symbol, 38 entries.
const std::unordered_map<std::string, std::string>& finalMap();
// The 15 characters the pipeline passes through unchanged, each one UTF-8 character.
const std::unordered_set<std::string>& allowedPunctuation();

// The token, or nothing when the syllable cannot be spelled. Tones outside
// 1-5 add no digit.
std::optional<std::string> encode(std::string_view syllable, int tone, bool erhua);

// Rewrites the zero-initial y/w spellings (yi → i, wu → u, yu → v …) by whole-text match.
std::string normalizePinyinForLookup(std::string_view pinyin);

// The apical vowel: final i becomes ii after z, c, s and iii after zh, ch, sh, r.
void sibilantIFix(std::string_view initial, std::string& final);

}  // namespace tessaro::MandarinBopomofoMap
