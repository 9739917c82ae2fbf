/*
 * Drives the English spoken-to-written normalizer through tables of spoken input paired with the
 * exact written text expected back. Each test groups cases around one kind of ambiguity: whether
 * number words joined by "and" are one number, when "second", "one" or a lone ordinal counts or
 * ranks, when a bare hour and minutes is a clock time, how digit strings, years, codes and
 * fractions are written, and when a fixed phrase is the thing it names. All tests but one call
 * normalize_sentence; the other calls normalize_with_lang with "en" on single expressions.
 */
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using textnorm::lib::normalize_sentence;
using textnorm::lib::normalize_with_lang;

namespace {

// One table row: a spoken input and the written string the normalizer must return for it.
struct Written {
  std::string spoken;
  // Compared whole with ==, so spacing, punctuation and letter case must match too.
  std::string written;
};

}  // namespace

// Numbers "and" separates stay apart, "and" inside one number joins it; a
// count before "second" counts seconds; the words before a spoken e-mail
// address stay words; a scaled decimal keeps its scale word.
TEST(ItnSentence, WritesEachNumberAsSpoken) {
  const std::vector<Written> cases{
      {"between five and six people", "between 5 and 6 people"},
      {"pick one and two", "pick 1 and 2"},
      {"two pears and one banana", "2 pears and 1 banana"},
      {"I have three apples, two pears and one banana", "I have 3 apples, 2 pears and 1 banana"},
      {"twenty and thirty", "20 and 30"},
      {"one hundred and five people", "105 people"},
      {"a hundred and five", "105"},
      {"it costs five thousand and twenty", "it costs 5020"},
      {"a thousand people", "1000 people"},
      {"five a day", "5 a day"},
      {"wait one second please", "wait 1 second please"},
      {"a twenty one second delay", "a 21 second delay"},
      {"at twenty - thirty second intervals", "at 20 - thirty second intervals"},
      {"thirty second intervals", "thirty second intervals"},
      {"the thirty second day", "the 32nd day"},
      {"one third of them", "1/3 of them"},
      {"the second time", "the 2nd time"},
      {"second place", "2nd place"},
      {"the twenty second floor", "the 22nd floor"},
      {"the one hundred and first day", "the 101st day"},
      {"email me at john at example dot com", "email me at john@example.com"},
      {"send it to john smith at example dot com", "send it to john smith@example.com"},
      {"send two files to john dot smith at example dot com", "send 2 files to john.smith@example.com"},
      {"john dot smith at example dot com is my address", "john.smith@example.com is my address"},
      {"about point five million people", "about .5 million people"},
      {"about one point five million people", "about 1.5 million people"},
      {"pi is roughly three point one four", "pi is roughly 3.14"},
  };
  // The spoken input is streamed into the failure message to name the failing row; EXPECT_EQ does
  // not stop the test, so the remaining rows still run.
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// "second" after "a" is a length of time unless a noun follows it; "one"
// after an ordinal or a determiner names a thing; a bare hour and minutes
// is a time only where the words around it say so, the same for every
// hour; a telephone number is written whole.
TEST(ItnSentence, KeepsWordsThatCountNothing) {
  // Contrasts: "a second" alone or before "later" or "please" is time, but "a second chance" is
  // 2nd because a noun follows. "the second one" stays while "the second time" becomes 2nd, so
  // "one" after an ordinal keeps the ordinal a word. "twenty one of them" is 21, while "one of
  // them" stays.
  const std::vector<Written> cases{
      {"just a second", "just a second"},
      {"hold on a second", "hold on a second"},
      {"I'll be there in a second", "I'll be there in a second"},
      {"wait a second please", "wait a second please"},
      {"a second later it broke", "a second later it broke"},
      {"every second counts", "every second counts"},
      {"the second time", "the 2nd time"},
      {"a second chance", "a 2nd chance"},
      {"every second day", "every 2nd day"},
      {"the second one", "the second one"},
      {"I prefer the first one", "I prefer the first one"},
      {"the twenty second one", "the twenty second one"},
      {"I want that one", "I want that one"},
      {"no one came", "no one came"},
      {"one of them left", "one of them left"},
      {"twenty one of them", "21 of them"},
      {"the one hundredth visitor", "the 100th visitor"},
      {"I have one cat", "I have 1 cat"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

TEST(ItnSentence, ReadsClockTimesWhereTheWordsSaySo) {
  const std::vector<Written> cases{
      {"meet me at ten thirty", "meet me at 10:30"},
      {"meet me at two fifty", "meet me at 02:50"},
      {"the train leaves at eleven fifteen", "the train leaves at 11:15"},
      {"we open from nine fifteen to ten thirty", "we open from 09:15 to 10:30"},
      {"see you ten thirty tomorrow", "see you 10:30 tomorrow"},
      {"see you at ten to five", "see you at 04:50"},
      {"it's ten past nine", "it's 09:10"},
      {"meet me at twenty past six", "meet me at 06:20"},
      {"the dog ran ten past him", "the dog ran 10 past him"},
      {"it ends at ten thirty pm", "it ends at 10:30 p.m."},
      {"on air at thirteen fifty eight", "on air at 13:58"},
      {"at seventeen oh five", "at 17:05"},
      {"thirteen fifty eight", "thirteen fifty eight"},
      {"eleven fifteen", "eleven fifteen"},
      {"two fifty", "two fifty"},
      {"count from one to ten", "count from 1 to 10"},
      {"the shop is open from nine to five", "the shop is open from 9 to 5"},
      {"I scored ten to five", "I scored 10 to 5"},
      {"give me five to ten minutes", "give me 5 to 10 minutes"},
      {"call me at five five five one two three four", "call me at 555-1234"},
      {"my number is five five five one two three four five six seven", "my number is 555-123-4567"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// Digits said one by one are one string however many there are, zeros in
// front kept; "oh" before a single number is the exclamation.
TEST(ItnSentence, WritesDigitsSaidOneByOneWhole) {
  const std::vector<Written> cases{
      {"the zip code is nine oh two one oh", "the zip code is 90210"},
      {"the zip code is nine oh two one zero", "the zip code is 90210"},
      {"my pin is oh one two three", "my pin is 0123"},
      {"the code is zero seven", "the code is 07"},
      {"the code is one two three four five six", "the code is 123456"},
      {"order number four five six seven eight please", "order number 45678 please"},
      {"the code is four oh four", "the code is 404"},
      {"the code is one zero", "the code is 10"},
      {"number one zero x zero", "number one zero x zero"},
      {"room two oh one", "room 201"},
      {"the room is two O five", "the room is 205"},
      {"what he thought was H two O", "what he thought was H two O"},
      {"was H two SO four", "was H 2 SO 4"},
      {"oh one more thing", "oh one more thing"},
      {"oh two things", "oh 2 things"},
      {"call me at five five five one two three four", "call me at 555-1234"},
      {"Call one, eight hundred, DOT six thousand.", "Call 1, 800, . 6 thousand."},
      {"call nine one one", "call 911"},
      {"version one dot one seven dot two dot seven", "version 1.17.2.7"},
      {"archive slash one two dot zero six slash", "archive / one two dot zero six /"},
      {"I counted five five five", "I counted five five five"},
      {"the year two thousand oh five", "the year 2005"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// The article of "a quarter past" belongs to the time.
TEST(ItnSentence, ReadsAQuarterPastOrToWithItsArticle) {
  // With "a", the whole "a quarter to five" becomes 04:45, five less fifteen minutes, and the
  // article goes with it; with no clock hour after it, "a quarter of" and "a quarter to half" stay
  // words.
  const std::vector<Written> cases{
      {"it's a quarter to five", "it's 04:45"},
      {"we left at a quarter past nine pm", "we left at 09:15 p.m."},
      {"it's quarter past four", "it's 04:15"},
      {"a quarter of the class left", "a quarter of the class left"},
      {"about a quarter to half of them", "about a quarter to half of them"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

TEST(ItnSentence, OneExpressionIsWrittenTheSameWay) {
  // Whole inputs with no sentence around them: "second" alone is 2nd, and "five and six" stays as
  // said, unlike in "between five and six people". "one thirty" is 01:30 and "twenty twenty" 2020,
  // while "twenty four eight" stays, unlike the 24/7 of "twenty four seven". "nine oh two one oh"
  // reads both "oh"s as zero: 90210.
  const std::vector<Written> cases{
      {"email me at john at example dot com", "email me at john@example.com"},
      {"john at example dot com", "john@example.com"},
      {"one second", "1 second"},
      {"second", "2nd"},
      {"twenty second", "22nd"},
      {"one hundred and five", "105"},
      {"five and six", "five and six"},
      {"point five million", ".5 million"},
      {"one point twenty five", "1.25"},
      {"oh one two three", "0123"},
      {"nine oh two one oh", "90210"},
      {"oh five", "oh five"},
      {"a quarter past four", "04:15"},
      {"twenty twenty", "2020"},
      {"one thirty", "01:30"},
      {"twenty four seven", "24/7"},
      {"twenty four eight", "twenty four eight"},
      {"two thirds", "2/3"},
      {"the first of may", "May 1"},
      {"nineteen twenty x ten eighty", "1920x1080"},
      {"g t x ten eighty", "GTX 1080"},
      {"ssn one two three four five six seven eight nine", "ssn is 123-45-6789"},
      {"plus forty four two zero seven nine four six zero nine five eight", "+44 207-946-0958"},
      {"one nine two dot one six eight dot one dot one", "192.168.1.1"},
      {"five five five double one two three", "555-1123"},
      {"a ten out of ten", "a ten out of ten"},
      {"a fifty fifty chance", "a fifty fifty chance"},
  };
  // The e-mail row repeats one from the first test with the same output, so both entry points
  // write it alike.
  for (const Written& c : cases) EXPECT_EQ(normalize_with_lang(c.spoken, "en"), c.written) << c.spoken;
}

// Number words said one after another are read whole, as a time, a year or
// a code where the words around them say so, or stay as said: no part of
// them is written alone.
TEST(ItnSentence, ReadsNumbersSaidOneAfterAnotherWholeOrNotAtAll) {
  // A run of number words becomes one value or stays untouched: "twenty twenty" is 2020 after
  // "in", but not before "vision", and "five six apples" stays rather than being split into two
  // counts. "four twelve" is 412 after "room number" yet stays after "counted". Hyphenated ages
  // and model names stay spoken. "first quarter of twenty twenty" becomes Q1 2020.
  const std::vector<Written> cases{
      {"we are open twenty four seven", "we are open 24/7"},
      {"open twenty four seven days", "open 24/7 days"},
      {"it's one thirty", "it's 01:30"},
      {"it is twelve fifteen now", "it is 12:15 now"},
      {"twelve fifteen now", "twelve fifteen now"},
      {"we met one thirty or so", "we met one thirty or so"},
      {"I bought five six apples", "I bought five six apples"},
      {"count one two three go", "count one two three go"},
      {"the pin is one two three", "the pin is 123"},
      {"twenty twenty vision", "twenty twenty vision"},
      {"in twenty twenty we moved", "in 2020 we moved"},
      {"born in nineteen eighty four", "born in 1984"},
      {"nineteen eighty four is a novel", "1984 is a novel"},
      {"the nineteen sixties and nineteen oh five", "the 1960s and 1905"},
      {"Theodore Roosevelt nineteen oh seven", "Theodore Roosevelt 1907"},
      {"eighteen twelve overture", "eighteen twelve overture"},
      {"in eighteen twelve", "in 1812"},
      {"Proverbs eighteen twelve", "Proverbs eighteen twelve"},
      {"two Kings eighteen twenty seven", "2 Kings eighteen twenty seven"},
      {"Winter eighty seven eighty eight", "Winter eighty seven eighty eight"},
      {"in twenty one fifty", "in twenty one fifty"},
      {"until nineteen thirty three", "until 1933"},
      {"wait fifteen twenty minutes", "wait fifteen twenty minutes"},
      {"twenty twenty two was a good year", "2022 was a good year"},
      {"since two thousand oh five", "since 2005"},
      {"from nineteen eighty to nineteen ninety", "from 1980 to 1990"},
      {"between nineteen ninety and two thousand five", "between 1990 and 2005"},
      {"pick fifteen twenty or thirty", "pick fifteen twenty or 30"},
      {"five fifty dollars", "five fifty dollars"},
      {"five dollars fifty", "$5.50"},
      {"five thirty pm sharp", "05:30 p.m. sharp"},
      {"the seventy four-year-old captain", "the seventy four-year-old captain"},
      {"the MiG-twenty five flew", "the MiG-twenty five flew"},
      {"a twenty-five year old", "a twenty-five year old"},
      {"pi is three one four one five nine two", "pi is three one four one five nine two"},
      {"my number is five five five one two three four", "my number is 555-1234"},
      {"the serial is one two three four five six seven", "the serial is 1234567"},
      {"the room number is four twelve", "the room number is 412"},
      {"I counted four twelve", "I counted four twelve"},
      {"sales grew in the first quarter of twenty twenty", "sales grew in the Q1 2020"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// A fixed phrase of number words is the thing it names only where the
// words show one; no cue but a noun of time makes a year of halves that
// count the word after them; the ends of a range before its unit or noun
// are no clock time.
TEST(ItnSentence, FixedPhrasesYearsAndRangesNeedEvidence) {
  // A year needs a cue: "the class of twenty thirty" is 2030, but "a crowd of twenty thirty
  // people" stays. "in nineteen ninety people" is 1990 while "since twenty twenty people" stays.
  // "ten to twenty percent" is the range 10 to 20 % and "ten to five today" the time 04:50: a unit
  // or noun after the range keeps it from being a clock time. "seven eleven" is 07:11 after "at",
  // 7-eleven after "the", and stays as said at the start of a sentence.
  const std::vector<Written> cases{
      {"we met at seven eleven", "we met at 07:11"},
      {"we met at seven eleven for coffee", "we met at 07:11 for coffee"},
      {"I bought gum at the seven eleven near us", "I bought gum at the 7-eleven near us"},
      {"seven eleven is open", "seven eleven is open"},
      {"we are open twenty four seven all year", "we are open 24/7 all year"},
      {"I think it is fifty fifty now", "I think it is 50/50 now"},
      {"buy an l g a eleven fifty board", "buy an LGA 1150 board"},
      {"a crowd of twenty thirty people came", "a crowd of twenty thirty people came"},
      {"a team of twenty twenty players won", "a team of twenty twenty players won"},
      {"the class of twenty thirty will graduate", "the class of 2030 will graduate"},
      {"by the end of twenty ten it closed", "by the end of 2010 it closed"},
      {"the war of eighteen twelve was short", "the war of 1812 was short"},
      {"a price of twenty thirty dollars is fair", "a price of twenty thirty dollars is fair"},
      {"the summer of nineteen sixty nine was hot", "the summer of 1969 was hot"},
      {"since twenty twenty people left town", "since twenty twenty people left town"},
      {"in nineteen ninety people left town", "in 1990 people left town"},
      {"in twenty twenty we moved", "in 2020 we moved"},
      {"until ten to twenty percent of them agree", "until 10 to 20 % of them agree"},
      {"around ten to twenty percent agree", "around 10 to 20 % agree"},
      {"until five to ten kilograms remain", "until 5 to 10 kg remain"},
      {"we stayed until ten to five today", "we stayed until 04:50 today"},
      {"wait until ten to twelve people arrive", "wait until 10 to 12 people arrive"},
      {"we open at nine thirty mondays only", "we open at 09:30 mondays only"},
      {"twenty twenty four was a long year", "2024 was a long year"},
      {"prices rose by twenty thirty percent", "prices rose by twenty thirty %"},
      {"in the year twenty twenty people stayed home", "in the year 2020 people stayed home"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// A lone ordinal is a rank only after a determiner or before a noun it
// ranks; a lone "one" a count only where something counts it.
TEST(ItnSentence, TakesRanksAndCountsOnlyOnEvidence) {
  // Ordinals in set phrases ("on second thought", "at first", "finished second") stay words, while
  // a following noun ("second place", "third attempt") gives 2nd and 3rd. "the fourth of july
  // parade" loses its article and becomes "July 4". A lone "one" becomes 1 before a unit, beside
  // another number or in brackets, and stays in idioms such as "one by one". Scales add up:
  // fourteen million plus eight hundred thousand is 14800000.
  const std::vector<Written> cases{
      {"on second thought I will stay", "on second thought I will stay"},
      {"she is second to none", "she is second to none"},
      {"at first I laughed", "at first I laughed"},
      {"first of all thanks", "first of all thanks"},
      {"he finished second", "he finished second"},
      {"he took second place", "he took 2nd place"},
      {"my third attempt failed", "my 3rd attempt failed"},
      {"we left on the first of may", "we left on May 1"},
      {"the fourth of july parade", "July 4 parade"},
      {"on january fifth we met", "on january 5 we met"},
      {"one by one they left", "one by one they left"},
      {"at one point he left", "at one point he left"},
      {"one day we will win", "one day we will win"},
      {"one of these days", "one of these days"},
      {"I need one more", "I need 1 more"},
      {"one or two people", "1 or 2 people"},
      {"turn to page one now", "turn to page 1 now"},
      {"it costs one dollar", "it costs $1"},
      {"one point five liters", "1.5 l"},
      {"only one dollar twenty five cents each", "only $1.25 each"},
      {"(one) get elected", "(1) get elected"},
      {"one, two and three", "1, 2 and 3"},
      {"in nineteen seventy eight, one juror", "in 1978, one juror"},
      {"count one to five", "count 1 to 5"},
      {"one in ten people", "1 in 10 people"},
      {"one board, a megabyte of cache", "one board, a megabyte of cache"},
      {"in thirteen states is but one for each", "in 13 states is but one for each"},
      {"sixty six messages in one day", "66 messages in one day"},
      {"(two) Put the hog on one end", "(2) Put the hog on one end"},
      {"nineteen seventy eight was well advanced, when one juror", "1978 was well advanced, when one juror"},
      {"see note [one] below", "see note [1] below"},
      {"by equation one", "by equation 1"},
      {"if argc > one", "if argc > 1"},
      {"your first five thousand mistakes", "your 1st 5 thousand mistakes"},
      {"the only one left", "the only one left"},
      {"deduct fourteen million eight hundred thousand people", "deduct 14800000 people"},
      {"a bill for two thousand five hundred dollars", "a bill for $2500"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

// A count of parts of a whole is a fraction; "one second" stays a length of
// time.
TEST(ItnSentence, WritesSharesAsFractions) {
  // A count before a part noun is a fraction: "two thirds" is 2/3, "three quarters" 3/4 and "one
  // half" 1/2. "one second" stays a time, and "the third of them" an ordinal after its determiner.
  const std::vector<Written> cases{
      {"two thirds of the people", "2/3 of the people"},
      {"about three quarters full", "about 3/4 full"},
      {"one fifth of it", "1/5 of it"},
      {"add one half cup", "add 1/2 cup"},
      {"wait one second", "wait 1 second"},
      {"the third of them", "the 3rd of them"},
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}
