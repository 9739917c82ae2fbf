#include "textnorm/src/custom_rules/CustomRules.h"
#include "textnorm/src/lib/EnglishItn.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace textnorm::lib;

namespace {

// The custom-rule list is process-wide: every test starts from an empty one.
class EnglishItn : public ::testing::Test {
 protected:
  void SetUp() override { textnorm::custom_rules::clear_rules(); }
  void TearDown() override { textnorm::custom_rules::clear_rules(); }
};

using Pair = std::pair<std::string, std::string>;

// Dictated sentences and what the sentence driver writes for them.
const std::vector<Pair>& sentenceCorpus() {
  static const std::vector<Pair> sentences{
      {"i paid twenty dollars and fifty cents for lunch", "i paid $20.50 for lunch"},
      {"the meeting is at five thirty pm tomorrow", "the meeting is at 05:30 p.m. tomorrow"},
      {"she was born on january fifth nineteen ninety", "she was born on january 5 1990"},
      {"we drove sixty miles per hour on the highway", "we drove 60 mph on the highway"},
      {"john dot smith at example dot com is my address", "john.smith@example.com is my address"},
      {"the temperature dropped to minus five degrees celsius",
       "the temperature dropped to -5 \u00B0C"},
      {"he finished in twenty first place", "he finished in 21st place"},
      {"pi is roughly three point one four", "pi is roughly 3.14"},
      {"Doctor Smith will see you now", "Dr. Smith will see you now"},
      {"the package weighs two point five kilograms", "the package weighs 2.5 kg"},
      {"sales grew in the first quarter of twenty twenty", "sales grew in the Q1 2020"},
      {"I have three apples, two pears or one banana", "I have 3 apples, 2 pears or 1 banana"},
      {"that happened in the nineteen nineties", "that happened in the 1990s"},
      {"Meet me at quarter past ten!", "Meet me at 10:15!"},
      {"nothing here changes at all", "nothing here changes at all"},
      {"the population was five million", "the population was 5 million"},
  };
  return sentences;
}

}  // namespace

TEST_F(EnglishItn, NormalizesOneExpressionOfEachClass) {
  const std::vector<Pair> cases{
      {"first", "1st"},
      {"twenty one", "21"},
      {"r t x", "ZAV"},
      {"question mark", "?"},
      {"b two", "b2"},
      {"five thirty pm", "05:30 p.m."},
      {"january fifth", "january 5"},
      {"five dollars", "$5"},
      {"five kilograms", "5 kg"},
      {"one point five", "1.5"},
      {"five five five one two three four", "555-1234"},
      {"john at example dot com", "john@example.com"},
      {"  hello there  ", "hello there"},
      {"zero", "zero"},
  };
  for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize(spoken), written) << spoken;
}

// The single expression gives a telephone reading only to a telephone
// number, and loses no word.
TEST_F(EnglishItn, OneExpressionKeepsItsWordsOutsideItsClass) {
  const std::vector<Pair> cases{
      {"meet me at ten thirty", "meet me at ten thirty"},
      {"twenty twenty", "2020"},
      {"ten thirty", "10:30"},
      {"at ten thirty", "at 10:30"},
      {"call me at five five five one two three four", "call me at 555-1234"},
      {"a second", "a second"},
      {"the second one", "the second one"},
  };
  for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize(spoken), written) << spoken;
}

TEST_F(EnglishItn, EmptyTextGivesEmptyTextFromEveryEntry) {
  for (const std::string text : {"", "   ", "\t\n"}) {
    EXPECT_EQ(normalize(text), "");
    EXPECT_EQ(normalize_inner(text, true), "");
    EXPECT_EQ(normalize_with_options(text, {.digit_by_digit = true}), "");
    EXPECT_EQ(normalize_sentence(text), "");
    EXPECT_EQ(normalize_sentence_with_options(text, {.max_span = 0, .digit_by_digit = true, .keep_second = true}),
              "");
  }
}

TEST_F(EnglishItn, KeepSecondLeavesOnlyTheWordSecondAlone) {
  for (const std::string word : {"second", "Second", "SECOND"}) {
    EXPECT_EQ(normalize(word), "2nd") << word;
    EXPECT_EQ(normalize_inner(word, true), word);
    EXPECT_EQ(normalize_with_options(" " + word + " ", {.keep_second = true}), word);
    EXPECT_EQ(normalize_sentence_with_options("wait a " + word, {.keep_second = true}), "wait a " + word);
  }
  // After "a" the word is the unit of time, kept without the option too.
  EXPECT_EQ(normalize_sentence("wait a second"), "wait a second");
  EXPECT_EQ(normalize_sentence("the second time"), "the 2nd time");
  EXPECT_EQ(normalize_inner("twenty second", true), "22nd");
  EXPECT_EQ(normalize_sentence_with_options("the twenty second day", {.keep_second = true}), "the 22nd day");
}

