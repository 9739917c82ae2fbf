#include "textnorm/src/lib/TaggerChain.h"

#include <gtest/gtest.h>

#include <array>

using textnorm::lib::ChainRow;
using textnorm::lib::normalize_expression;
using textnorm::lib::normalize_sentence;
using textnorm::lib::parse_span;

namespace {

std::optional<std::string> never(std::string_view) { return std::nullopt; }

// Answers only the three-token expression "a b c", and "x" alone.
std::optional<std::string> threeTokens(std::string_view text) {
  if (text == "a b c") return std::string("ABC");
  if (text == "x") return std::string("ex");
  return std::nullopt;
}

// Answers every span with itself, which the driver must ignore.
std::optional<std::string> echo(std::string_view text) { return std::string(text); }

std::optional<std::string> blank(std::string_view) { return std::string("  "); }

std::optional<std::string> spaced(std::string_view text) {
  if (text == "b") return std::string(" bee ");
  return std::nullopt;
}

constexpr std::array<ChainRow, 1> kNever{{{never, 10, true}}};
constexpr std::array<ChainRow, 1> kThree{{{threeTokens, 10, true}}};
constexpr std::array<ChainRow, 3> kIgnored{{{echo, 90, true}, {blank, 80, true}, {threeTokens, 10, true}}};
constexpr std::array<ChainRow, 2> kOrdered{{{never, 99, true}, {threeTokens, 5, false}}};

}  // namespace

TEST(TaggerChain, WindowDecidesWhetherAnExpressionIsReadWhole) {
  const std::string sentence = "say a b c now";
  EXPECT_EQ(normalize_sentence(kThree, sentence, 0), "say a b c now");
  EXPECT_EQ(normalize_sentence(kThree, sentence, 1), "say a b c now");
  EXPECT_EQ(normalize_sentence(kThree, sentence, 2), "say a b c now");
  EXPECT_EQ(normalize_sentence(kThree, sentence, 3), "say ABC now");
  EXPECT_EQ(normalize_sentence(kThree, sentence, 16), "say ABC now");
  EXPECT_EQ(normalize_sentence(kThree, sentence, 1000), "say ABC now");
  EXPECT_EQ(normalize_sentence(kThree, "x x", 0), "ex ex");
}

TEST(TaggerChain, AChainThatNeverAnswersGivesTheDetokenizedInput) {
  EXPECT_EQ(normalize_sentence(kNever, "  Hello,   (world)again  ", 16), "Hello, (world) again");
  EXPECT_EQ(normalize_sentence(kNever, "", 16), "");
  EXPECT_EQ(normalize_sentence(kNever, " \t ", 16), "");
  EXPECT_EQ(normalize_expression(kNever, "  as is \n"), "as is");
}

TEST(TaggerChain, AnswersEqualToTheSpanOrBlankAreIgnored) {
  EXPECT_EQ(normalize_sentence(kIgnored, "a b c d", 16), "a b c d");
}

TEST(TaggerChain, AnswersAreInsertedUntrimmedWithTheFirstTokensSeparator) {
  constexpr std::array<ChainRow, 1> chain{{{spaced, 1, true}}};
  EXPECT_EQ(normalize_sentence(chain, "a b c", 16), "a  bee  c");
}

TEST(TaggerChain, BackticksPairIntoDoubleQuotes) {
  // Every token comes back; the quote marks show how the text was cut.
  EXPECT_EQ(normalize_sentence(kNever, "``x''", 16), "\"x''");
  EXPECT_EQ(normalize_sentence(kNever, "```x", 16), "\"`x");
  EXPECT_EQ(normalize_sentence(kNever, "a ` b", 16), "a ` b");
  EXPECT_EQ(normalize_sentence(kThree, "``x", 16), "\"ex");
}

