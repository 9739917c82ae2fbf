#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using textnorm::lib::normalize_sentence;
using textnorm::lib::normalize_with_lang;

namespace {

struct Written {
  std::string spoken;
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
      {"one third of them", "1 third of them"},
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
  for (const Written& c : cases) EXPECT_EQ(normalize_sentence(c.spoken), c.written) << c.spoken;
}

TEST(ItnSentence, OneExpressionIsWrittenTheSameWay) {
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
  };
  for (const Written& c : cases) EXPECT_EQ(normalize_with_lang(c.spoken, "en"), c.written) << c.spoken;
}
