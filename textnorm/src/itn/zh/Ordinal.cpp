/*
 * Rewrites the numeral run after each 第 through format_zh_ordinal, with no commas and with an
 * exact multiple of 万 or 亿 keeping its unit.
 */
#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh::ordinal {

namespace {

std::optional<std::string> writeOrdinal(std::u32string_view run) {
  return cardinal::format_zh_ordinal(unicode::toUtf8(run));
}

}  // namespace

// 第 stays: "第3", "第1000", "第3万".
std::string process(std::string_view text) {
  return unicode::toUtf8(convertAfter(unicode::toCodePoints(text), U"第", cardinal::isNumeral, writeOrdinal));
}

}  // namespace textnorm::itn::zh::ordinal
