// The shared token frame with one small class (a number, maybe negative,
// written back as "N<digits>"), through the driver: what the frame leaves
// to names and what it lets the class read, in spaced and unspaced texts.

#include "textnorm/grammars/common/TokenFrame.h"

#include "tests/textnorm/support/FixtureFst.h"
#include "textnorm/grammars/en/TaggedText.h"
#include "textnorm/src/fst/driver/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textnorm::grammars {
namespace {

struct Route {
  fst::Grammar classify;
  fst::Grammar verbalize;
  std::string joiner;

  std::string normalize(const std::string& text) const {
    return fst::driver::normalize(classify, verbalize, nullptr, text, joiner);
  }
};

Route routeOf(Spacing spacing) {
  const Fst number = en::classToken(
      "cardinal", {optional(en::field("negative", cross("-", "minus"))),
                   en::field("integer", sequence({insert("N"), plus(byteRange('0', '9'))}))});
  const SpokenClass cardinal{"cardinal", {{"negative", "", ""}, {"integer", "", ""}}};
  return {testing::loadedGrammar(classifier({number}, spacing)),
          testing::loadedGrammar(verbalizer({cardinal}, spacing)), spacing == Spacing::Spaced ? " " : ""};
}

struct Case {
  std::string written;
  std::string spoken;
};

TEST(TokenFrame, NumbersGluedToLatinLettersStayWrittenInEitherFrame) {
  // Shared by both frames: a number glued to ASCII letters on either side
  // is part of a word, and a minus right after a letter is a hyphen.
  const std::vector<Case> shared{
      {"A380", "A380"}, {"3D", "3D"}, {"mp3", "mp3"}, {"3Dx", "3Dx"},
      {"A-1", "A-N1"},  {"x3y", "x3y"},
  };
  const std::vector<Case> unspaced{
      {"A380では", "A380では"},   {"我有3本书", "我有N3本书"}, {"第3", "第N3"},
      {"-1", "minusN1"},        {"A -1", "A minusN1"},      {"3é", "N3é"},              {"A380和5", "A380和N5"},
      {"\"3\"D", "\"N3\"D"},    {"3 D", "N3 D"},            {"12345", "N12345"},
  };
  const std::vector<Case> spaced{
      {"-1", "minus N1"}, {"A -1", "A minus N1"}, {"the A380 and 5", "the A380 and N5"}, {"3 D", "N3 D"}, {"(3)", "(N3)"},
  };
  const Route unspacedRoute = routeOf(Spacing::Unspaced);
  const Route spacedRoute = routeOf(Spacing::Spaced);
  for (const Case& c : shared) {
    EXPECT_EQ(unspacedRoute.normalize(c.written), c.spoken) << "unspaced: " << c.written;
    EXPECT_EQ(spacedRoute.normalize(c.written), c.spoken) << "spaced: " << c.written;
  }
  for (const Case& c : unspaced) EXPECT_EQ(unspacedRoute.normalize(c.written), c.spoken) << c.written;
  for (const Case& c : spaced) EXPECT_EQ(spacedRoute.normalize(c.written), c.spoken) << c.written;
}

}  // namespace
}  // namespace textnorm::grammars
