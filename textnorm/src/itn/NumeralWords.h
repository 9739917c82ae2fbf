#pragma once

// Ordinary words that hold a numeral character: 统一 (unify), 一般 (usual),
// 一緒 (together). The kanji and hanzi routes keep the numerals of such a
// word as they are; only a numeral that stands as a number is written in
// digits. The word lists are derived at build time from Debian's Chinese
// segmenter dictionary and Japanese IPA dictionary.

#include "textnorm/src/itn/NumeralRuns.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace textnorm::itn {

// One word a line, UTF-8, sorted; generated.
extern const std::string_view kChineseNumeralWords;
extern const std::string_view kJapaneseNumeralWords;
// Chinese counters and units of two characters or more (公斤, 个月).
extern const std::string_view kChineseCounterWords;

// Spans [first, second) of a text of code points that a route keeps as said.
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
using KeptSpans = Spans (*)(std::u32string_view);

class NumeralWords {
 public:
  // `lines` holds one word a line; `isNumeral` tells the route's numerals;
  // `counterLines` the counters and units that make a numeral before them a
  // number even where a word seems to begin: 三公 ("the three dukes") is
  // not what "三公斤" says.
  NumeralWords(std::string_view lines, IsNumeral isNumeral, std::string_view counterLines = {});

  // `passes` run on the text with every numeral run that lies inside a
  // listed word hidden from them, and the run comes back unchanged after
  // them. A run lies inside a word when the word, found in the text, holds
  // the whole run and more besides: 统一 holds the 一 of "统一", but 一起
  // does not make "五十一起" text, since the run 五十一 is more than its 一.
  // The numerals inside the spans `kept` marks (when given) are hidden too.
  std::string keepWords(std::string_view text, std::string (*passes)(std::string_view),
                        KeptSpans kept = nullptr) const;

  bool contains(std::u32string_view word) const { return words_.count(std::u32string(word)) > 0; }

 private:
  std::u32string hide(std::u32string_view text, KeptSpans kept) const;
  bool insideWord(std::u32string_view text, std::size_t start, std::size_t end) const;
  // True when a counter from `at` reaches past `wordEnd`.
  bool counterBeyond(std::u32string_view text, std::size_t at, std::size_t wordEnd) const;

  IsNumeral isNumeral_;
  std::unordered_set<std::u32string> words_;
  std::size_t longest_ = 0;
  std::unordered_set<std::u32string> counters_;
  std::size_t longestCounter_ = 0;
};

}  // namespace textnorm::itn
