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
  const Case cases[] = {
      {"quotes, colon and brackets", "He said: \"hi\" (ok)", "He said : \" hi \" ( ok )", "He said: \"hi\" (ok)"},
      {"a space the input had is given back", "a , b", "a, b", "a , b"},
      {"mark only in the input is left alone", "a-b", "a minus b", "a minus b"},
      {"no marks: spaces still collapse, no trim", "x", " five  dollars ", " five dollars "},
      {"double backquotes stand for a quote", "``hi``", "\" hi \"", "\"hi\""},
      {"counts differ: only a mark with a matching neighbour", "a.b. c", "a . b c", "a. b c"},
      {"non-ASCII neighbours", "\xE6\x97\xA5, \xE6\x9C\xAC", "\xE6\x97\xA5 , \xE6\x9C\xAC", "\xE6\x97\xA5, \xE6\x9C\xAC"},
      {"empty output", "a.", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(post_process_punct(c.input, c.output), c.result);
  }
}

}  // namespace
}  // namespace textnorm::fst::driver
