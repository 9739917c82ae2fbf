#include "app/Engines/FuzzyRun.h"
#include "app/Engines/ParallelList.h"
#include "app/Engines/RepetitionGuard.h"
#include "app/Engines/RepetitionText.h"
#include "app/Engines/WordDistance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::RepetitionGuard {
namespace {

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::vector<std::string> split(const std::string& text) { return words(text); }

struct LoopCase {
  const char* name;
  std::string text;
  bool exactSentence;
  bool nearSentence;
  bool exactClause;
  bool nearClause;
};

TEST(RepetitionGuard, DetectorsTellLoopsFromOrdinaryText) {
  const LoopCase cases[] = {
      // Three five-word sentences are also fifteen words of a repeated clause.
      {"sentence three times", repeated("I went to the shop. ", 3), true, true, true, true},
      {"long sentence three times", repeated("I went to the big shop in town today. ", 3), true, true, true, true},
      {"sentence twice", repeated("I went to the shop. ", 2), false, false, false, false},
      {"three-word sentence three times", repeated("Thanks a lot. ", 3), false, false, false, false},
      {"case and punctuation differ", "I went to the shop! i WENT to the shop? I went, to the shop.", true, true,
       true, true},
      {"near sentences of 8 words", "the cat sat on the red mat today. the cat sat on the blue mat today. "
                                    "the dog sat on the blue mat today.",
       false, true, false, true},
      {"ordinary dictation", "Please send the report to Anna by Friday. She needs the numbers for the board "
                             "meeting. Thanks for your help with this.",
       false, false, false, false},
      {"five-word phrase three times", repeated("we will meet again soon ", 3), false, false, true, true},
      {"phrase at an offset", "so " + repeated("we will meet again soon ", 3), false, false, false, true},
      {"phrase with small variations", "and then " + std::string("we will meet again very soon we will meet again "
                                                                  "quite soon we shall meet again very soon"),
       false, false, false, true},
      // Ideographs are letters, but only ".", "!", "?" and line breaks end a
      // sentence and only spaces separate words.
      {"chinese words three times", repeated("我们 明天 在 公司 开会. ", 3), true, true, true, true},
      {"chinese with ideographic stops", repeated("我们 明天 在 公司 开会。", 3), false, false, false, false},
      {"line breaks end sentences", repeated("Meet me at the station\n", 3), true, true, false, false},
      {"empty", "", false, false, false, false},
      {"punctuation only", "... !!! ??? ---", false, false, false, false},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hasRepetitionLoop(c.text), c.exactSentence);
    EXPECT_EQ(hasFuzzySentenceLoop(c.text), c.nearSentence);
    EXPECT_EQ(hasClauseLevelRepetition(c.text), c.exactClause);
    EXPECT_EQ(hasFuzzyClauseLoop(c.text), c.nearClause);
    EXPECT_EQ(hasLoop(c.text), c.exactSentence || c.nearSentence || c.exactClause || c.nearClause);
  }
}

struct CollapseCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(RepetitionGuard, CollapsingKeepsOneOccurrence) {
  const CollapseCase cases[] = {
      {"exact sentences keep the first with its spacing", "Hello there.  I went to the shop!  I went to the shop! "
                                                          " I went to the shop! Bye now.",
       "Hello there.  I went to the shop! Bye now."},
      {"near sentences keep the first", "the cat sat on the red mat today. the cat sat on the blue mat today. "
                                        "the dog sat on the blue mat today.",
       "the cat sat on the red mat today."},
      {"clause loop", repeated("we will meet again soon ", 3), "we will meet again soon"},
      {"clause loop at an offset keeps the rest", "so " + repeated("we will meet again soon, ", 3) + "okay",
       "so we will meet again soon, okay"},
      {"clause of a repeated phrase keeps one period",
       repeated("one two three four five ", 8) + "end", "one two three four five end"},
      {"near clause run", "and then we will meet again very soon we will meet again quite soon we shall meet again "
                          "very soon bye",
       "and then we will meet again very soon bye"},
      {"twice is no loop", repeated("I went to the shop. ", 2), repeated("I went to the shop. ", 2)},
      {"short sentences stay", repeated("Thanks a lot. ", 3), repeated("Thanks a lot. ", 3)},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(collapsingLoops(c.text), c.expected);
  }
}

