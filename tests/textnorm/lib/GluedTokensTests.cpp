// Written tokens that join digits to letters or other digits with a point,
// a slash, a colon or a caret ("4.3BSD", "v1.53", "OS/2", "19:2"): both
// English routes read such a token whole or leave it as written, never half
// of it, and never with the mark left between number words.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string gluedTokenText(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

// Each sentence through both routes, which must agree on `spoken`.
void expectGluedAlike(const char* written, const std::string& spoken) {
  EXPECT_EQ(gluedTokenText(dive_tn_fst(written, "en")), spoken) << "grammar route: " << written;
  EXPECT_EQ(gluedTokenText(dive_tn_normalize_sentence(written)), spoken) << "code route: " << written;
}

TEST(GluedTokens, StayAsWrittenWhereNoReadingTakesThemWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"It ran on 4.3BSD for years.", "It ran on 4.3BSD for years."},
      {"See the documentation (v1.53) first.", "See the documentation (v1.53) first."},
      {"Try 2.0.0pre9 on 5 hosts.", "Try 2.0.0pre9 on five hosts."},
      {"Wait 3.6E6 milliseconds.", "Wait 3.6E6 milliseconds."},
      {"Print it on 8.5x11 paper for 2 people.", "Print it on 8.5x11 paper for two people."},
      {"Read Proverbs 19:2 today.", "Read Proverbs 19:2 today."},
      {"Use a.5 or 5.a here.", "Use a.5 or 5.a here."},
  };
  for (const auto& [written, spoken] : cases) expectGluedAlike(written, spoken);
}

// The neighbours: tokens a class reads whole keep their readings, and marks
// between words, or after a number at the end of a sentence, stay marks.
TEST(GluedTokens, WholeReadingsAndMarksBetweenWordsAreKept) {
  const std::pair<const char*, const char*> cases[] = {
      {"Version 3.2.1 is out.", "Version three point two point one is out."},
      {"Rated 4.5/5 stars.", "Rated four point five out of five stars."},
      {"It costs 3.5 dollars.", "It costs three point five dollars."},
      {"We met at 10:30 today.", "We met at ten thirty today."},
      {"I bought 5.", "I bought five."},
      {"Add 1/2 cup of sugar.", "Add one half cup of sugar."},
      {"The input/output code is 24/7.", "The input slash output code is twenty four seven."},
      {"It is a 5-year-old car.", "It is a five-year-old car."},
  };
  for (const auto& [written, spoken] : cases) expectGluedAlike(written, spoken);
}

// A glued token left as written leaves the rest of the sentence to its
// readings in the grammar route too: the token does not make the whole
// sentence unreadable.
TEST(GluedTokens, OneUnreadTokenLeavesTheRestRead) {
  EXPECT_EQ(gluedTokenText(dive_tn_fst("On 4.3BSD, 2 users had 15 files.", "en")),
            "On 4.3BSD, two users had fifteen files.");
  EXPECT_EQ(gluedTokenText(dive_tn_fst("Meet in 2C-543 at 5 pm.", "en")), "Meet in 2C-543 at five PM.");
  EXPECT_EQ(gluedTokenText(dive_tn_fst("I ran OS/2 for 3 years.", "en")), "I ran OS/2 for three years.");
  EXPECT_EQ(gluedTokenText(dive_tn_fst("It costs 10^7 or 2 dollars.", "en")), "It costs 10^7 or two dollars.");
}

}  // namespace
