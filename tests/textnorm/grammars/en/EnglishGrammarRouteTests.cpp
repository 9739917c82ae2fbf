// The English grammars through the grammar route: the classifier's tokens,
// the spoken result, and the post-processor.

#include "textnorm/dive.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/fst/driver/TagParser.h"
#include "textnorm/src/fst/engine/Apply.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// Expressions read whole among their neighbours: a scale word keeps the word
// after it ("in" is no length there), a full stop after an address or a
// domain stays a full stop, a street type after a street's name is no title.
TEST(EnglishGrammarRoute, ReadsExpressionsWholeInsideSentences) {
  const std::pair<const char*, const char*> cases[] = {
      {"They raised $5 million in 2019.", "They raised five million dollars in twenty nineteen."},
      {"Call (555) 123-4567 now.", "Call five five five, one two three, four five six seven now."},
      {"Dr. Smith lives at 123 Main St.", "doctor Smith lives at one twenty three Main Street."},
      {"Mail jane.doe@example.com or see example.com.",
       "Mail jane dot doe at example dot com or see example dot com."},
      {"It fell to -5 on 13/05/2021.", "It fell to minus five on the thirteenth of may twenty twenty one."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(en::normalize(written), spoken) << written;
}

TEST(EnglishGrammarRoute, ATextWithNothingToSpellHasNoClassification) {
  for (const char* input : {"Nothing to read here.", "", "  spaced  out \t", "A380 and mp3, 3D", "caf\u00E9 \u00BFqu\u00E9?"}) {
    EXPECT_EQ(engine::apply(en::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(en::normalize(input), input);
  }
}

}  // namespace
}  // namespace textnorm::fst