// A decoder loop repeats the same words; a dictated list changes the word in
// one place from item to item. Both sides, with the boundary between them.
TEST(RepetitionGuard, ParallelListsStayWhileLoopsCollapse) {
  const std::string steps = "The first step is to open the door. The second step is to open the window. "
                            "The third step is to open the box.";
  const std::string stepsUnpunctuated = "the first step is to open the door the second step is to open the window "
                                        "the third step is to open the box";
  const struct {
    const char* name;
    std::string text;
  } lists[] = {
      {"numbered steps", steps},
      {"numbered steps without punctuation", stepsUnpunctuated},
      {"four numbered steps", "Step one is to check all the oil. Step two is to check all the tires. Step three "
                              "is to check all the lights. Step four is to check all the brakes."},
      {"shopping items", "I need to buy apples. I need to buy bread. I need to buy milk."},
      {"five shopping items without punctuation",
       "we still need apples from the shop we still need bread from the shop we still need milk from the shop "
       "we still need eggs from the shop we still need rice from the shop"},
      {"I want to sentences", "I want to call my mother today. I want to call my father today. I want to call my "
                              "sister today. I want to call my brother today."},
      {"I want to clauses", "i want to call my mother today and i want to call my father today and i want to call "
                            "my sister today and i want to call my brother today"},
      {"list after an introduction", "Okay so here is the plan. " + steps + " Then we are done."},
      {"list after an introduction without punctuation", "okay so here is the plan " + stepsUnpunctuated},
  };
  for (const auto& c : lists) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(hasFuzzySentenceLoop(c.text));
    EXPECT_FALSE(hasFuzzyClauseLoop(c.text));
    EXPECT_FALSE(hasLoop(c.text));
    EXPECT_EQ(collapsingLoops(c.text), c.text);
  }
  // The list is recognised whatever precedes it, so no shifted window of it
  // passes for a loop.
  const char* lead[] = {"so", "okay so", "right okay so", "and then we", "so this is what", "ok so the thing is"};
  for (const char* words : lead) {
    const std::string text = std::string(words) + " " + stepsUnpunctuated;
    SCOPED_TRACE(text);
    EXPECT_FALSE(hasLoop(text));
    EXPECT_EQ(collapsingLoops(text), text);
  }

  const CollapseCase loops[] = {
      {"same sentence three times", repeated("I went to the shop. ", 3), "I went to the shop."},
      // Each sentence differs from the next in one word, but never in the same
      // place: the differences wander instead of filling one slot.
      {"near sentences of 8 words", "the cat sat on the red mat today. the cat sat on the blue mat today. "
                                    "the dog sat on the blue mat today.",
       "the cat sat on the red mat today."},
      {"five-word phrase three times", repeated("we will meet again soon ", 3), "we will meet again soon"},
      {"phrase at an offset", "so " + repeated("we will meet again soon ", 3), "so we will meet again soon"},
      // The boundary: a place whose word comes back ("very", "quite", "very")
      // is the decoder going round again, not a new item.
      {"varied word returns", "and then we will meet again very soon we will meet again quite soon we shall meet "
                              "again very soon",
       "and then we will meet again very soon"},
      {"list item repeated at the end", "I need to buy apples. I need to buy bread. I need to buy apples.",
       "I need to buy apples."},
  };
  for (const CollapseCase& c : loops) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(hasLoop(c.text));
    EXPECT_EQ(collapsingLoops(c.text), c.expected);
  }
}

TEST(RepetitionGuard, TextWithoutLoopsComesBackByteForByte) {
  // Ellipses, doubled punctuation, runs of spaces, line breaks and trailing
  // white space all survive when nothing repeats.
  const std::string texts[] = {
      "Wait... what? I said no!! Really.  Fine.\n\nSee you tomorrow.  \n",
      "One. Two. Three. Four words here now.",
      "  leading spaces and a line\nbreak without terminators   ",
      "Café naïve résumé.\tTabs\tand emoji 😀 stay. Ünïcödé?",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(hasLoop(text));
    EXPECT_EQ(collapsingLoops(text), text);
  }
}

TEST(RepetitionGuard, CollapsedSentenceLoopDropsPunctuationOnlySentences) {
  // Once a loop is removed the text is rebuilt from its sentences.
  EXPECT_EQ(collapsingRepetitionLoops("I went to the shop... I went to the shop. I went to the shop.  "),
            "I went to the shop.");
}

TEST(RepetitionGuard, ClauseCollapseRejoinsTokensWithSingleSpaces) {
  const std::string text = "Start\nhere:   " + repeated("we will meet again soon ", 3);
  EXPECT_EQ(collapsingClauseLevelLoops(text), "Start here: we will meet again soon");
}

TEST(RepetitionGuard, ShortTextsAreNeverSearchedForClauses) {
  const std::string fourteen = "a b c d e a b c d e a b c d";
  EXPECT_FALSE(hasClauseLevelRepetition(fourteen));
  EXPECT_FALSE(hasFuzzyClauseLoop(fourteen));
  EXPECT_EQ(collapsingClauseLevelLoops(fourteen), fourteen);
}