TEST_F(EnglishItn, DigitByDigitReadsNumberWordsAsDigitGroups) {
  const NormalizeOptions digits{.digit_by_digit = true};
  EXPECT_EQ(normalize_with_options("one twenty", digits), "120");
  EXPECT_EQ(normalize_with_options("nineteen eighty four", digits), "1984");
  EXPECT_EQ(normalize_with_options("one twenty", {}), "01:20");
  EXPECT_EQ(normalize_with_options("five dollars", digits), "$5");
  EXPECT_EQ(normalize_sentence_with_options("flight one twenty five departs", digits), "flight 125 departs");
  // Without the option an hour word and its minutes are a time only where
  // the words around them say so.
  EXPECT_EQ(normalize_sentence("flight one twenty five departs"), "flight 125 departs");
  EXPECT_EQ(normalize_sentence("it departs at one twenty five"), "it departs at 01:25");
}

TEST_F(EnglishItn, CardinalReadsANumberSaidWholeHoweverLong) {
  // Five words or more reach the cardinal reader as one span when they are
  // number words and nothing else: no part of a number is written alone.
  EXPECT_EQ(normalize_sentence("I counted one hundred and twenty five birds"), "I counted 125 birds");
  EXPECT_EQ(normalize_sentence("I counted one hundred twenty five birds today"), "I counted 125 birds today");
  EXPECT_EQ(normalize_sentence("I counted one hundred twenty birds"), "I counted 120 birds");
  EXPECT_EQ(normalize_sentence("it costs one hundred twenty three point four five now"), "it costs 123.45 now");
  EXPECT_EQ(normalize("one hundred and twenty five"), "125");
}

TEST_F(EnglishItn, MaxSpanZeroIsOneToken) {
  // A window of one token cannot hold "twenty one", and no part of it is
  // written alone; "twenty" alone fits.
  EXPECT_EQ(normalize_sentence_with_options("I am twenty one", {.max_span = 0}), "I am twenty one");
  EXPECT_EQ(normalize_sentence_with_options("I am twenty one", {.max_span = 1}), "I am twenty one");
  EXPECT_EQ(normalize_sentence_with_options("I am twenty", {.max_span = 0}), "I am 20");
  EXPECT_EQ(normalize_sentence_with_options("I am twenty one", {}), "I am 21");
  EXPECT_EQ(normalize_sentence_inner("I am twenty one", 0, false, false), "I am twenty one");
}

TEST_F(EnglishItn, CustomRulesComeFirst) {
  textnorm::custom_rules::add_rule("twenty one", "XXI");
  EXPECT_EQ(normalize_sentence("the twenty one was late"), "the XXI was late");
  EXPECT_EQ(normalize_sentence("twenty one"), "XXI");
  EXPECT_EQ(normalize("Twenty One"), "XXI");
  EXPECT_EQ(normalize_with_options("twenty one", {.digit_by_digit = true}), "XXI");
  textnorm::custom_rules::add_rule("tolvane voice", "Tolvane Voice");
  EXPECT_EQ(normalize_sentence("I use tolvane voice daily"), "I use Tolvane Voice daily");
  // A rule answering with the span itself changes nothing.
  textnorm::custom_rules::add_rule("daily", "daily");
  EXPECT_EQ(normalize_sentence("I use tolvane voice daily"), "I use Tolvane Voice daily");
}

// Inside a sentence a rule is an answer like any other: the numbers it
// writes read back to its words, and words that also say a time or a count
// are the thing it names only after a determiner or said alone.
TEST_F(EnglishItn, CustomRulesInASentenceNeedEvidenceAndReadBack) {
  textnorm::custom_rules::add_rule("seven eleven", "7-Eleven");
  textnorm::custom_rules::add_rule("twenty one", "XXI");
  textnorm::custom_rules::add_rule("my locker", "locker 4521");
  textnorm::custom_rules::add_rule("route nine", "Route 9");
  const std::vector<Pair> cases{
      {"we met at seven eleven today", "we met at 07:11 today"},
      {"I bought gum at the seven eleven on main street", "I bought gum at the 7-Eleven on main street"},
      {"I am twenty one today", "I am 21 today"},
      {"the twenty one was late", "the XXI was late"},
      {"put it in my locker please", "put it in my locker please"},
      {"we took route nine north", "we took Route 9 north"},
  };
  for (const auto& [spoken, written] : cases) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
  // A whole expression is the rule's, as the user wrote it.
  EXPECT_EQ(normalize("my locker"), "locker 4521");
}

TEST_F(EnglishItn, SentenceNothingChangesComesBackWithItsSpacingRestored) {
  EXPECT_EQ(normalize_sentence("  hello   world ,  how are you(fine)thanks "), "hello world , how are you(fine) thanks");
  EXPECT_EQ(normalize_sentence("Hello, world!"), "Hello, world!");
}

TEST_F(EnglishItn, SentencesOfTheCorpus) {
  for (const auto& [spoken, written] : sentenceCorpus()) EXPECT_EQ(normalize_sentence(spoken), written) << spoken;
}

// Eight threads race to the taggers' first tables and read the sentenceCorpus at
// once; each gets what one thread alone gets.
TEST_F(EnglishItn, ThreadsReadTheCorpusAlike) {
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (const auto& [spoken, _] : sentenceCorpus()) results[t].push_back(normalize_sentence(spoken));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& result : results) {
    ASSERT_EQ(result.size(), sentenceCorpus().size());
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], sentenceCorpus()[i].second);
  }
}
