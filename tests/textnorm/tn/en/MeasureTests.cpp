/*
 * Checks the English measure reader and the word-context tests that decide how a measure is said.
 * parse turns a number and unit into words, and parse_describing gives the reading with a singular
 * unit. unit_is_ordinary_word, describes_following_noun and joins_dimensions look at the words
 * before and after a span. without_unit_stop decides whether a final full stop belongs to the
 * unit. Neighbouring words are passed as string_view lists that leave out the span itself.
 */
#include "textnorm/src/tn/en/SentenceContext.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "tests/textnorm/tn/en/TaggerCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace en = textnorm::tn::en;

// The number part is read differently from the plain taggers. "01 kg" drops the zero, ".5 kg"
// gains "zero", "1.2.3 kg" keeps only its first point, and "1995 s" counts seconds while "1990 s"
// is refused. A scale word follows only an integer ("2.5 million m" fails). Units are
// case-sensitive ("5 KG" fails). The unit is singular only for a bare one: "-1 kg" is singular,
// "1.0 kg" is not. After a hyphen a decimal is required, and the unit is said singular or as
// written ("mm").
TEST(MeasureTagger, ReadsQuantitiesWithUnits) {
  const std::vector<TaggerCase> cases{
      {"5 kg", "five kilograms"},
      {"1 kg", "one kilogram"},
      {"-1 kg", "minus one kilogram"},
      {"01 kg", "one kilogram"},
      {"0 kg", "zero kilograms"},
      {"5kg", "five kilograms"},
      {"5 mm", "five millimeters"},
      {"10 sq ft", "ten square feet"},
      {"3 lbs", "three pounds"},
      {"100%", "one hundred percent"},
      {"20\u00B0C", "twenty degrees Celsius"},
      {"20 C", "twenty degrees Celsius"},
      {"1 \u00B0K", "one kelvin"},
      {"1,500 m", "one thousand five hundred meters"},
      {"2.75 km", "two point seven five kilometers"},
      {"-3.5 \u00B0C", "minus three point five degrees Celsius"},
      {"- 5 kg", "minus five kilograms"},
      {"1.0 kg", "one point zero kilograms"},
      {".5 kg", "zero point five kilograms"},
      {"1.2.3 kg", "one point two three kilograms"},
      {"5 million m", "five million meters"},
      {"5 Million km", "five million kilometers"},
      {"1995 s", "one thousand nine hundred and ninety five seconds"},
      {"5 GB", "five gigabytes"},
      {"60 km/h", "sixty kilometers per hour"},
      {"60 km/s", "sixty kilometers per second"},
      {"5 kg/m", "five kilograms per meter"},
      {"5/h", "five per hour"},
      {"10x20 m2", "ten by twenty square meters"},
      {"10x20 m\u00B2", "ten by twenty square meters"},
      {"3X4 ft2", "three by four square feet"},
      {"3.5-inch", "three point five inch"},
      {"2.5-inch", "two point five inch"},
      {"1,234.56-mm", "one thousand two hundred and thirty four point five six mm"},
      {"2.5X", "two point five x"},
      {"2.5x", "two point five x"},
      {"5m", std::nullopt},
      {"1990 s", std::nullopt},
      {"10x20 cm3", std::nullopt},
      {"5-kg", std::nullopt},
      {"10x", std::nullopt},
      {"-5 kg", "minus five kilograms"},
      {"km", std::nullopt},
      {"kg 5", std::nullopt},
      {"", std::nullopt},
      {"1/2 kg", std::nullopt},
      {"5 KG", std::nullopt},
      {"5 kg/xyz", std::nullopt},
      {"+5 kg", std::nullopt},
      {"2.5 million m", std::nullopt},
      // Counts past the "and" reading's range are declined.
      {"2000000000000000000000 kg", std::nullopt},
      {"1999999999999999999999 kg", "nineteen hundred ninety nine quintillion nine hundred ninety nine quadrillion "
                                    "nine hundred ninety nine trillion nine hundred ninety nine billion nine hundred "
                                    "ninety nine million nine hundred ninety nine thousand nine hundred and ninety "
                                    "nine kilograms"},
      {"10x2000000000000000000000 m2", std::nullopt},
      {"2000000000000000000000/h", std::nullopt},
      // A point with no digit after it says no decimals; a point alone is
      // no number.
      {"1. kg", "one kilogram"},
      {"5. m", "five meters"},
      {". kg", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::measure::parse(c.input), c.spoken) << c.input;
}

// A true answer means "in" is read as the ordinary word, not as inches. The span may carry a full
// stop or a fraction. Spans whose unit is not a word ("ft", "kg", "Berlin") always give false, so
// the context rules apply only to such units.
TEST(MeasureTagger, UnitThatIsAWordIsTheUnitOnlyWhereTheWordsAroundShowASize) {
  // preceding and following are the words around span, and ordinary is the expected answer.
  struct Case {
    std::vector<std::string_view> preceding;
    std::string span;
    std::vector<std::string_view> following;
    bool ordinary;
  };
  const std::vector<Case> cases{
      // No evidence: the preposition, whatever word follows.
      {{"The", "vote", "was"}, "5 in", {"favor", "."}, true},
      {{"We", "won"}, "2 in", {"overtime", "."}, true},
      {{"Buy"}, "3 in", {"bulk"}, true},
      {{"I", "have"}, "3 in", {"mind"}, true},
      {{"I", "was"}, "5 in", {"2020"}, true},
      {{}, "3 in", {"a", "row"}, true},
      {{}, "5 in", {"Paris"}, true},
      {{}, "5 in", {"diameter"}, true},
      {{}, "5in", {"school"}, true},
      {{}, "2 in", {"ten"}, true},
      {{}, "1 in", {"stock"}, true},
      {{}, "12 in", {"by", "noon"}, true},
      // A thing that has a size, a word a length is said with, "of".
      {{"a"}, "15 in", {"screen"}, false},
      {{"a"}, "65 in", {"TV"}, false},
      {{"a"}, "3 in", {"pipe"}, false},
      {{}, "5 in", {"wide"}, false},
      {{}, "2 in", {"of", "rain"}, false},
      // A length's adjective where the size ends, not before a noun.
      {{"is"}, "5 in", {"high", "."}, false},
      {{"is"}, "5 in", {"long", "and"}, false},
      {{"a"}, "5 in", {"long", "board"}, false},
      {{"They", "have"}, "2 in", {"high", "school"}, true},
      {{"There", "were"}, "3 in", {"deep", "trouble"}, true},
      // A mark or the end where the words before state a size; else the
      // adverb.
      {{"The", "shelf", "is"}, "5 in", {"."}, false},
      {{"is", "about"}, "5 in", {}, false},
      {{"It", "'", "s"}, "5 in.", {}, false},
      {{"We", "let"}, "3 in", {"."}, true},
      {{"We", "let"}, "3 in.", {}, true},
      {{"There", "were"}, "2 in", {"."}, true},
      {{}, "5 in", {}, true},
      {{}, "5 in", {"."}, true},
      {{"Cut"}, "1/4 in.", {"off"}, false},
      // Another dimension.
      {{"12", "in", "x"}, "8 in", {"."}, false},
      {{}, "12 in", {"x", "8"}, false},
      {{}, "12 in", {"by", "8"}, false},
      // The rest of a length in feet, a count measured as a size.
      {{"a", "6", "ft"}, "4 in", {"striker"}, false},
      {{"a", "6ft"}, "4 in", {"striker"}, false},
      {{"It", "rained"}, "2 in", {"overnight"}, false},
      // No unit that is a word.
      {{}, "5 ft", {"2020"}, false},
      {{}, "5 kg", {"a"}, false},
      {{}, "Berlin", {"2020"}, false},
  };
  // The message prints the span and the first following word because many cases share the span "5
  // in".
  for (const Case& c : cases) {
    EXPECT_EQ(en::measure::unit_is_ordinary_word(c.preceding, c.span, c.following), c.ordinary)
        << c.span << " | " << (c.following.empty() ? "" : c.following.front());
  }
}

// A measure before the noun it describes keeps its unit singular, as the
// compound is said ("a five kilometer race").
TEST(MeasureTagger, MeasureDescribingANounIsSaidWithTheSingularUnit) {
  // The singular holds inside "per" and square units too. A bare number has no unit to describe
  // and is refused.
  const std::vector<TaggerCase> cases{
      {"15 in", "fifteen inch"},
      {"5 km", "five kilometer"},
      {"2 lb", "two pound"},
      {"1.5 km", "one point five kilometer"},
      {"1 kg", "one kilogram"},
      {"5 million t", "five million ton"},
      {"60 km/h", "sixty kilometer per hour"},
      {"5 kg/m", "five kilogram per meter"},
      {"30%", "thirty percent"},
      {"10x20 m2", "ten by twenty square meter"},
      {"5", std::nullopt},
  };
  for (const TaggerCase& c : cases) EXPECT_EQ(en::measure::parse_describing(c.input), c.spoken) << c.input;
}

// True needs an article, a determiner of one thing, or a chain of dimensions begun by one ("A 12
// in x") before the measure. It also needs a noun or adjective after it. The measure may continue
// into "4 in striker", but "4 in" alone, another number, "of", a pronoun, a mark or the end each
// give false. "every" and "first" count several things and fail.
TEST(MeasureTagger, MeasureDescribesTheNounAfterItOnlyAfterAnArticleOrADeterminerOfOneThing) {
  struct Case {
    std::vector<std::string_view> preceding;
    std::vector<std::string_view> following;
    bool describes;
  };
  const std::vector<Case> cases{
      {{"bought", "a"}, {"screen", "."}, true},
      {{"An"}, {"pipe"}, true},
      {{"each"}, {"bag"}, true},
      {{"a"}, {"tall", "man"}, true},
      {{"a"}, {"long-distance"}, true},
      {{"A"}, {"x", "8"}, true},
      {{"A", "12", "in", "x"}, {"frame"}, true},
      {{"a", "12in", "by"}, {"board"}, true},
      {{"A", "30", "cm", "x", "20", "cm", "x"}, {"box"}, true},
      {{"a"}, {"4", "in", "striker"}, true},
      {{"a"}, {"4in", "striker"}, true},
      {{"a", "6", "ft"}, {"striker"}, true},
      {{"a", "2", "hr"}, {"race"}, true},
      {{"a"}, {"4", "in"}, false},
      {{"a"}, {"4", "5", "striker"}, false},
      {{"a"}, {"2", "years", "ago"}, false},
      {{"ran", "6", "ft"}, {"striker"}, false},
      {{"the"}, {"sprint"}, true},
      {{"my"}, {"bag"}, true},
      // No determiner, or one that a plural count agrees with: the measure
      // is counted.
      {{"ran"}, {"today"}, false},
      {{"was"}, {"deep"}, false},
      {{"every"}, {"stage"}, false},
      {{"first"}, {"were"}, false},
      {{}, {"screen"}, false},
      // A word after it that shows the measure counted, a mark, or nothing.
      {{"a"}, {"or", "more"}, false},
      {{"the"}, {"of"}, false},
      {{"the"}, {"were"}, false},
      {{"the"}, {"we"}, false},
      {{"a"}, {"."}, false},
      {{"a"}, {}, false},
      {{"a"}, {"x", "y"}, false},
      {{"a"}, {"2020"}, false},
      {{"The", "frame", "is", "12", "in", "x"}, {"."}, false},
      {{"The", "frame", "is", "12", "in", "x"}, {"frame"}, false},
  };
  // Preceding and following are each reduced to their nearest word to name the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(en::measure::describes_following_noun(c.preceding, c.following), c.describes)
        << (c.preceding.empty() ? "" : c.preceding.back()) << " | " << (c.following.empty() ? "" : c.following.front());
  }
}