TEST(RepetitionText, NormalFormKeepsLettersAndNumbersOfEveryScript) {
  EXPECT_EQ(normalForm("Hello, World!  It's 42."), "hello world its 42");
  EXPECT_EQ(normalForm("ÉCOLE  Straße\tTAB"), "école straßetab");
  EXPECT_EQ(normalForm("e\u0301te\u0301"), "e\u0301te\u0301");  // combining accents stay with their letters
  EXPECT_EQ(normalForm("東京 ١٢٣ 😀 ok"), "東京 ١٢٣ ok");
  EXPECT_EQ(normalForm("well-\nknown"), "wellknown");
  EXPECT_EQ(normalForm("..."), "");
}

TEST(RepetitionText, SentencesEndAtTerminatorsAndLineBreaks) {
  const auto sentences = normalizedSentences("Hi there... How are you?\r\nfine  ");
  ASSERT_EQ(sentences.size(), 3u);
  EXPECT_EQ(sentences[0].raw, "Hi there.");
  EXPECT_EQ(sentences[1].raw, " How are you?");
  EXPECT_EQ(sentences[1].key, "how are you");
  EXPECT_EQ(sentences[2].raw, "fine  ");
  EXPECT_TRUE(normalizedSentences("Done.  \t").size() == 1);
  // A final stretch without letters still counts when it holds more than white space.
  const auto tail = normalizedSentences("Done. --");
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[1].key, "");
}

TEST(RepetitionText, TokensAreRunsOfNonWhiteSpace) {
  const auto found = tokens("  Hello,\tworld…\u00a0again  -- ");
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 4u);
  EXPECT_EQ((*found)[0].raw, "Hello,");
  EXPECT_EQ((*found)[0].key, "hello");
  EXPECT_EQ((*found)[1].raw, "world…");
  EXPECT_EQ((*found)[2].raw, "again");  // a no-break space separates tokens
  EXPECT_EQ((*found)[3].key, "");
}

TEST(WordDistance, CountsWordEditsUpToTheLimit) {
  struct Case {
    const char* a;
    const char* b;
    int limit;
    int expected;
  } cases[] = {
      {"the cat sat", "the cat sat", 2, 0},
      {"the cat sat", "the dog sat", 2, 1},
      {"the cat sat", "cat sat", 2, 1},
      {"a b c d", "d c b a", 4, 4},
      {"a b c d", "d c b a", 2, 3},                 // cut off: limit + 1
      {"a b c d e f g h", "a b", 3, 4},             // lengths differ by more than the limit
      {"", "a b", 5, 2},
      {"x y z", "", 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(wordDistance(split(c.a), split(c.b), c.limit), c.expected);
  }
}

TEST(ParallelList, ASlotIsOnePlaceFilledWithANewWordInEveryCopy) {
  const struct {
    std::vector<const char*> copies;
    bool list;
  } cases[] = {
      {{"the first step is to open the door", "the second step is to open the window",
        "the third step is to open the box"}, true},
      // Places are lined up through an inserted word.
      {{"please buy the apples now", "please buy all the pears now", "please buy the lemons now"}, true},
      // Wandering differences, a word that comes back, a copy missing the place.
      {{"the cat sat on the red mat", "the cat sat on the blue mat", "the dog sat on the blue mat"}, false},
      {{"meet again very soon", "meet again quite soon", "meet again very soon"}, false},
      {{"call my mother today", "call my father today", "call my today"}, false},
      {{"we will meet again soon", "we will meet again soon", "we will meet again soon"}, false},
      {{"call my mother today"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> copies;
    for (const char* copy : c.copies) copies.push_back(split(copy));
    EXPECT_EQ(isParallelList(copies), c.list) << c.copies.front();
  }
}

TEST(FuzzyRun, FindsTheLongestClauseThenTheEarliestStart) {
  // Three near-copies of a 6-word clause after "x": the window starting at
  // "x" is already within one edit of the next, so the run begins there.
  const auto w = split("x a b c d e f a b c d e x a b c d e f y");
  const auto run = fuzzyRun(w);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(*run, (FuzzyRun{6, 18}));
  // With "x", "f" and "g" in that place the copies are items of a list, and
  // no window shifted into them is taken for a loop either.
  EXPECT_FALSE(fuzzyRun(split("x a b c d e f a b c d e g a b c d e f y")).has_value());
  // With 21 words a 7-word clause is tried first.
  const auto longer = split("a b c d e f g a b c d e f g a b c d e f g");
  EXPECT_EQ(fuzzyRun(longer), (FuzzyRun{7, 21}));
  EXPECT_FALSE(fuzzyRun(split("a b c d e f g h i j k l m n o p q r s t")).has_value());
}

TEST(FuzzyRun, CopiesMayBeShorterOrLongerThanTheClause) {
  // Copies of 8, 7 and 9 words against an 8-word clause (limit 2).
  const auto w = split("one two three four five six seven eight "
                       "one two three four five six seven "
                       "one two three four five six seven eight nine");
  const auto run = fuzzyRun(w);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->repeatStart, 8u);
  EXPECT_EQ(run->runEnd, w.size());
}

}  // namespace
}  // namespace tolvane::RepetitionGuard
