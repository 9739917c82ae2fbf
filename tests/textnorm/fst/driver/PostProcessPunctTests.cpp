/*
 * Table-driven tests of `post_process_punct(input, output)`, which matches punctuation marks in
 * the normalized output against marks in the original input and gives back the input's spacing
 * around them. Marks that appear only in the input, or only in the output, are left as the output
 * has them.
 */
#include "textnorm/src/fst/driver/PostProcessPunct.h"

#include <gtest/gtest.h>

namespace textnorm::fst::driver {
namespace {

TEST(PostProcessPunct, BringsSpacingAroundMarksInLineWithTheInput) {
  struct Case {
    const char* label;
    const char* input;
    const char* output;
    const char* result;
  };
  // In the "counts differ" cases the two texts hold different numbers of marks, so only marks
  // whose neighbouring words agree between input and output are respaced. The "no marks" case
  // shows that runs of spaces still collapse to one while leading and trailing spaces stay.
  const Case cases[] = {
      {"quotes, colon and brackets", "He said: \"hi\" (ok)", "He said : \" hi \" ( ok )", "He said: \"hi\" (ok)"},
      {"a space the input had is given back", "a , b", "a, b", "a , b"},
      {"mark only in the input is left alone", "a-b", "a minus b", "a minus b"},
      {"no marks: spaces still collapse, no trim", "x", " five  dollars ", " five dollars "},
      {"double backquotes stand for a quote", "``hi``", "\" hi \"", "\"hi\""},
      {"counts differ: only a mark with a matching neighbour", "a.b c.", "a . b c", "a.b c"},
      {"counts differ: the neighbours of the first mark, spaced by the joiner", "a.b. c", "a . b c", "a.b c"},
      {"counts differ: a word's apostrophe after a mark a class read away", "the 1950's and can't",
       "the nineteen fifties and can ' t", "the nineteen fifties and can't"},
      {"counts differ: a hyphen beside a span read away", "Bulwer-Lytton (1803-1873)",
       "Bulwer - Lytton ( eighteen oh three to eighteen seventy three )",
       "Bulwer-Lytton (eighteen oh three to eighteen seventy three)"},
      {"counts differ: a mark whose neighbours were read as words stays", "x-y and 5-6", "x minus y and five - six",
       "x minus y and five - six"},
      {"non-ASCII neighbours", "\xE6\x97\xA5, \xE6\x9C\xAC", "\xE6\x97\xA5 , \xE6\x9C\xAC", "\xE6\x97\xA5, \xE6\x9C\xAC"},
      {"empty output", "a.", "", ""},
  };
  for (const Case& c : cases) {
    // Labels each failure with its case, since every case runs through the same assertion.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(post_process_punct(c.input, c.output), c.result);
  }
}

}  // namespace
}  // namespace textnorm::fst::driver