TEST(TaggerChain, SpanAnswersCarryTheirRowsScoreAndSkipNoRow) {
  EXPECT_EQ(parse_span(kOrdered, "a b c"), (std::pair<std::string, std::uint8_t>{"ABC", 5}));
  EXPECT_FALSE(parse_span(kOrdered, ""));
  EXPECT_FALSE(parse_span(kOrdered, "q"));
  // Rows not marked for single expressions are skipped there.
  EXPECT_EQ(normalize_expression(kOrdered, " a b c "), "a b c");
}

// The parser told the tokens around each span sees the whole sentence on
// either side: here "x" is read only between "a" and "b", and only where
// the sentence began two tokens before it.
TEST(TaggerChain, ContextParserSeesEveryTokenBeforeAndAfterTheSpan) {
  using textnorm::lib::Pretoken;
  using textnorm::lib::TokenRole;
  const auto parser = [](std::string_view span, std::span<const Pretoken> before,
                         std::span<const Pretoken> after) -> std::optional<std::pair<std::string, std::uint8_t>> {
    if (span != "x" || before.size() != 2 || after.empty()) return std::nullopt;
    if (before.back().text != "a" || after.front().text != "b") return std::nullopt;
    return std::pair{std::string("EX"), std::uint8_t{1}};
  };
  auto read = [&](std::string_view sentence) {
    const std::vector<Pretoken> tokens = textnorm::lib::sentence_tokens(sentence);
    return textnorm::lib::normalize_tokens_in_context(tokens, std::vector<TokenRole>(tokens.size(), TokenRole::word),
                                                      16, parser);
  };
  EXPECT_EQ(read("q a x b"), "q a EX b");
  EXPECT_EQ(read("a x b"), "a x b");
  EXPECT_EQ(read("q q a x b"), "q q a x b");
  EXPECT_EQ(read("q a x c"), "q a x c");
  EXPECT_EQ(read("q a x"), "q a x");
}

namespace {

// Reads "N." as "Nth" and "N" as "N!"; a language's roles decide where the
// point may stand in a span.
std::optional<std::string> numberOrOrdinal(std::string_view text) {
  if (text == "3.") return std::string("third");
  if (text == "3") return std::string("three");
  return std::nullopt;
}

constexpr std::array<ChainRow, 1> kNumbers{{{numberOrOrdinal, 10, true}}};

// A point right after "3" closes the sentence unless "place" follows; the
// chain is asked except for "3" after "say", read "said".
textnorm::lib::SentenceContext pointBeforePlace() {
  using textnorm::lib::Pretoken;
  using textnorm::lib::TokenRole;
  return {[](const std::vector<Pretoken>& tokens) {
            std::vector<TokenRole> roles(tokens.size(), TokenRole::word);
            for (std::size_t k = 1; k < tokens.size(); ++k) {
              const bool beforePlace = k + 1 < tokens.size() && tokens[k + 1].text == "place";
              if (tokens[k].text == "." && !beforePlace) roles[k] = TokenRole::sentenceEnd;
            }
            return roles;
          },
          [](textnorm::lib::Chain chain, std::string_view span, std::span<const Pretoken> before,
             std::span<const Pretoken>) -> std::optional<std::pair<std::string, std::uint8_t>> {
            if (span == "3" && !before.empty() && before.back().text == "say") return std::pair{std::string("said"), std::uint8_t{1}};
            return parse_span(chain, span);
          }};
}

}  // namespace

TEST(TaggerChain, ALanguagesContextGivesTheRolesAndReadsEachSpan) {
  const textnorm::lib::SentenceContext context = pointBeforePlace();
  EXPECT_EQ(normalize_sentence(kNumbers, "the 3. place", 16, context), "the third place");
  EXPECT_EQ(normalize_sentence(kNumbers, "I am 3. You are 3.", 16, context), "I am three. You are three.");
  EXPECT_EQ(normalize_sentence(kNumbers, "say 3 now", 16, context), "say said now");
  // Without the context every point may join a span.
  EXPECT_EQ(normalize_sentence(kNumbers, "I am 3.", 16), "I am third");
}