// Both sides need a unit, written apart ("12", "in") or joined ("12in"). The joining word must be
// "x" in either case. Bare numbers, a letter on one side, "by" or an empty side fail.
TEST(MeasureTagger, AnXBetweenTwoMeasuresJoinsDimensions) {
  using Views = std::vector<std::string_view>;
  EXPECT_TRUE(en::measure::joins_dimensions(Views{"12", "in"}, "x", Views{"8", "in"}));
  EXPECT_TRUE(en::measure::joins_dimensions(Views{"a", "12in"}, "X", Views{"8in"}));
  EXPECT_TRUE(en::measure::joins_dimensions(Views{"3", "m"}, "x", Views{"4", "m"}));
  EXPECT_FALSE(en::measure::joins_dimensions(Views{"2"}, "x", Views{"4"}));
  EXPECT_FALSE(en::measure::joins_dimensions(Views{"12", "in"}, "x", Views{"y"}));
  EXPECT_FALSE(en::measure::joins_dimensions(Views{"12", "in"}, "by", Views{"8", "in"}));
  EXPECT_FALSE(en::measure::joins_dimensions(Views{}, "x", Views{"8", "in"}));
  EXPECT_FALSE(en::measure::joins_dimensions(Views{"12", "in"}, "x", Views{}));
}

// The stop is dropped only when it follows a number and a unit abbreviated with a full stop
// ("lbs.", "in."). "kg." keeps its stop, a unit with no number fails, and "bin." shows the unit
// must be a token of its own. With no stop at all the answer is nullopt, not the unchanged span.
TEST(MeasureTagger, AUnitsFullStopIsTakenOffOnlyAfterAUnitAbbreviatedWithOne) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"2 lbs.", "2 lbs"},
      {"5 in.", "5 in"},
      {"5in.", "5in"},
      {"1.5 lb.", "1.5 lb"},
      {"2 kg.", std::nullopt},
      {"lbs.", std::nullopt},
      {"bin.", std::nullopt},
      {"2 lbs", std::nullopt},
  };
  for (const auto& [span, bare] : cases) {
    const std::optional<std::string_view> found = en::measure::without_unit_stop(span);
    // The found view is turned into a std::string so the optional can be compared with the
    // expected optional string.
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, bare) << span;
  }
}
