#include "textnorm/src/itn/NumeralRuns.h"
#include "textnorm/src/itn/zh/PassText.h"
#include "textnorm/src/itn/zh/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::zh::fraction {

namespace {

constexpr std::u32string_view kOf = U"分之";

}  // namespace

// The denominator comes first: "三分之二" is 2/3. A whole number joined by
// 又 makes a mixed number, and 又 stays: "二又三分之一" is 2又1/3.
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
    if (denStart > copied && s[denStart - 1] == U'又') {
      wholeStart = runStartBefore(s, denStart - 1, copied);
      whole = runDigits(s.substr(wholeStart, denStart - 1 - wholeStart));
    }
    out += s.substr(copied, (whole ? wholeStart : denStart) - copied);
    appendText(out, (whole ? *whole + "又" : "") + *numerator + "/" + *denominator);
    copied = numEnd;
  }
  out += s.substr(copied);
  return unicode::toUtf8(out);
}

}  // namespace textnorm::itn::zh::fraction
