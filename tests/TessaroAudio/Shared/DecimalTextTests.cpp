/*
 * Pins parseDecimalInt64: it accepts one optional sign followed by digits, over the full int64
 * range, and returns nullopt for anything else.
 */
#include "TessaroAudio/Shared/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaro {
namespace {

TEST(DecimalText, ReadsSignedWholeNumbersAcrossTheFullRange) {
  EXPECT_EQ(parseDecimalInt64("42"), 42);
  EXPECT_EQ(parseDecimalInt64("+7"), 7);
  EXPECT_EQ(parseDecimalInt64("-0012"), -12);
  EXPECT_EQ(parseDecimalInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // The minimum's magnitude is one past the maximum, so it can be read only together with its
  // minus sign.
  EXPECT_EQ(parseDecimalInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

TEST(DecimalText, RefusesAnythingButOneSignAndDigits) {
  for (const char* text : {"", "+", "-", "+-1", " 1", "1 ", "1.0", "0x10", "1e3", "9223372036854775808",
                           "-9223372036854775809"}) {
    EXPECT_EQ(parseDecimalInt64(text), std::nullopt) << text;
  }
  // The view is four bytes long with an embedded NUL, so the parser must honour the view length
  // and not stop at the NUL.
  EXPECT_EQ(parseDecimalInt64(std::string_view("12\0" "3", 4)), std::nullopt);
}

}  // namespace
}  // namespace tessaro
