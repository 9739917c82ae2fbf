/*
 * These tests cover driver::normalize. It runs the classify grammar over the text to get
 * serialized tokens, then reads each token with the verbalize grammar. It joins the spoken tokens
 * with the given separator and, if a post grammar is given, rewrites the joined text. The grammars
 * come from testing::rewriteGrammar, built from input and output pairs. Each case therefore fixes
 * the exact strings the driver passes from one stage to the next.
 */
#include "textnorm/src/fst/driver/Driver.h"

#include "tests/textnorm/support/FixtureGrammars.h"

#include <gtest/gtest.h>

#include <string>

namespace textnorm::fst::driver {
namespace {

using testing::rewriteGrammar;

const std::string kPaid = " tokens { name: \"paid\"  } ";
const std::string kMoneyAsWritten = " tokens {  money { currency_maj: \"dollars\" integer_part: \"five\"  }  } ";
// These are the serialized forms the verbalizer is given: a leading space, and two spaces before
// each closing brace. kMoneySecondOrder holds the same fields in the opposite order.
const std::string kMoneySecondOrder = " tokens {  money { integer_part: \"five\" currency_maj: \"dollars\"  }  } ";

// Name tokens spoken as written.
std::string nameToken(const std::string& value) { return " tokens { name: \"" + value + "\"  } "; }

TEST(Driver, AnUnreadableTextComesBackUnchanged) {
  const Grammar nothing = rewriteGrammar({});
  // A classifier that reads nothing returns the text unchanged, outer whitespace included.
  EXPECT_EQ(normalize(nothing, nothing, nullptr, "  as typed \t", " "), "  as typed \t");
  EXPECT_EQ(normalize(nothing, nothing, nullptr, "", " "), "");
}

TEST(Driver, NoTokensGiveAnEmptyText) {
  const Grammar classify = rewriteGrammar({{"zzz", " "}});
  // The classifier yields only " ", which holds no tokens, so nothing is spoken.
  EXPECT_EQ(normalize(classify, rewriteGrammar({}), nullptr, "zzz", " "), "");
}

TEST(Driver, VerbalizesATokenInTheFirstOrderItsVerbalizerReads) {
  const Grammar classify = rewriteGrammar(
      {{"paid $5", "tokens { name: \"paid\" } tokens { money { currency_maj: \"dollars\" integer_part: \"five\" } }"}});
  // The verbalizer reads only the second field order, so the driver has to try orders other than
  // the written one.
  const Grammar verbalize = rewriteGrammar({{kPaid, "paid"}, {kMoneySecondOrder, "five dollars"}});
  EXPECT_EQ(normalize(classify, verbalize, nullptr, "paid $5", " "), "paid five dollars");

  // Were the order as written readable, it would win: later orders are not tried.
  const Grammar both = rewriteGrammar({{kPaid, "paid"}, {kMoneyAsWritten, "first"}, {kMoneySecondOrder, "second"}});
  EXPECT_EQ(normalize(classify, both, nullptr, "paid $5", " "), "paid first");
}

TEST(Driver, ATokenNoSerialisationReadsIsSpokenAsNothing) {
  const Grammar classify = rewriteGrammar({{"a b", "tokens { name: \"a\" } tokens { name: \"b\" }"}});
  const Grammar verbalize = rewriteGrammar({{nameToken("a"), "a"}});
  // Token "b" has no form the verbalizer reads, so it is dropped and no separator is left behind.
  EXPECT_EQ(normalize(classify, verbalize, nullptr, "a b", " "), "a");
}

TEST(Driver, JoinsJapaneseAndChineseTokensWithoutSpaces) {
  const Grammar classify = rewriteGrammar({
      {"3時に来ます", "tokens { cardinal { integer: \"三\" } } tokens { name: \"時に来ます\" }"},
      {"我有3本书", "tokens { name: \"我有\" } tokens { cardinal { integer: \"三\" } } tokens { name: \"本书\" }"},
  });
  const Grammar verbalize = rewriteGrammar({
      {" tokens {  cardinal { integer: \"三\"  }  } ", "三"},
      {nameToken("時に来ます"), "時に来ます"},
      {nameToken("我有"), "我有"},
      {nameToken("本书"), "本书"},
  });
  // An empty separator joins the tokens directly.
  EXPECT_EQ(normalize(classify, verbalize, nullptr, "3時に来ます", ""), "三時に来ます");
  EXPECT_EQ(normalize(classify, verbalize, nullptr, "我有3本书", ""), "我有三本书");
}

TEST(Driver, PostProcessesTheJoinedText) {
  const Grammar classify = rewriteGrammar({
      {"a, b. c", "tokens { name: \"a\" } tokens { name: \",\" } tokens { name: \"b\" } tokens { name: \".\" } "
                  "tokens { name: \"c\" }"},
      {"x y", "tokens { name: \"x\" } tokens { name: \"y\" }"},
      {"p q", "tokens { name: \"p\" } tokens { name: \"q\" }"},
  });
  Grammar verbalize = rewriteGrammar({{nameToken("a"), "a"}, {nameToken(","), ","}, {nameToken("b"), "b"},
                                      {nameToken("."), "."}, {nameToken("c"), "c"}, {nameToken("x"), "x"},
                                      {nameToken("y"), "y"}, {nameToken("p"), "p"}, {nameToken("q"), "q"}});
  // The post grammar is given the verbalized tokens joined by spaces, as "a , b . c".
  const Grammar post = rewriteGrammar({{"a , b . c", "a, b. c"}, {"x y", "x-y"}});
  EXPECT_EQ(normalize(classify, verbalize, &post, "a, b. c", " "), "a, b. c");
  EXPECT_EQ(normalize(classify, verbalize, &post, "x y", " "), "x-y");
  EXPECT_EQ(normalize(classify, verbalize, &post, "p q", " "), "p q") << "a text POST cannot read stays";
  EXPECT_EQ(normalize(classify, verbalize, nullptr, "a, b. c", " "), "a, b. c")
      << "without POST the space before the marks goes all the same";
}

}  // namespace
}  // namespace textnorm::fst::driver
