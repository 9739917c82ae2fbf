/*
 * Checks the Hindi time pass. Hours with बजे or बजकर, the fraction words साढ़े, सवा, पौने and ढाई,
 * durations in hours, minutes and seconds, and an hour-minute pair after a time-of-day word become
 * Devanagari clock times. A number that is a quantity, before सौ or a measure unit, stays as
 * spoken, and so do clock values out of range. The last test reaches the helpers the pass uses.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace time_ = textnorm::itn::hi::time;

TEST(ItnHiTime, RewritesClockTimesAndDurations) {
  const std::vector<PassCase> cases{
      {"तीन बजे", "३:००"},
      {"तीन बजकर पंद्रह मिनट", "३:१५"},
      {"तीन बजकर पंद्रह मिनट दस सेकंड", "३:१५:१०"},
      {"साढ़े तीन बजे", "३:३०"},
      {"साढ़े तीन", "३:३०"},
      {"साढ़े तीन सौ", "साढ़े तीन सौ"},
      {"साढ़े तीन मीटर", "साढ़े तीन मीटर"},
      {"सवा दो बजे", "२:१५"},
      {"सवा दो", "सवा दो"},
      {"पौने पाँच बजे", "४:४५"},
      {"पौने पाँच", "४:४५"},
      {"पौने एक बजे", "पौने १:००"},
      {"ढाई बजे", "२:३०"},
      {"डेढ़ घंटा", "१:३०"},
      {"डेढ़ किलो", "डेढ़ किलो"},
      {"दो घंटा तीस मिनट", "२:३०"},
      {"दो घंटा", "दो घंटा"},
      {"पाँच मिनट दस सेकंड", "००:०५:१०"},
      {"पाँच मिनट", "पाँच मिनट"},
      {"सुबह तीन पैंतालीस", "सुबह ३:४५"},
      {"तीन पैंतालीस", "तीन पैंतालीस"},
      {"मेरे पास चार चौवन किताबें हैं", "मेरे पास चार चौवन किताबें हैं"},
      {"तीन पैंतालीस मीटर", "तीन पैंतालीस मीटर"},
      {"तीन पाँच", "तीन पाँच"},
      {"दो तीन पैंतालीस", "दो तीन पैंतालीस"},
      {"बारह बजे पाँच मिनट", "१२:०५"},
      {"सात बजे दस सेकंड", "७:००:१०"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(time_::process(c.in), c.out) << c.in;
}

// No hour above 24 on a clock and no minute or second above 59.
TEST(ItnHiTime, WritesNoImpossibleClockValue) {
  // A clock hour may be at most 24, but an hour count with घंटा has no such cap, as 25 hours and
  // 10 minutes shows.
  const std::vector<PassCase> cases{
      {"पच्चीस बजे", "पच्चीस बजे"},
      {"चौबीस बजे", "२४:००"},
      {"तीन बजकर सत्तर मिनट", "तीन बजकर सत्तर मिनट"},
      {"तीन बजकर उनसठ मिनट", "३:५९"},
      {"तीन बजे पाँच मिनट अस्सी सेकंड", "तीन बजे पाँच मिनट अस्सी सेकंड"},
      {"सत्तर मिनट दस सेकंड", "सत्तर मिनट दस सेकंड"},
      {"पच्चीस घंटा दस मिनट", "२५:१०"},
      {"दो घंटा नब्बे मिनट", "दो घंटा नब्बे मिनट"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(time_::process(c.in), c.out) << c.in;
}

TEST(ItnHiTime, FormatsAndFindsGroups) {
  EXPECT_EQ(time_::format_two_digit_devanagari(5), "०५");
  EXPECT_EQ(time_::format_two_digit_devanagari(45), "४५");
  EXPECT_EQ(time_::format_two_digit_devanagari(123), "१२३");
  // Minutes are padded to two digits and the seconds part is left out when absent; the hour is not
  // padded.
  EXPECT_EQ(time_::format_time(3, 5, std::nullopt), "३:०५");
  EXPECT_EQ(time_::format_time(13, 0, 9), "१३:००:०९");
  const std::vector<std::string_view> words = wordsOf("दस मिनट बीस सेकंड");
  // The number word comes before the keyword, so the result pairs the index just past the keyword,
  // 2, with the value 10.
  EXPECT_EQ(time_::find_number_then_keyword(words, 0, time_::is_minute_word),
            (std::pair<std::size_t, std::optional<std::int64_t>>{2, 10}));
  // When the word after the number is not the keyword, the start index 0 comes back with no value.
  EXPECT_EQ(time_::find_number_then_keyword(words, 0, time_::is_second_word),
            (std::pair<std::size_t, std::optional<std::int64_t>>{0, std::nullopt}));
  EXPECT_TRUE(time_::is_second_word("सेकण्ड"));
  // A unit written as one word still counts as a measure unit, while मिनट is a time word and not a
  // measure unit.
  EXPECT_TRUE(time_::is_measure_unit("क्यूबिकमिलीमीटर"));
  EXPECT_FALSE(time_::is_measure_unit("मिनट"));
}
