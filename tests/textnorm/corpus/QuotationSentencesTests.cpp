// Cutting collection files into entries and entries into sentences.

#include "tests/textnorm/corpus/QuotationCollections.h"
#include "tests/textnorm/corpus/QuotationSentences.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace textnorm::corpus {
namespace {

const FullStopWords& stopsOf(std::string_view language) { return quotationCollection(language).stops; }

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
  for (const Case& c : cases) EXPECT_EQ(entrySentences(c.entry, stopsOf("en")), c.sentences) << c.entry;
}

}  // namespace
}  // namespace textnorm::corpus

namespace textnorm::corpus {
namespace {

TEST(QuotationSentences, GermanAndSpanishSentencesEndWhereTheirMarksSay) {
  struct Case {
    const char* language;
    const char* entry;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      // An ordinal's stop before its word keeps the sentence; a count ends it.
      {"de",
       "Am 3. Mai kam er im 19. Jahrhundert zum 2. Mal. Ich bin 30. Er ist 40.\n",
       {"Am 3. Mai kam er im 19. Jahrhundert zum 2. Mal.", "Ich bin 30.", "Er ist 40."}},
      // A list's numbers after a colon or a semicolon keep their items.
      {"de",
       "Zwei Sorten: 1. Die einen; 2. Die anderen. Ende.\n",
       {"Zwei Sorten: 1. Die einen; 2. Die anderen.", "Ende."}},
      {"de",
       "Die Gesellschaft, 1883. Diese Zeit, ca. 5 Jahre. Nr. 5 ist \u201egut.\u201c \u00dcber 2 Tage.\n",
       {"Die Gesellschaft, 1883.", "Diese Zeit, ca. 5 Jahre.", "Nr. 5 ist \u201egut.\u201c", "\u00dcber 2 Tage."}},
      // Inverted marks and accented capitals open a sentence.
      {"es",
       "Tengo 2 hijos. \u00bfY t\u00fa? \u00a1Tengo 3! \u00c9l lleg\u00f3 con el Sr. P\u00e9rez a las 5.\n",
       {"Tengo 2 hijos.", "\u00bfY t\u00fa?", "\u00a1Tengo 3!", "\u00c9l lleg\u00f3 con el Sr. P\u00e9rez a las 5."}},
      {"es", "\u00abEs el 1.\u00bb Dijo\u2026 Y se fue.\n", {"\u00abEs el 1.\u00bb", "Dijo\u2026", "Y se fue."}},
  };
  for (const Case& c : cases) EXPECT_EQ(entrySentences(c.entry, stopsOf(c.language)), c.sentences) << c.entry;
}

TEST(QuotationSentences, DrawingsAreToldFromProseAndTables) {
  EXPECT_TRUE(isDrawing("      8'    .88\n     d/      `8b.\n    dP   .    Y8b.\n   :8P    '  :888\nA cat\n"));
  EXPECT_TRUE(isDrawing(" /\\_/\\\n( o.o )\n > ^ <\n"));
  EXPECT_FALSE(isDrawing("Year   Name\n1962   Dr. No\n1963   (Goldfinger)\n1964   \"Thunderball\"\n"));
  EXPECT_FALSE(isDrawing("He said: \"3 (three) times.\"\n-- A. B., 1901\n"));
}

}  // namespace
}  // namespace textnorm::corpus
