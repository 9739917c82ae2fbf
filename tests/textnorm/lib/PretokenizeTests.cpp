/*
 * Checks the pretokenizer, which cuts text into tokens that each carry the white space before them
 * as a separator, and push_detokenized, which appends a token back onto a string. A table fixes
 * where marks split off words, and a second test fixes the space added after closing marks. A
 * seeded random test compares the rejoined tokens with a small model of that spacing.
 */
#include "textnorm/src/lib/Pretokenize.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using textnorm::lib::Pretoken;
using textnorm::lib::pretokenize;
using textnorm::lib::push_detokenized;

namespace {

struct Expected {
  std::string text;
  std::string separator;
};

std::vector<Expected> tokensOf(std::string_view text) {
  std::vector<Expected> out;
  for (const Pretoken& token : pretokenize(text)) out.push_back({token.text, std::string(token.separator)});
  return out;
}

// Lives beside Expected in the unnamed namespace so EXPECT_EQ on vectors finds it by argument
// lookup; PrintTo shows failing tokens as separator plus text.
bool operator==(const Expected& a, const Expected& b) { return a.text == b.text && a.separator == b.separator; }

void PrintTo(const Expected& e, std::ostream* os) { *os << "'" << e.separator << "' + '" << e.text << "'"; }

// Rejoins tokens through push_detokenized, which may add a space the separators lack, so the
// result is not always the input.
std::string joined(const std::vector<Pretoken>& tokens) {
  std::string out;
  for (const Pretoken& token : tokens) push_detokenized(out, token.separator, token.text);
  return out;
}

}  // namespace

// A point inside a word (e.g, U.S) and a point, comma or colon between digits stay in the token.
// Marks at a word's edges split off one per token, and an apostrophe or ! between letters splits
// the word, so "don't" gives three tokens.
TEST(Pretokenize, SplitsEdgeAndInnerMarks) {
  struct Case {
    std::string input;
    std::vector<Expected> tokens;
  };
  const std::vector<Case> cases{
      {"Hello, world!", {{"Hello", ""}, {",", ""}, {"world", " "}, {"!", ""}}},
      {"(e.g.)", {{"(", ""}, {"e.g", ""}, {".", ""}, {")", ""}}},
      {"don't", {{"don", ""}, {"'", ""}, {"t", ""}}},
      {"'tis", {{"'", ""}, {"tis", ""}}},
      {"Hi!there", {{"Hi", ""}, {"!", ""}, {"there", ""}}},
      {"...", {{".", ""}, {".", ""}, {".", ""}}},
      {"$3.50", {{"$3.50", ""}}},
      {"3.5 1,000 10:30", {{"3.5", ""}, {"1,000", " "}, {"10:30", " "}}},
      {"\"quoted\"", {{"\"", ""}, {"quoted", ""}, {"\"", ""}}},
      {"a\u2013b", {{"a", ""}, {"\u2013", ""}, {"b", ""}}},
      {"\u2013", {{"\u2013", ""}}},
      {"\u00A75", {{"\u00A7", ""}, {"5", ""}}},
      {"U.S.", {{"U.S", ""}, {".", ""}}},
      {"well...", {{"well", ""}, {".", ""}, {".", ""}, {".", ""}}},
      {" a \t\u00A0 b\u3000", {{"a", ""}, {"b", " "}}},
      {"x (y)", {{"x", ""}, {"(", " "}, {"y", ""}, {")", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokensOf(c.input), c.tokens) << c.input;
  // Empty and all-white-space input yield no tokens rather than one empty token.
  EXPECT_TRUE(pretokenize("").empty());
  EXPECT_TRUE(pretokenize("   ").empty());
}

TEST(Pretokenize, DetokenizingRestoresSpaceAfterClosingMarks) {
  auto push = [](std::string output, std::string_view separator, std::string_view text) {
    push_detokenized(output, separator, text);
    return output;
  };
  // A space is added between a closing mark and a following digit or letter, as for ")" before
  // "5", but not after a comma or an opening bracket, nor between two marks.
  EXPECT_EQ(push(")", "", "5"), ") 5");
  EXPECT_EQ(push(",", "", "x"), ",x");
  EXPECT_EQ(push("(", "", "x"), "(x");
  EXPECT_EQ(push("a\u2013", "", "b"), "a\u2013 b");
  EXPECT_EQ(push("!", "", "!"), "!!");
  EXPECT_EQ(push("", "", "x"), "x");
  EXPECT_EQ(push("a", " ", "b"), "a b");
  EXPECT_EQ(joined(pretokenize("(hello)world")), "(hello) world");
  EXPECT_EQ(joined(pretokenize("Hi!there")), "Hi! there");
}

// Joining the tokens of any text gives the text with its white space
// collapsed and trimmed, plus a space after each closing mark glued to a
// following letter or digit.
TEST(Pretokenize, JoiningTokensReproducesRandomTexts) {
  const std::vector<std::string> pieces{
      "a",  "Zed", "42", "3.5", "1,000", "\u00E9t\u00E9", "!", "\"", "(", ")", ",", ".", ":", ";", "?",
      "[",  "]",   "`",  "{",   "}",     "'",             "\u00A7", "\u2013", "$", "-", "/", "@", "\u4E2D"};
  const std::vector<std::string> spaces{" ",      "  ",     "\t",     "\n",     "\v",     "\f",     "\r",
                                        "\u0085", "\u00A0", "\u1680", "\u2000", "\u200A", "\u2028", "\u2029",
                                        "\u202F", "\u205F", "\u3000"};
  const std::string closing[] = {"!", ")", "?", "]", "}", "\u2013"};
  std::mt19937 random(4711);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    std::string expected;
    bool pendingSpace = false;
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < length; ++i) {
      if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
        text += spaces[std::uniform_int_distribution<std::size_t>(0, spaces.size() - 1)(random)];
        // A space is pending only once something has been written, so leading white space
        // vanishes, runs collapse to one space and trailing white space is never added.
        pendingSpace = !expected.empty();
        continue;
      }
      const std::string& piece = pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
      text += piece;
      // Only an ASCII first byte counts as a letter or digit, so the model puts no space between a
      // closing mark and a piece starting with é or 中.
      const char first = piece.front();
      const bool alnum = (first >= '0' && first <= '9') || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
      bool afterClosing = false;
      for (const std::string& mark : closing) afterClosing = afterClosing || expected.ends_with(mark);
      if (pendingSpace || (afterClosing && alnum)) expected += ' ';
      pendingSpace = false;
      expected += piece;
    }
    const std::vector<Pretoken> tokens = pretokenize(text);
    for (const Pretoken& token : tokens) ASSERT_FALSE(token.text.empty()) << text;
    ASSERT_EQ(joined(tokens), expected) << text;
  }
}
