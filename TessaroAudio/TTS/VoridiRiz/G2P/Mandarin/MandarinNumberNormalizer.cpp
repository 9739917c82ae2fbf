/*
 * Rewrites Arabic-numeral expressions in text as Chinese readings with a fixed chain of ICU regex
 * passes. The passes run in order: dates, times, currency, percentages, fractions, decimals and
 * finally bare integers. normalize feeds each pass's output into the next, so the specific passes
 * consume digits before the general ones see them. Each pass searches only digit-bearing runs of
 * number characters that hold its required marks, and replaces each match with its transform's
 * output. The reading helpers build cardinals in four-digit groups with 万, 亿 and 兆, digit-by-digit
 * strings, and decimals.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinNumberNormalizer.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro::MandarinNumberNormalizer {

namespace {

// digitWords is indexed by digit value, groupUnits by a group's index counted from the lowest, and
// placeWords by position within a four-digit chunk.
constexpr const char* digitWords[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* groupUnits[4] = {"", "万", "亿", "兆"};
constexpr const char* placeWords[4] = {"千", "百", "十", ""};

using Groups = std::vector<std::string>;  // capture group texts, 0 = whole match
using Transform = std::function<std::string(const Groups&)>;

// Every character a match of any pass can consume, besides decimal digits.
constexpr std::u16string_view numberMarks = u"年月日号-/:.¥￥$€£%";

struct Pass {
  std::unique_ptr<icu::RegexPattern> pattern;
  Transform transform;
  // Characters a match needs: one of each string must occur in the text it lies in.
  std::vector<std::u16string_view> needs;
};

// Row i belongs to pattern i. The first pattern needs 年, 月, and one of 日 or 号; the last needs
// nothing.
const std::vector<std::vector<std::u16string_view>>& passNeeds() {
  static const std::vector<std::vector<std::u16string_view>> table{
      {u"年", u"月", u"日号"},
      {u"年", u"月"},
      {u"-/"},
      {u"年"},
      {u":"},
      {u":"},
      {u"¥￥"},
      {u"$"},
      {u"€"},
      {u"£"},
      {u"%"},
      {u"/"},
      {u"."},
      {},
  };
  return table;
}

const std::vector<Transform>& transforms() {
  // Indexed like patterns(). Years are read digit by digit and months, days and times as
  // cardinals, so "2024年3月5日" gives 二零二四年三月五日 and "3/4" gives 四分之三.
  static const std::vector<Transform> table{
      [](const Groups& g) { return digitString(g[1]) + "年" + intToHanzi(g[2]) + "月" + intToHanzi(g[3]) + "日"; },
      [](const Groups& g) { return digitString(g[1]) + "年" + intToHanzi(g[2]) + "月"; },
      [](const Groups& g) { return digitString(g[1]) + "年" + intToHanzi(g[2]) + "月" + intToHanzi(g[3]) + "日"; },
      [](const Groups& g) { return digitString(g[1]) + "年"; },
      [](const Groups& g) { return intToHanzi(g[1]) + "点" + intToHanzi(g[2]) + "分" + intToHanzi(g[3]) + "秒"; },
      [](const Groups& g) { return intToHanzi(g[1]) + "点" + intToHanzi(g[2]) + "分"; },
      [](const Groups& g) { return decimal(g[1]) + "元"; },
      [](const Groups& g) { return decimal(g[1]) + "美元"; },
      [](const Groups& g) { return decimal(g[1]) + "欧元"; },
      [](const Groups& g) { return decimal(g[1]) + "英镑"; },
      [](const Groups& g) { return "百分之" + decimal(g[1]); },
      [](const Groups& g) { return intToHanzi(g[2]) + "分之" + intToHanzi(g[1]); },
      [](const Groups& g) { return decimal(g[0]); },
      [](const Groups& g) { return intToHanzi(g[0]); },
  };
  return table;
}

// Compiled once; RegexPattern is immutable and shared, each call makes its own matcher.
const std::vector<Pass>& pipeline() {
  // Built on first use; pattern i is paired with transform i and needs i, and the three tables
  // each have 14 entries. A pattern that fails to compile aborts the process.
  static const std::vector<Pass> passes = [] {
    std::vector<Pass> built;
    for (std::size_t i = 0; i < patterns().size(); ++i) {
      const std::string& source = patterns()[i];
      UParseError parseError;
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::RegexPattern> pattern(
          icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
      if (U_FAILURE(status) || !pattern) {
        std::fprintf(stderr, "MandarinNumberNormalizer: invalid regex %s\n", source.c_str());
        std::abort();
      }
      built.push_back({std::move(pattern), transforms()[i], passNeeds()[i]});
    }
    return built;
  }();
  return passes;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Any Unicode decimal digit, or a BMP character listed in numberMarks; other characters above the
// BMP never count.
bool isNumberCharacter(UChar32 c) {
  return u_charType(c) == U_DECIMAL_DIGIT_NUMBER ||
         (c <= 0xFFFF && numberMarks.find(char16_t(c)) != std::u16string_view::npos);
}

struct Span {
  int32_t start;
  int32_t limit;
};

// The maximal runs of characters that matches are made of, holding a digit.
// No match of any pass reaches outside the run it starts in, so searching
// the runs alone finds exactly the matches a search of the whole text finds.
std::vector<Span> numberSpans(const icu::UnicodeString& text) {
  // Runs without a digit are dropped: in "在2024年3月" the run is "2024年3月", while a lone "--" yields
  // nothing.
  std::vector<Span> spans;
  const int32_t length = text.length();
  int32_t i = 0;
  while (i < length) {
    UChar32 c = text.char32At(i);
    if (!isNumberCharacter(c)) {
      // Steps over a surrogate pair as one character.
      i += U16_LENGTH(c);
      continue;
    }
    const int32_t start = i;
    bool hasDigit = false;
    while (i < length && isNumberCharacter(c = text.char32At(i))) {
      hasDigit = hasDigit || u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
      i += U16_LENGTH(c);
    }
    if (hasDigit) spans.push_back({start, i});
  }
  return spans;
}

bool spanHasNeeds(const icu::UnicodeString& text, Span span, const std::vector<std::u16string_view>& needs) {
  // A view straight onto the UTF-16 buffer for the run, without copying.
  const std::u16string_view view(text.getBuffer() + span.start, std::size_t(span.limit - span.start));
  for (const std::u16string_view anyOf : needs) {
    // Each needs string is an any-of set and every set must be hit. "2024年3月" fails the first
    // pass, since it has neither 日 nor 号.
    if (view.find_first_of(anyOf) == std::u16string_view::npos) return false;
  }
  return true;
}

icu::UnicodeString apply(const Pass& pass, const icu::UnicodeString& input) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pass.pattern->matcher(input, status));
  if (U_FAILURE(status)) return input;
  icu::UnicodeString output;
  int32_t copied = 0;
  const int32_t groupCount = matcher->groupCount();
  Groups groups(std::size_t(groupCount) + 1);
  bool matched = false;
  for (const Span span : numberSpans(input)) {
    if (!spanHasNeeds(input, span, pass.needs)) continue;
    // Boundaries look at the characters around the run, as in the whole text.
    matcher->region(span.start, span.limit, status);
    // With transparent bounds, \b sees past the run, so "2024-3-5x" fails on the \b before x, just
    // as in the whole text.
    matcher->useTransparentBounds(true);
    matcher->useAnchoringBounds(false);
    while (matcher->find(status) && U_SUCCESS(status)) {
      const int32_t start = matcher->start(status);
      const int32_t end = matcher->end(status);
      for (int32_t g = 0; g <= groupCount; ++g) {
        // A group that took no part reads as empty text.
        const int32_t groupStart = matcher->start(g, status);
        groups[std::size_t(g)] = groupStart < 0 ? std::string() : utf8(matcher->group(g, status));
      }
      // copied marks where the last replacement ended in input. Runs come in increasing order and
      // matches advance within a run, so the copied stretches never overlap.
      output.append(input, copied, start - copied);
      output.append(icu::UnicodeString::fromUTF8(pass.transform(groups)));
      copied = end;
      matched = true;
    }
  }
  // With no match the input is returned as is, without copying the output.
  if (!matched) return input;
  output.append(input, copied, input.length() - copied);
  return output;
}

// The value when the whole text is a signed 64-bit decimal integer.
std::optional<int64_t> parseInteger(std::string_view text) {
  // An optional sign followed by at least one ASCII digit; a sign alone or any other character
  // gives nothing.
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at == text.size()) return std::nullopt;
  // Accumulated as a negative number so that the most negative value fits.
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Rejects the digit when value * 10 - digit would drop below the minimum. Integer division
    // rounds the negative bound toward zero, which makes this check exact.
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // "9223372036854775808" accumulates to the minimum, which has no positive counterpart.
    if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
    return -value;
  }
  return value;
}

}  // namespace

// Ordered from most to least specific. In ICU, \d matches any Unicode decimal digit, not only
// ASCII ones.
const std::vector<std::string>& patterns() {
  static const std::vector<std::string> table{
      R"((\d{4})年(\d{1,2})月(\d{1,2})[日号])",
      R"((\d{4})年(\d{1,2})月)",
      R"((\d{4})[-/](\d{1,2})[-/](\d{1,2})\b)",
      R"((\d{4})年)",
      R"((\d{1,2}):(\d{2}):(\d{2}))",
      R"((\d{1,2}):(\d{2}))",
      R"([¥￥](\d+(?:\.\d+)?))",
      R"(\$(\d+(?:\.\d+)?))",
      R"(€(\d+(?:\.\d+)?))",
      R"(£(\d+(?:\.\d+)?))",
      R"((\d+(?:\.\d+)?)%)",
      R"((\d+)/(\d+))",
      R"(\d+\.\d+)",
      R"(\d+)",
  };
  return table;
}

std::string normalize(std::string_view text) {
  icu::UnicodeString current = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
  // Each pass sees the previous one's output: after "2024年" becomes 二零二四年, the final integer pass
  // no longer finds those digits.
  for (const Pass& pass : pipeline()) current = apply(pass, current);
  return utf8(current);
}

// Zeros before the first non-zero digit stay silent, and a run of inner zeros reads as one 零: 1005
// gives 一千零五, and 1050 gives 一千零五十.
std::string fourDigitChunk(int group, bool isHighest) {
  if (group <= 0) return {};
  const int digits[4] = {group / 1000 % 10, group / 100 % 10, group / 10 % 10, group % 10};
  std::string out;
  bool written = false;
  bool zeroPending = false;
  for (int position = 0; position < 4; ++position) {
    const int digit = digits[position];
    if (digit == 0) {
      // Only zeros between two non-zero digits speak, once.
      if (written) zeroPending = true;
      continue;
    }
    if (zeroPending) out += digitWords[0];
    zeroPending = false;
    // 10 to 19 drop the leading 一 only in the highest group. 100015 reads 十万零一十五: the top group is
    // 10, and the lower 15 keeps its 一.
    const bool bareTen = position == 2 && digit == 1 && isHighest && group >= 10 && group <= 19;
    if (!bareTen) out += digitWords[digit];
    out += placeWords[position];
    written = true;
  }
  return out;
}

std::string cardinal(int64_t value) {
  if (value == 0) return digitWords[0];
  if (value < 0) {
    // The minimum cannot be negated, so it is read digit by digit.
    if (value == std::numeric_limits<int64_t>::min()) return "负" + digitString("9223372036854775808");
    return "负" + cardinal(-value);
  }
  std::vector<int> groups;  // lowest first
  for (int64_t rest = value; rest > 0; rest /= 10000) groups.push_back(int(rest % 10000));
  // Five or more groups (10^16 and up) go past 兆 and are read digit by digit.
  if (groups.size() >= 5) return digitString(std::to_string(value));
  std::string out;
  bool first = true;
  for (std::size_t index = groups.size(); index-- > 0;) {
    const int group = groups[index];
    if (group == 0) continue;
    // A lower group without a thousands digit gets a 零 after a higher one. 10005 gives 一万零五, and
    // 100000005 gives 一亿零五, since the empty middle group is skipped.
    if (!first && group < 1000) out += digitWords[0];
    out += fourDigitChunk(group, first);
    out += groupUnits[index];
    first = false;
  }
  return out;
}

std::string intToHanzi(std::string_view text) {
  const auto value = parseInteger(text);
  // Text that parseInteger rejects, such as non-ASCII digits or a value outside int64, comes back
  // unchanged.
  return value ? cardinal(*value) : std::string(text);
}

std::string decimal(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view integerPart = text.substr(0, point);
  const auto value = parseInteger(integerPart);
  // An integer part that doesn't parse is read digit by digit instead.
  const std::string integerReading = value ? cardinal(*value) : digitString(integerPart);
  if (point == std::string_view::npos) return integerReading;
  std::string_view fraction = text.substr(point + 1);
  while (fraction.size() >= 2 && fraction.back() == '0') fraction.remove_suffix(1);
  // Trailing zeros are trimmed while two or more digits remain. "3.50" gives 三点五, "3.00" and "3.0"
  // give 三, and "12.05" gives 十二点零五.
  if (fraction.empty() || fraction == "0") return integerReading;
  return integerReading + "点" + digitString(fraction);
}

// "-" becomes 负 and "." becomes 点. Any other single character whose Unicode numeric value is a
// whole number from 0 to 9 becomes that digit word, and the rest is dropped: "2024" gives 二零二四.
std::string digitString(std::string_view text) {
  std::string out;
  for (const std::string& character : MandarinText::characters(text)) {
    if (character == "-") {
      out += "负";
    } else if (character == ".") {
      out += "点";
    } else if (MandarinText::isSingleScalar(character)) {
      const double numeric = u_getNumericValue(UChar32(MandarinText::firstScalar(character)));
      if (numeric != U_NO_NUMERIC_VALUE && numeric >= 0 && numeric <= 9 && std::floor(numeric) == numeric) {
        out += digitWords[int(numeric)];
      }
    }
  }
  return out;
}

}  // namespace tessaro::MandarinNumberNormalizer
