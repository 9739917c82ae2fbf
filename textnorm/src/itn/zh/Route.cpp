#include "textnorm/src/itn/NumeralWords.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh {

namespace {

using Pass = std::string (*)(std::string_view);

std::string runInOrder(std::string_view text, std::initializer_list<Pass> passes) {
  std::string out(text);
  for (Pass pass : passes) out = pass(out);
  return out;
}

// The clock goes before decimals, so "三点十五分" is a time; the numerals no
// pass took are written last.
std::string laterPasses(std::string_view text) {
  return runInOrder(text, {time::process, decimal::process, date::process, ordinal::process,
                           cardinal::replace_zh_numbers});
}

std::optional<std::int64_t> runValue(std::u32string_view run) {
  return cardinal::zh_to_number(unicode::toUtf8(run));
}

// 一点 is "a little" until a clock reads it (一点钟, 一点半, 一点十五, 下午一点),
// 十分 "very" until it counts minutes (十分钟, 三点十分).
NumberCues numberCues() {
  return {
      .value = runValue,
      .ordinalMark = U"第",
      .ordinalSuffix = U"",
      .hourMarks = U"点點时時",
      .calendarMarks = U"年月",
      .hourFollowers = {U"钟", U"鐘", U"半", U"整", U"过", U"過", U"左右", U"以前", U"以后", U"以後", U"之前",
                        U"之后", U"之後"},
      .timesOfDay = {U"早上", U"早晨", U"清晨", U"上午", U"中午", U"下午", U"傍晚", U"晚上", U"夜里", U"夜裡",
                     U"半夜", U"深夜", U"午夜", U"凌晨", U"今晚", U"明晚", U"昨晚"},
      .minuteMarks = U"分秒",
      .durationFollowers = {U"钟", U"鐘"},
      .monthMark = U"月",
  };
}

}  // namespace

// Money and fractions go first, so "三点五元" is an amount, and their
// numerals are numbers by their marks (元, 分之) whatever word they might
// also begin: 之二 is "the second" elsewhere, but 三分之二 is 2/3. Then the
// numerals inside ordinary words (统一, 一般) and of a clock time no clock
// shows are kept as they are.
std::string written_passes(std::string_view text) {
  static const NumeralWords kWords(kChineseNumeralWords, cardinal::isNumeral, kChineseCounterWords, numberCues());
  const std::string amounts = runInOrder(text, {whitelist::process, money::process, fraction::process});
  return kWords.keepWords(amounts, laterPasses, time::refused);
}

std::string run_passes(std::string_view text) {
  // Each number written must read back to the numerals it replaced.
  return keepWhatReadsBack(text, written_passes(text), spoken_forms());
}

}  // namespace textnorm::itn::zh
