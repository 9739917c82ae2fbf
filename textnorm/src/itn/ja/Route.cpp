#include "textnorm/src/itn/NumeralWords.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja {

namespace {

std::string passesInOrder(std::string_view text) {
  using Pass = std::string (*)(std::string_view);
  constexpr Pass kPasses[] = {
      fraction::process, decimal::process, date::process,
      time::process,     ordinal::process, cardinal::replace_kanji_numbers,
  };
  std::string out(text);
  for (Pass pass : kPasses) out = pass(out);
  return out;
}

std::optional<std::int64_t> runValue(std::u32string_view run) {
  return cardinal::kanji_to_number(unicode::toUtf8(run));
}

// 十分 is "enough" until it counts minutes (十分間, 十分後, 三時十分), 一時
// "for a while" until a clock reads it (一時半, 一時に, 午後一時).
NumberCues numberCues() {
  return {
      .value = runValue,
      .ordinalMark = U"第",
      .ordinalSuffix = U"目",
      .hourMarks = U"時",
      .calendarMarks = U"年月",
      .hourFollowers = {U"半", U"間", U"に", U"から", U"まで", U"頃", U"ごろ", U"過ぎ", U"すぎ", U"前", U"ちょうど",
                        U"丁度"},
      .timesOfDay = {U"午前", U"午後", U"朝", U"昼", U"夕方", U"夜", U"深夜", U"明け方"},
      .minuteMarks = U"分秒",
      .durationFollowers = {U"間", U"後", U"前", U"以内", U"以上", U"過ぎ", U"すぎ", U"頃", U"ごろ", U"くらい",
                            U"ぐらい", U"ほど", U"程", U"おき", U"ごと"},
      .monthMark = U"月",
  };
}

}  // namespace

// The numerals inside ordinary words (一緒, 一般) stay as they are, unless
// the words around make them a number.
std::string written_passes(std::string_view text) {
  static const NumeralWords kWords(kJapaneseNumeralWords, cardinal::isNumeral, kJapaneseCounterWords, numberCues());
  return kWords.keepWords(text, passesInOrder);
}

std::string run_passes(std::string_view text) {
  // Each number written must read back to the numerals it replaced: 一一点五
  // is written whole or not at all, never 一一点5.
  return keepWhatReadsBack(text, written_passes(text), spoken_forms());
}

}  // namespace textnorm::itn::ja
