#include "textnorm/src/itn/ja/PassText.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja::fraction {

namespace {

constexpr std::u32string_view kOf = U"分の";
constexpr std::u32string_view kMinus = U"マイナス";

// True when "マイナス" ends at `end` without reaching before `floor`.
bool minusBefore(std::u32string_view s, std::size_t end, std::size_t floor) {
  return end >= floor + kMinus.size() && s.substr(end - kMinus.size(), kMinus.size()) == kMinus;
}

}  // namespace

// The denominator comes first: "三分の二" is 2/3. A whole number joined by と
// or 荷 makes a mixed number, and "マイナス" in front a negative one.
std::string process(std::string_view text) {
  const std::u32string chars = unicode::toCodePoints(text);
  const std::u32string_view s(chars);
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(kOf); at != std::u32string_view::npos; at = s.find(kOf, copied)) {
    const std::size_t denStart = runStartBefore(s, at, copied);
    const std::size_t numStart = at + kOf.size();
    std::size_t numEnd = runEndAfter(s, numStart);
    const std::optional<std::string> denominator = runDigits(s.substr(denStart, at - denStart));
    std::optional<std::string> numerator =
        denominator ? runDigits(s.substr(numStart, numEnd - numStart)) : std::nullopt;
    // A numerator with decimals is read whole (十分之八点五 is 8.5/10),
    // never as a fraction with its decimals left after it.
    if (const std::optional<decimal::DecimalAt> point = numerator ? decimal::parse_decimal_at(s, numStart) : std::nullopt) {
      numerator = point->text;
      numEnd = numStart + point->length;
    }
    if (!numerator) {
      out += s.substr(copied, numStart - copied);
      copied = numStart;
      continue;
    }
    std::optional<std::string> whole;
    std::size_t wholeStart = denStart;
    if (denStart > copied && (s[denStart - 1] == U'と' || s[denStart - 1] == U'荷')) {
      wholeStart = runStartBefore(s, denStart - 1, copied);
      whole = runDigits(s.substr(wholeStart, denStart - 1 - wholeStart));
    }
    const std::size_t numberStart = whole ? wholeStart : denStart;
    const bool negative = minusBefore(s, numberStart, copied);
    out += s.substr(copied, numberStart - (negative ? kMinus.size() : 0) - copied);
    std::string written = negative ? "-" : "";
    if (whole) written += *whole + " ";
    written += *numerator + "/" + *denominator;
    appendAscii(out, written);
    copied = numEnd;
  }
  out += s.substr(copied);
  return unicode::toUtf8(out);
}

}  // namespace textnorm::itn::ja::fraction
