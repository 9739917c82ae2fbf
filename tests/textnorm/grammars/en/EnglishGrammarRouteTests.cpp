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
// domain stays a full stop, a street type after a street's name is no title
// ("on Main St." is Main Street, "to St. Louis" the saint); an abbreviation
// ending the text leaves the sentence its full stop.
TEST(EnglishGrammarRoute, ReadsExpressionsWholeInsideSentences) {
  const std::pair<const char*, const char*> cases[] = {
      {"I live in the U.S.", "I live in the US."},
      {"Bring apples, pears, etc.", "Bring apples, pears, et cetera."},
      {"He works at Acme Inc.", "He works at Acme incorporated."},
      {"We met at 9 a.m.", "We met at nine AM."},
      {"Is that Dr. Smith?", "Is that doctor Smith?"},
      {"Hello there", "Hello there"},
      {"Dr. Smith lives on Main St.", "doctor Smith lives on Main Street."},
      {"I live on Elm St, next to the park.", "I live on Elm Street, next to the park."},
      {"Meet me on Oak St. at noon.", "Meet me on Oak Street at noon."},
      {"We flew to St. Louis.", "We flew to saint Louis."},
      {"Visit St. Louis today.", "Visit saint Louis today."},
      {"Our team is #1.", "Our team is number one."},
      {"It took 1:02:03.", "It took one hour two minutes and three seconds."},
      {"Press # to continue.", "Press # to continue."},
      {"They raised $5 million in 2019.", "They raised five million dollars in twenty nineteen."},
      {"Call (555) 123-4567 now.", "Call five five five, one two three, four five six seven now."},
      {"Dr. Smith lives at 123 Main St.", "doctor Smith lives at one twenty three Main Street."},
      {"Mail jane.doe@example.com or see example.com.",
       "Mail jane dot doe at example dot com or see example dot com."},
      {"It fell to -5 on 13/05/2021.", "It fell to minus five on the thirteenth of may twenty twenty one."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(en::normalize(written), spoken) << written;
}

// "in" after a number and a space is the unit where what follows shows it,
// the word before a number, an article, a determiner or a name; a measure
// after an article and before the noun it describes keeps its unit
// singular; three digits and four with round ends are a range of counts,
// no telephone number, unless a word before them asks for one, and a range
// of counts is read with "to".
TEST(EnglishGrammarRoute, ReadsInchesAndTelephoneNumbersByWhatSurroundsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"I bought a 15 in screen.", "I bought a fifteen inch screen."},
      {"Use a 3 in pipe.", "Use a three inch pipe."},
      {"A 12 in x 8 in frame.", "A twelve inch by eight inch frame."},
      {"The frame is 12 in x 8 in.", "The frame is twelve inches by eight inches."},
      {"The box is 30 cm x 20 cm x 10 cm.", "The box is thirty centimeters by twenty centimeters by ten centimeters."},
      {"I ran a 5 km race.", "I ran a five kilometer race."},
      {"United signed a 6 ft 4 in striker.", "United signed a six foot four inch striker."},
      {"He is 6 ft 4 in tall.", "He is six feet four inches tall."},
      {"She bought a 2 lb bag of flour.", "She bought a two pound bag of flour."},
      {"It was a 1.5 km walk.", "It was a one point five kilometer walk."},
      {"He won the 100 m sprint.", "He won the one hundred meter sprint."},
      {"I ran 5 km today.", "I ran five kilometers today."},
      {"The snow was 6 in deep.", "The snow was six inches deep."},
      {"It rained 2 in overnight.", "It rained two inches overnight."},
      {"Add the 2 kg of flour.", "Add the two kilograms of flour."},
      {"The first 5 km were hard.", "The first five kilometers were hard."},
      {"Stop every 10 km or so.", "Stop every ten kilometers or so."},
      {"The 5 km took me an hour.", "The five kilometers took me an hour."},
      {"Walk the 3 km back home.", "Walk the three kilometers back home."},
      {"It weighs about 3 lbs.", "It weighs about three pounds."},
      {"Buy 2 lbs. of rice.", "Buy two pounds of rice."},
      {"The snow is 5 in. deep.", "The snow is five inches deep."},
      {"Buy a 2 lb. bag of rice.", "Buy a two pound bag of rice."},
      {"It is 5 ft. Then it grows.", "It is five feet. Then it grows."},
      {"I sold a 5 in London.", "I sold a five in London."},
      {"A 1 in gap.", "A one inch gap."},
      {"The pipe is 5 in.", "The pipe is five inches."},
      {"The pipe is 5in.", "The pipe is five inches."},
      {"I was 5 in 2020.", "I was five in twenty twenty."},
      {"I finished 3 in a row.", "I finished three in a row."},
      {"Put 3 in each box.", "Put three in each box."},
      {"We sold 5 in London.", "We sold five in London."},
      {"I have 1 in stock.", "I have one in stock."},
      {"Call 555-1234 now.", "Call five five five, one two three four now."},
      {"Call 123-4567 now.", "Call one two three, four five six seven now."},
      {"About 100-1000 people came.", "About one hundred to one thousand people came."},
      {"Call 800-1000 for help.", "Call eight zero zero, one zero zero zero for help."},
      {"Call us now on 800-1000.", "Call us now on eight zero zero, one zero zero zero."},
      {"My number is 500-1000.", "My number is five zero zero, one zero zero zero."},
      {"My number is 415-555-0199.", "My number is four one five, five five five, zero one nine nine."},
      {"Phone: 800-1000", "Phone: eight zero zero, one zero zero zero"},
      {"Dial 911 in an emergency.", "Dial nine one one in an emergency."},
      {"Call 100 people.", "Call one hundred people."},
      {"The phone is 499 euros.", "The phone is four hundred and ninety nine euros."},
      {"Prices reach 100-1000 dollars.", "Prices reach one hundred to one thousand dollars."},
      {"Between 20-30 students passed.", "Between twenty and thirty students passed."},
      {"It is between 5-10 km away.", "It is between five and ten kilometers away."},
      {"Room 911 is upstairs.", "Room nine hundred and eleven is upstairs."},
      {"It burns 250-1500 calories.", "It burns two hundred and fifty to one thousand five hundred calories."},
      {"Bake for 20-25 minutes.", "Bake for twenty to twenty five minutes."},
      {"Runners covered 5-10 km.", "Runners covered five to ten kilometers."},
      {"The years 1990-2000 were good.", "The years nineteen ninety-two thousand were good."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(en::normalize(written), spoken) << written;
}

// Roman numerals after a title word or a name, as the hand-written rules
// read them; a lone letter after a name is a successor's numeral only where
// the words around it show a reign.
TEST(EnglishGrammarRoute, ReadsRomanNumeralsAfterTitlesAndNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Chapter IV is short.", "Chapter four is short."},
      {"World War II ended.", "World War two ended."},
      {"Henry VIII had six wives.", "Henry the eighth had six wives."},
      {"Henry V won at Agincourt.", "Henry the fifth won at Agincourt."},
      {"Elizabeth I ruled England.", "Elizabeth I ruled England."},
      {"The reign of Charles X.", "The reign of Charles the tenth."},
      {"Tell Henry I think so.", "Tell Henry I think so."},
      {"Henry I'm late.", "Henry I'm late."},
      {"May I come in?", "May I come in?"},
      {"Will I see you?", "Will I see you?"},
      {"Peter I the Great founded the city.", "Peter the first the Great founded the city."},
      {"John I of Portugal was king.", "John the first of Portugal was king."},
      {"Man I was tired.", "Man I was tired."},
      {"Mark I was wrong.", "Mark I was wrong."},
      {"The reign of Peter I ended.", "The reign of Peter the first ended."},
      {"King John I of Portugal.", "King John the first of Portugal."},
      {"King Olaf V died.", "King Olaf the fifth died."},
      {"King Olaf I think.", "King Olaf I think."},
      {"Under Henry I the law changed.", "Under Henry I the law changed."},
      {"John V", "John the fifth"},
      {"When I saw Paris I cried.", "When I saw Paris I cried."},
      {"When I saw Peter I cried.", "When I saw Peter I cried."},
      {"Thanks John I got it.", "Thanks John I got it."},
      {"Wait I forgot.", "Wait I forgot."},
      {"Chapter V Summary", "Chapter five Summary"},
      {"In part I agree.", "In part I agree."},
      {"Robert V Smith signed.", "Robert V Smith signed."},
      {"Samuel L Jackson starred.", "Samuel L Jackson starred."},
      {"He did it.", "He did it."},
  };
  for (const auto& [written, spoken] : cases) EXPECT_EQ(en::normalize(written), spoken) << written;
}

// A count over fifths or smaller parts that is no sure share of a whole is
// two numbers, with "over" where their words would be heard as one other
// number; the rows sit on both sides of the shares (one part, less than one
// in fifths to tenths or sixteenths to sixty-fourths).
TEST(EnglishGrammarRoute, ReadsACountThatIsNoSureShareAsTwoNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"Open 24/7.", "Open twenty four seven."},
      {"It is a 50/50 chance.", "It is a fifty fifty chance."},
      {"He has 20/20 vision.", "He has twenty twenty vision."},
      {"The ratio is 16/9.", "The ratio is sixteen nine."},
      {"It is 100/100.", "It is one hundred one hundred."},
      {"5/5", "five five"},
      {"110/109", "one hundred and ten one hundred and nine"},
      {"109/110", "one hundred and nine one hundred and ten"},
      {"21/20", "twenty one twenty"},
      {"20/21", "twenty twenty one"},
      {"9/11", "nine eleven"},
      {"1/11", "one eleventh"},
      {"15/16", "fifteen sixteenths"},
      {"17/16", "seventeen sixteen"},
      {"1001/1000", "one thousand one one thousand"},
      {"999/1000", "nine hundred and ninety nine one thousand"},
      {"2000/1000", "two thousand one thousand"},
      {"20/7", "twenty over seven"},
      {"100/99", "one hundred over ninety nine"},
      {"1000/999", "one thousand over nine hundred and ninety nine"},
      {"123456/7", "one two three four five six over seven"},
      {"4/5", "four fifths"},
      {"5/4", "five quarters"},
      {"3/2", "three halves"},
      {"9/10", "nine tenths"},
      {"1/2", "one half"},
      {"Add 3/4 cup of milk.", "Add three quarters cup of milk."},
      {"Use 1 1/2 cups.", "Use one and a half cups."},
      {"Mix 2 7/5 parts.", "Mix two and seven fifths parts."},
      {"Meet me on 12/25/2020.", "Meet me on december twenty fifth twenty twenty."},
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
