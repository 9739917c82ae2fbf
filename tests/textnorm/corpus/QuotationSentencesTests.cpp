// Cutting collection files into entries and entries into sentences.

#include "tests/textnorm/corpus/QuotationSentences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textnorm::corpus {
namespace {

TEST(QuotationSentences, EntriesAreTheTextBetweenPercentLines) {
  EXPECT_EQ(quotationEntries("one\n%\ntwo\nlines\n%\n  \n%\nlast"),
            (std::vector<std::string>{"one\n", "two\nlines\n", "last\n"}));
  EXPECT_EQ(quotationEntries("%\n"), std::vector<std::string>{});
}

TEST(QuotationSentences, SentencesJoinWrappedLinesAndStandAlone) {
  struct Case {
    const char* entry;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      // Wrapped lines join; an attribution and its indented continuation are one sentence.
      {"The sky was grey\nover 3 hills.  Then it  rain.\n\t\t-- A. Writer, \"Notes\",\n\t\t   1901\n",
       {"The sky was grey over 3 hills.", "Then it rain.", "-- A. Writer, \"Notes\", 1901"}},
      // Initials, abbreviations, inner stops and a list number keep their sentence.
      {"Dr. Lee met J. Smith at 5 p.m. on Oak St. today. 2. Buy milk! Why? Because.\n",
       {"Dr. Lee met J. Smith at 5 p.m. on Oak St. today.", "2. Buy milk!", "Why?", "Because."}},
      // A decimal or version ends its sentence like any number.
      {"Pi is 3.14. It ends at 2.0.1. Done.\n", {"Pi is 3.14.", "It ends at 2.0.1.", "Done."}},
      // A closing quote stays with its sentence; a small letter after a stop continues it.
      {"\"Stop.\" She left at 9. and so on.\n", {"\"Stop.\"", "She left at 9. and so on."}},
      // A blank line ends a sentence without a mark.
      {"A list\nof 4 things\n\nand more\n", {"A list of 4 things", "and more"}},
      // A line at the margin after an attribution is new text; a dash opens a sentence.
      {"Say 3 words.\n-- X\nNext line. -Y Z\n", {"Say 3 words.", "-- X", "Next line.", "-Y Z"}},
      // Rows of a table stand alone; a sentence cut by one goes on after it.
      {"Year   Name\n1962   Dr. No\n1963\tGoldfinger\nThe end\nof 2 films.\n",
       {"Year Name", "1962 Dr. No", "1963 Goldfinger", "The end of 2 films."}},
      {"   \n\t\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(entrySentences(c.entry), c.sentences) << c.entry;
}

}  // namespace
}  // namespace textnorm::corpus
