#pragma once

// Ordinary words that hold a numeral character: 统一 (unify), 一般 (usual),
// 一緒 (together). The kanji and hanzi routes keep the numerals of such a
// word as they are; only a numeral that stands as a number is written in
// digits. The word lists are derived at build time from Debian's Chinese
// segmenter dictionary and Japanese IPA dictionary.

#include "textnorm/src/itn/NumeralRuns.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace textnorm::itn {

// One word a line, UTF-8, sorted; generated.
extern const std::string_view kChineseNumeralWords;
extern const std::string_view kJapaneseNumeralWords;
// Counters and units of two characters or more (公斤, 个月; 番目, 週間).
extern const std::string_view kChineseCounterWords;
extern const std::string_view kJapaneseCounterWords;

// Spans [first, second) of a text of code points that a route keeps as said.
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
using KeptSpans = Spans (*)(std::u32string_view);
// The value of a whole numeral run; nothing when it does not read.
using RunValue = std::optional<std::int64_t> (*)(std::u32string_view);

// What around a word makes its numeral a number after all, in one language:
// 一点钟 is one o'clock, while 一点一点 ("bit by bit") stays a word.
struct NumberCues {
  RunValue value = nullptr;
  // Right before the word (not inside it): 第 makes an ordinal; an hour or
  // calendar mark right after a numeral or digit makes minutes or a day
  // (三点十分, 五月一日).
  std::u32string_view ordinalMark;
  // Right after a word that goes on past its numeral: a mark that makes the
  // count an ordinal (一回目, as 二回目).
  std::u32string_view ordinalSuffix;
  std::u32string_view hourMarks;
  std::u32string_view calendarMarks;
  // A run right before an hour mark is a clock time when a follower, or a
  // numeral (the minutes), comes after the mark, or a time of day before
  // the run (一点钟, 一点十五, 下午一点); the hour must be one a clock shows.
  std::vector<std::u32string_view> hourFollowers;
  std::vector<std::u32string_view> timesOfDay;
  // A run right before a minute or second mark is a duration when a
  // follower comes after the mark (十分钟, 十分間).
  std::u32string_view minuteMarks;
  std::vector<std::u32string_view> durationFollowers;
  // A run of 1 to 12 right before this mark is a month, whatever word it
  // begins.
  std::u32string_view monthMark;
};

class NumeralWords {
 public:
  // `lines` holds one word a line; `isNumeral` tells the route's numerals;
  // `counterLines` the counters and units that make a numeral before them a
  // number even where a word seems to begin: 三公 ("the three dukes") is
  // not what "三公斤" says. `cues` tell the context in which a word's
  // numeral is a number.
  NumeralWords(std::string_view lines, IsNumeral isNumeral, std::string_view counterLines = {},
               NumberCues cues = {});

  // `passes` run on the text with every numeral run that lies inside a
  // listed word hidden from them, and the run comes back unchanged after
  // them. A run lies inside a word when the word, found in the text, holds
  // the whole run and more besides: 统一 holds the 一 of "统一", but 一起
  // does not make "五十一起" text, since the run 五十一 is more than its 一.
  // A listed word of numerals alone (千万 "by all means") holds a run that
  // is exactly the word. Where the cues make the run a number around every
  // word that holds it, it is not hidden. The numerals inside the spans
  // `kept` marks (when given) are hidden too.
  std::string keepWords(std::string_view text, std::string (*passes)(std::string_view),
                        KeptSpans kept = nullptr) const;

  bool contains(std::u32string_view word) const { return words_.count(std::u32string(word)) > 0; }

 private:
  std::u32string hide(std::u32string_view text, KeptSpans kept) const;
  bool insideWord(std::u32string_view text, std::size_t start, std::size_t end) const;
  // True when a counter from `at` reaches past `wordEnd`.
  bool counterBeyond(std::u32string_view text, std::size_t at, std::size_t wordEnd) const;
  // True when the cues around the run [start, end), inside the word
  // [from, to), make it a number.
  bool numberAround(std::u32string_view text, std::size_t from, std::size_t to, std::size_t start,
                    std::size_t end) const;

  IsNumeral isNumeral_;
  std::unordered_set<std::u32string> words_;
  std::size_t longest_ = 0;
  std::unordered_set<std::u32string> counters_;
  std::size_t longestCounter_ = 0;
  NumberCues cues_;
};

}  // namespace textnorm::itn
