// The English grammars through the grammar route: the classifier's tokens,
// the spoken result, and the post-processor.

#include "textnorm/dive.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/fst/driver/TagParser.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <gtest/gtest.h>

#include <string>

namespace textnorm::fst {
namespace {

using driver::Field;
using driver::Fields;
using driver::PreserveOrderFlag;

Field text(std::string name, std::string value) { return Field{std::move(name), std::move(value)}; }
Field nested(std::string name, Fields fields) { return Field{std::move(name), std::move(fields)}; }
Field name(std::string value) { return nested("tokens", {text("name", std::move(value))}); }
Field token(std::string cls, Fields fields) { return nested("tokens", {nested(std::move(cls), std::move(fields))}); }

Fields classify(const std::string& input) {
  const std::optional<std::string> tagged = engine::apply(en::CLASSIFY.get(), input);
  if (!tagged) return {};
  return driver::TagParser(*tagged).fields();
}

TEST(EnglishGrammarRoute, ClassifiesTheExampleIntoSixTokens) {
  const Fields expected{
      name("I"),
      name("paid"),
      token("money", {text("currency_maj", "dollars"), text("integer_part", "five")}),
      name("on"),
      token("date", {text("month", "january"), text("day", "three"), text("year", ", twenty twenty"),
                     Field{"preserve_order", PreserveOrderFlag{}}}),
      name("."),
  };
  EXPECT_EQ(classify("I paid $5 on Jan 3, 2020."), expected);
}

TEST(EnglishGrammarRoute, SpeaksTheExample) {
  EXPECT_EQ(en::normalize("I paid $5 on Jan 3, 2020."), "I paid five dollars on january third, twenty twenty.");
}

TEST(EnglishGrammarRoute, PostProcessorMendsSpacingAroundMarks) {
  EXPECT_EQ(engine::apply(en::POST.get(), "a , b . c"), "a, b. c");
  EXPECT_EQ(engine::apply(en::POST.get(), "( a )"), "(a)");
}

TEST(EnglishGrammarRoute, ATextWithNothingToSpellHasNoClassification) {
  for (const char* input : {"Nothing to read here.", "", "  spaced  out \t", "A380 and mp3, 3D", "caf\u00E9 \u00BFqu\u00E9?"}) {
    EXPECT_EQ(engine::apply(en::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(en::normalize(input), input);
  }
}

}  // namespace
}  // namespace textnorm::fst
