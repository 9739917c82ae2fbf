/*
 * Tests SayAsInterpreter::interpret across the SSML say-as kinds, with an optional format, by
 * checking the exact expanded text for each input. The tests also check that "characters" splits
 * on user-perceived characters, that calls from several threads agree with a single-threaded call,
 * and which code points phoneticApostropheCharacters returns.
 */
#include "TessaroAudio/TTS/SSML/SayAsInterpreter.h"
#include "TessaroAudio/TTS/SSML/SSMLTypes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tessaro {
namespace {

// An unset format means interpret is called with no format. The expected string is compared
// exactly, so spaces count.
struct Case {
  const char* content;
  const char* kind;
  std::optional<std::string> format;
  const char* expected;
};

// The kind is trimmed and matched without regard to case, and "Number" is accepted as cardinal.
// Input that a kind cannot read comes back unchanged, for example "1-800", a twenty-digit
// cardinal, "13/01/2020" with its month of 13, and "1/0". Years split into pairs: 1905 becomes
// "nineteen oh five", 2000 to 2009 use "two thousand", and 2010 becomes "twenty ten". The digits
// kind drops non-digits, so "abc" becomes empty. Dates with no format are read month first, and
// "12/25" is only read when a format names it.
TEST(SayAsInterpreterTest, ExpandsEachKind) {
  const std::vector<Case> cases = {
      {" 42 ", "cardinal", {}, "forty-two"},
      {" 42 ", " CARDINAL ", {}, "forty-two"},
      {"42", "Number", {}, "forty-two"},
      {"-7", "cardinal", {}, "minus seven"},
      {"1,000,000", "cardinal", {}, "one million"},
      {"1,234", "cardinal", {}, "one thousand two hundred thirty-four"},
      {"3.14", "cardinal", {}, "three point one four"},
      {"1.2.3", "cardinal", {}, "one hundred twenty-three"},
      {"1-800", "cardinal", {}, "1-800"},
      {"abc", "cardinal", {}, "abc"},
      {"99999999999999999999", "cardinal", {}, "99999999999999999999"},
      {"105", "cardinal", {}, "one hundred five"},
      {"1st", "ordinal", {}, "first"},
      {"2nd", "ordinal", {}, "second"},
      {"3rd", "ordinal", {}, "third"},
      {"11th", "ordinal", {}, "eleventh"},
      {"12th", "ordinal", {}, "twelfth"},
      {"22nd", "ordinal", {}, "twenty-second"},
      {"40th", "ordinal", {}, "fortieth"},
      {"100th", "ordinal", {}, "one hundredth"},
      {"112th", "ordinal", {}, "one hundred twelfth"},
      {"0", "ordinal", {}, "zeroth"},
      {"21st", "ordinal", {}, "twenty-first"},
      {"1066", "year", {}, "ten sixty-six"},
      {"1900", "year", {}, "nineteen hundred"},
      {"2000", "year", {}, "two thousand"},
      {"2007", "year", {}, "two thousand seven"},
      {"2010", "year", {}, "twenty ten"},
      {"1905", "year", {}, "nineteen oh five"},
      {"999", "year", {}, "nine hundred ninety-nine"},
      {"10000", "year", {}, "ten thousand"},
      {" abc ", "year", {}, " abc "},
      {"007", "digits", {}, "zero zero seven"},
      {"12-34", "digits", {}, "one two three four"},
      {"abc", "digits", {}, ""},
      {"2023-12-25", "date", "ymd", "twenty twenty-three December twenty-fifth"},
      {"12/25/2023", "date", {}, "December twenty-fifth twenty twenty-three"},
      {"25/12/2023", "date", "dmy", "twenty-fifth December twenty twenty-three"},
      {"12/25", "date", "MD", "December twenty-fifth"},
      {"13/01/2020", "date", {}, "13/01/2020"},
      {"12/25", "date", {}, "12/25"},
      {"3:00", "time", {}, "three o'clock"},
      {"10:07:30", "time", {}, "ten oh seven"},
      {"14:30", "time", {}, "fourteen thirty"},
      {"1'", "time", {}, "one minute"},
      {"0'", "time", {}, "0'"},
      {"5'30\"", "time", {}, "five minutes thirty seconds"},
      {"noon", "time", {}, "noon"},
      {"(555) 123-4567", "telephone", {}, "five five five one two three four five six seven"},
      {"1/2", "fraction", {}, "one half"},
      {"3/4", "fraction", {}, "three quarters"},
      {"2/2", "fraction", {}, "two halves"},
      {"5/8", "fraction", {}, "five eighths"},
      {"1/3", "fraction", {}, "one third"},
      {"2 3/4", "fraction", {}, "two and three quarters"},
      {"1+1/2", "fraction", {}, "one and one half"},
      {"1/0", "fraction", {}, "1/0"},
      {"a/b", "fraction", {}, "a/b"},
      {"ABC", "characters", {}, "A B C"},
      {"a b", "spell-out", {}, "a   b"},
      {"", "characters", {}, ""},
      {" 5 dollars ", "currency", {}, " 5 dollars "},
  };
  // The message names the content and kind, so a failing row can be found among the others.
  for (const auto& c : cases) {
    EXPECT_EQ(SayAsInterpreter::interpret(c.content, c.kind, c.format), c.expected)
        << "'" << c.content << "' as " << c.kind;
  }
}

// e followed by a combining acute accent stays one character: a space goes only after the accent,
// never between the letter and its mark.
TEST(SayAsInterpreterTest, CharactersAreUserPerceivedCharacters) {
  EXPECT_EQ(SayAsInterpreter::interpret("e\xCC\x81x", "characters"), "e\xCC\x81 x");
}

// Eight threads each call interpret 200 times and count results that differ from the
// single-threaded answer. Each thread writes only its own slot of `wrong`, so the counters
// themselves never race.
TEST(SayAsInterpreterTest, ManyThreadsGetTheAnswersOfOne) {
  const std::string expected = SayAsInterpreter::interpret("1234567", "cardinal");
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) wrong[t] += SayAsInterpreter::interpret("1234567", "cardinal") != expected;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : wrong) EXPECT_EQ(count, 0);
}

// The set must match exactly, so adding or removing any code point fails this test.
TEST(SSMLTypesTest, PhoneticApostrophes) {
  EXPECT_EQ(phoneticApostropheCharacters(), (std::set<char32_t>{0x27, 0x2BC, 0x201B, 0x2035, 0x2032}));
}

}  // namespace
}  // namespace tessaro
