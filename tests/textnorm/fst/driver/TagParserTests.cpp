/*
 * Tests for `TagParser`, which reads classifier output such as `tokens { name: "I" }` into nested
 * `Fields`. `fields()` returns what was parsed and `position()` returns the byte offset where
 * reading stopped. The cases cover how quoted values end, the `preserve_order` flag, bare names
 * that nest what follows, stopping early on malformed text, and a cap on nesting depth.
 */
#include "textnorm/src/fst/driver/TagParser.h"

#include <gtest/gtest.h>

#include <string>

namespace textnorm::fst::driver {
namespace {

Field text(std::string name, std::string value) { return {std::move(name), Val{std::move(value)}}; }
Field nested(std::string name, Fields fields) { return {std::move(name), Val{std::move(fields)}}; }
Field flag() { return {"preserve_order", Val{PreserveOrderFlag{}}}; }

// Runs a fresh parser over the text and keeps only its fields.
Fields parse(const std::string& text) { return TagParser(text).fields(); }

TEST(TagParser, ReadsClassifierOutput) {
  const std::string tagged =
      "tokens { name: \"I\" } tokens { money { currency_maj: \"dollars\" integer_part: \"five\" } } "
      "tokens { date { month: \"january\" day: \"three\" year: \", twenty twenty\" preserve_order: true } } "
      "tokens { name: \".\" }";
  const Fields expected = {
      nested("tokens", {text("name", "I")}),
      nested("tokens", {nested("money", {text("currency_maj", "dollars"), text("integer_part", "five")})}),
      nested("tokens", {nested("date", {text("month", "january"), text("day", "three"),
                                        text("year", ", twenty twenty"), flag()})}),
      nested("tokens", {text("name", ".")}),
  };
  EXPECT_EQ(parse(tagged), expected);
}

TEST(TagParser, ReadsValuesUpToAQuoteBeforeASpaceOrTheEnd) {
  struct Case {
    const char* label;
    std::string text;
    std::string value;
  };
  // A value ends at a quote that is followed by a space or by the end of the text. Earlier quotes
  // stay inside the value, and a missing opening or closing quote is tolerated.
  const Case cases[] = {
      {"quote inside a value", "name: \"a\"b\" ", "a\"b"},
      {"quote that ends the text", "name: \"x\"", "x"},
      {"no closing quote", "name: \"abc", "abc"},
      {"no opening quote", "name: abc\" ", "abc"},
      {"spaces and marks", "name: \"a , b\" ", "a , b"},
      {"non-ASCII and no-break space", "name: \"\xE6\x97\xA5\xC2\xA0\xC3\xA9\" ", "\xE6\x97\xA5\xC2\xA0\xC3\xA9"},
      {"white space around the colon", "name \t:  \"v\" ", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parse(c.text), (Fields{text("name", c.value)}));
  }
}

TEST(TagParser, ReadsTheFlagWithAnyWord) {
  // The word after `preserve_order:` is not checked: `true`, `yes` or no word at all each give the
  // flag.
  EXPECT_EQ(parse("preserve_order: true day: \"one\" "), (Fields{flag(), text("day", "one")}));
  EXPECT_EQ(parse("preserve_order:yes"), (Fields{flag()}));
  EXPECT_EQ(parse("preserve_order"), (Fields{flag()}));
}

TEST(TagParser, ANameWithoutColonOrBraceNestsWhatFollows) {
  EXPECT_EQ(parse("tokens name: \"a\" "), (Fields{nested("tokens", {text("name", "a")})}));
  // Each bare name opens a list holding the rest of the text, so "a b c" nests three deep and the
  // innermost list is empty.
  EXPECT_EQ(parse("a b c"), (Fields{nested("a", {nested("b", {nested("c", {})})})}));
}

TEST(TagParser, StopsAtMalformedText) {
  TagParser strayBrace("tokens { name: \"a\" } } name: \"b\" ");
  EXPECT_EQ(strayBrace.fields(), (Fields{nested("tokens", {text("name", "a")})}));
  // "tokens { name: \"a\" } " is 21 bytes long, so offset 21 is the stray `}`.
  EXPECT_EQ(strayBrace.position(), 21u) << "stops before the brace that closes nothing";
  // Text that cannot start a field gives an empty list.
  EXPECT_EQ(parse("@ name: \"a\" "), Fields{});
  // An unclosed brace still returns the fields read before the end of the text.
  EXPECT_EQ(parse("tokens { name: \"a\" "), (Fields{nested("tokens", {text("name", "a")})}));
  EXPECT_EQ(parse(""), Fields{});
  EXPECT_EQ(parse("   "), Fields{});
}

TEST(TagParser, DeepNestingEndsWithoutExhaustingTheStack) {
  std::string deep;
  // 200000 bare names would ask for 200000 levels of nesting.
  for (int i = 0; i < 200000; ++i) deep += "a ";
  Fields fields = parse(deep);
  size_t depth = 0;
  // Walks down through the first field of each level, counting levels until it reaches an empty
  // list.
  for (const Fields* level = &fields; !level->empty(); level = &std::get<Fields>(level->front().value)) ++depth;
  EXPECT_EQ(depth, TagParser::kMaxNestingDepth + 1);
}

}  // namespace
}  // namespace textnorm::fst::driver
