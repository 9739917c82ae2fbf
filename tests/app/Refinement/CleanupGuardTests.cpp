/*
 * Tests CleanupGuard, which decides whether a cleaned rewrite of a dictated transcript makes only
 * allowed edits to it. Each row of the parameterized table goes to both isLegal and verified.
 * verified must hand back the cleaned text exactly when isLegal accepts it, and the raw text
 * otherwise. Separate tests cover empty inputs and how tokenize splits text into comparable
 * tokens.
 */
#include "app/Refinement/CleanupGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

// One table row: the raw transcript, the proposed cleanup, the terms that may stand in for spoken
// words, and the expected verdict.
struct GuardCase {
  const char* name;
  std::string raw;
  std::string cleaned;
  std::vector<std::string> dictionary;
  bool legal;
};

// gtest uses PrintTo for parameter values in its messages, so a failing row is reported by its
// name alone.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class CleanupGuardRewrites : public testing::TestWithParam<GuardCase> {};

// Checking both calls on every row keeps them in step: verified must fall back to the raw text on
// every row isLegal rejects.
TEST_P(CleanupGuardRewrites, AcceptsOnlyAllowedEdits) {
  const GuardCase& c = GetParam();
  EXPECT_EQ(CleanupGuard::isLegal(c.raw, c.cleaned, c.dictionary), c.legal) << c.raw << " -> " << c.cleaned;
  EXPECT_EQ(CleanupGuard::verified(c.raw, c.cleaned, c.dictionary), c.legal ? c.cleaned : c.raw);
}

// These terms let "coin" and "post grey sequel" become dictionary words. The SameWithoutDictionary
// row shows the identical rewrite rejected when the list is empty.
const std::vector<std::string> techTerms = {"Qwen", "PostgreSQL"};

// Accepted rows: dropping fillers, dropping surplus copies of a repeated word while one copy
// stays, changes of case and punctuation, spoken numbers written as digits of equal value, and
// dictionary terms. Rejected rows: inserting, dropping or reordering words, a changed or invented
// number, a five-word substitution, and one that never rejoins the raw text.
INSTANTIATE_TEST_SUITE_P(
    Table, CleanupGuardRewrites,
    testing::Values(
        GuardCase{"FillerStutterCaseAndPunctuation", "um so I I think we should go", "So I think we should go.", {}, true},
        GuardCase{"AllTenFillersDropped", "um uh erm eh hmm mmm uhh umm ah er fine", "Fine.", {}, true},
        GuardCase{"ApostrophesAndCurlyQuotes", "dont worry", "Don\u2019t worry.", {}, true},
        GuardCase{"AnswerToDictatedQuestion", "what's the capital of france", "The capital of France is Paris.", {}, false},
        GuardCase{"DictionaryAndSpokenDecimal", "i'm using coin two point five with post grey sequel",
                  "I'm using Qwen 2.5 with PostgreSQL.", techTerms, true},
        GuardCase{"SameWithoutDictionary", "i'm using coin two point five with post grey sequel",
                  "I'm using Qwen 2.5 with PostgreSQL.", {}, false},
        GuardCase{"RepeatedWordDropped", "the the cat", "the cat", {}, true},
        // Each copy of a repeated word counts: one copy must stay.
        GuardCase{"OneCopyOfARepeatedWordDropped", "i had had enough", "I had enough.", {}, true},
        GuardCase{"EveryCopyOfARepeatedWordDropped", "i had had enough", "I enough.", {}, false},
        GuardCase{"TwoOfThreeCopiesDropped", "no no no way", "No way.", {}, true},
        GuardCase{"AllThreeCopiesDropped", "we no no no way", "We way.", {}, false},
        GuardCase{"RepeatedLastWordsAllDropped", "we can go go", "We can.", {}, false},
        GuardCase{"RepeatedFillerAllDropped", "um um fine", "Fine.", {}, true},
        GuardCase{"RepeatedWordReplacedByNumber", "we need two two chairs", "We need 2 chairs.", {}, true},
        GuardCase{"WordInserted", "the cat", "the the cat", {}, false},
        GuardCase{"LastWordDropped", "send it to the team today", "Send it to the team.", {}, false},
        GuardCase{"Reordered", "we should go now", "Now we should go.", {}, false},
        GuardCase{"FiveWordSubstitution", "one two three four five end", "Qwen end", {"Qwen"}, false},
        GuardCase{"SubstitutionThatNeverRejoins", "call coin a b c d e later", "Call Qwen later.", {"Qwen"}, false},
        GuardCase{"SpokenNumberToDigits", "we need two hundred chairs", "We need 200 chairs.", {}, true},
        GuardCase{"SpokenNumberAtTheEnd", "the total is twenty five", "The total is 25", {}, true},
        GuardCase{"ThousandsWrittenWithGroups", "about one thousand two hundred people", "About 1,200 people.", {}, true},
        GuardCase{"SpokenNumberChangedValue", "we need two hundred chairs", "We need 900 chairs.", {}, false},
        GuardCase{"SpokenNumberChangedValueAtTheEnd", "the total is twenty five", "The total is 52", {}, false},
        GuardCase{"DigitsChangedValue", "we need 200 chairs", "We need 900 chairs.", {}, false},
        GuardCase{"SpokenDecimalChangedValue", "version two point five works", "Version 2.6 works.", {}, false},
        GuardCase{"NumberInventedForWords", "we need some chairs", "We need 9 chairs.", {}, false},
        GuardCase{"DictionaryTermKeepsItsNumber", "using coin two point five with it", "Using Qwen 2.4 with it.", techTerms, false}));

// A raw text of fillers alone may clean to nothing, and empty stays empty. Content may neither
// vanish nor appear from an empty transcript.
TEST(CleanupGuard, EmptyTexts) {
  EXPECT_TRUE(CleanupGuard::isLegal("um uh", "", {}));
  EXPECT_TRUE(CleanupGuard::isLegal("", "", {}));
  EXPECT_FALSE(CleanupGuard::isLegal("hello", "", {}));
  EXPECT_FALSE(CleanupGuard::isLegal("", "hello", {}));
}

// Tokens are lowercased with apostrophes removed ("Don't" gives "dont"). Inner dots of
// abbreviations and decimals stay, but trailing dots go. Runs of only punctuation or dashes yield
// no token, and non-ASCII capitals are lowercased too ("CAFÉ" gives "café").
TEST(CleanupGuard, TokenizesWordsNumbersAndAbbreviations) {
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(CleanupGuard::tokenize("Don't stop, e.g. at 2.5 km..."), (Tokens{"dont", "stop", "e.g", "at", "2.5", "km"}));
  EXPECT_EQ(CleanupGuard::tokenize("CAFÉ — naïve!"), (Tokens{"café", "naïve"}));
  EXPECT_EQ(CleanupGuard::tokenize("  ... ,, "), Tokens{});
  // Canonically equivalent spellings are one token.
  EXPECT_EQ(CleanupGuard::tokenize("cafe\u0301"), CleanupGuard::tokenize("caf\u00e9"));
}

}  // namespace
}  // namespace tolvane
