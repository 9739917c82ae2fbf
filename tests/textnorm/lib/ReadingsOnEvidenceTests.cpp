// Readings that add a meaning to what is written (a unit for "in", a
// successor for a lone letter, a street for "St.", a telephone number for
// digits around a dash, a fraction for a slash) are taken only where the
// words around show them; next to each such sentence stands one where
// nothing does and the plain reading stays. Both English routes read every
// sentence alike.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The text an export returned, released once copied.
std::string releasedCopy(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

template <std::size_t N>
void expectBothRoutes(const std::pair<const char*, const char*> (&cases)[N]) {
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(releasedCopy(dive_tn_fst(written, "en")), spoken) << "grammar route: " << written;
    EXPECT_EQ(releasedCopy(dive_tn_normalize_sentence(written)), spoken) << "code route: " << written;
  }
}

TEST(ReadingsOnEvidence, InIsTheUnitOnlyBeforeASizeAMarkOrAfterFeet) {
  const std::pair<const char*, const char*> cases[] = {
      // Nothing shows a size: the preposition.
      {"The vote was 5 in favor.", "The vote was five in favor."},
      {"We won 2 in overtime.", "We won two in overtime."},
      {"Buy 3 in bulk.", "Buy three in bulk."},
      // The adverb before the sentence's end or a mark, the preposition
      // before a length's adjective that begins a phrase.
      {"We let 3 in.", "We let three in."},
      {"We let 3 in, then shut the gate.", "We let three in, then shut the gate."},
      {"There were 2 in.", "There were two in."},
      {"They have 2 in high school.", "They have two in high school."},
      {"We had 4 in deep trouble.", "We had four in deep trouble."},
      {"I have 3 in mind.", "I have three in mind."},
      {"Sales rose 5 in March.", "Sales rose five in March."},
      {"Only 4 in 10 voters know.", "Only four in ten voters know."},
      {"They scored 3 in the first half.", "They scored three in the first half."},
      // A thing that has a size, a word a length is said with, a mark, another
      // dimension, the inches after feet, a count measured as a size.
      {"I bought a 65 in TV.", "I bought a sixty five inch TV."},
      {"Get a 15 in screen.", "Get a fifteen inch screen."},
      {"The board is 5 in wide.", "The board is five inches wide."},
      {"We got 4 in of snow.", "We got four inches of snow."},
      {"The shelf is 5 in.", "The shelf is five inches."},
      {"The shelf is about 5 in. The desk is 30 in.", "The shelf is about five inches. The desk is thirty inches."},
      {"It's 5 in.", "It's five inches."},
      {"The snow is 5 in. deep.", "The snow is five inches deep."},
      {"The wall is 5 in high.", "The wall is five inches high."},
      {"The pipe is 5 in long and 3 in wide.", "The pipe is five inches long and three inches wide."},
      {"Get a 5 in long board.", "Get a five inch long board."},
      {"He is 6 ft 2 in.", "He is six feet two inches."},
      {"The frame is 12 in x 8 in.", "The frame is twelve inches by eight inches."},
      {"He is 6 ft 2 in tall.", "He is six feet two inches tall."},
      {"It rained 2 in overnight.", "It rained two inches overnight."},
  };
  expectBothRoutes(cases);
}

TEST(ReadingsOnEvidence, ALoneLetterAfterANameIsASuccessorOnlyWhereTheWordsShowAReign) {
  const std::pair<const char*, const char*> cases[] = {
      // The pronoun or the letter.
      {"Sarah I sent it.", "Sarah I sent it."},
      {"Joseph I was told.", "Joseph I was told."},
      {"Elizabeth I ruled England.", "Elizabeth I ruled England."},
      {"Under Henry I the law changed.", "Under Henry I the law changed."},
      {"Malcolm X spoke.", "Malcolm X spoke."},
      {"Rocky V was a bad film.", "Rocky V was a bad film."},
      {"It aired as \"Charlie X\" in 1966.", "It aired as \"Charlie X\" in nineteen sixty six."},
      {"George V Smith signed it.", "George V Smith signed it."},
      {"King Olaf I think.", "King Olaf I think."},
      {"The death of Charles I shocked Europe.", "The death of Charles I shocked Europe."},
      // A regnal title, the realm, the epithet, a reign; a V or X after a
      // name rulers took that far; a numeral of several letters.
      {"Queen Elizabeth I ruled England.", "Queen Elizabeth the first ruled England."},
      {"John I of Portugal was king.", "John the first of Portugal was king."},
      {"Peter I the Great founded the city.", "Peter the first the Great founded the city."},
      {"The reign of Elizabeth I was long.", "The reign of Elizabeth the first was long."},
      {"Henry V won at Agincourt.", "Henry the fifth won at Agincourt."},
      {"Charles X fled.", "Charles the tenth fled."},
      {"Queen Elizabeth II died.", "Queen Elizabeth the second died."},
      {"Louis XIV built Versailles.", "Louis the fourteenth built Versailles."},
      {"Leo XIII wrote it.", "Leo the thirteenth wrote it."},
      {"Then King Sobhuza II spoke.", "Then King Sobhuza the second spoke."},
      // After a title word a count, after another word several letters a
      // number: a given name no ruler bore, or none numbered that far.
      {"World War I ended.", "World War one ended."},
      {"The Apple II sold well.", "The Apple two sold well."},
      {"We saw Rocky II twice.", "We saw Rocky two twice."},
      {"Henry XII never reigned.", "Henry twelve never reigned."},
  };
  expectBothRoutes(cases);
}

TEST(ReadingsOnEvidence, StIsAStreetAfterItsNameAndASaintBeforeOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"We hiked near Mount St. Helens.", "We hiked near Mount saint Helens."},
      {"We flew to St. Louis.", "We flew to saint Louis."},
      {"Visit St. Paul today.", "Visit saint Paul today."},
      {"He lives at 221 Baker St.", "He lives at two twenty one Baker Street."},
      {"Take Baker St. to the park.", "Take Baker Street to the park."},
      {"Main St. is closed.", "Main Street is closed."},
      {"The shop on Main St. opened.", "The shop on Main Street opened."},
      {"I live on Elm St, next to the park.", "I live on Elm Street, next to the park."},
      // A sentence ends after the street where the next one opens with a
      // word that is no saint's name.
      {"I live on Elm St. The rent is low.", "I live on Elm Street. The rent is low."},
      {"We met on Main St. Then we left.", "We met on Main Street. Then we left."},
      {"He moved to Baker St. His wife stayed.", "He moved to Baker Street. His wife stayed."},
      {"They met near Mount St. Helens today.", "They met near Mount saint Helens today."},
      {"He is John Smith Jr. He is tall.", "He is John Smith junior. He is tall."},
  };
  expectBothRoutes(cases);
}

TEST(ReadingsOnEvidence, DigitsAroundADashAreATelephoneNumberOnlyWhereWordsAskForOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"Call 555-1234 now.", "Call five five five, one two three four now."},
      {"My number is 555-1234.", "My number is five five five, one two three four."},
      {"Call me at (555) 123-4567.", "Call me at five five five, one two three, four five six seven."},
      {"Dial 911 in an emergency.", "Dial nine one one in an emergency."},
      {"Her phone, 962-7873, rang.", "Her phone, nine six two, seven eight seven three, rang."},
      {"Room 911 is upstairs.", "Room nine hundred and eleven is upstairs."},
      {"You have reached 555-0129.", "You have reached five five five, zero one two nine."},
      {"You've reached 555-0129, hello.", "You've reached five five five, zero one two nine, hello."},
  };
  expectBothRoutes(cases);
  // Without such words the digits are two numbers, never a telephone
  // number; the routes join them as each joins a range of counts.
  const std::pair<const char*, const char*> numbers[] = {
      {"About 150-1999 people came.", "About one hundred and fifty to one thousand nine hundred and ninety nine people came."},
      {"We saw 555-1234 birds.", "We saw five hundred and fifty five to one thousand two hundred and thirty four birds."},
      {"Sales reached 500-1000 units.", "Sales reached five hundred to one thousand units."},
  };
  for (const auto& [written, spoken] : numbers) {
    EXPECT_EQ(releasedCopy(dive_tn_fst(written, "en")), spoken) << written;
    std::string dashed = spoken;
    dashed.replace(dashed.find(" to "), 4, " - ");
    EXPECT_EQ(releasedCopy(dive_tn_normalize_sentence(written)), dashed) << written;
  }
}

TEST(ReadingsOnEvidence, NumbersJoinedByPointsAndSlashesLeaveNoMarkBetweenWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"The 9/11 attacks shocked everyone.", "The nine eleven attacks shocked everyone."},
      {"About 9/11 of the votes.", "About nine elevenths of the votes."},
      {"Add 3/5 cup.", "Add three fifths cup."},
      {"Use a 5/16 bolt.", "Use a five sixteenths bolt."},
      {"Rated 4.5/5 stars.", "Rated four point five out of five stars."},
      {"Version 3.2.1 is out.", "Version three point two point one is out."},
      {"Update to 10.15.7 now.", "Update to ten point fifteen point seven now."},
      {"From kernel 2.1.90 on.", "From kernel two point one point ninety on."},
      {"Born 13.05.1990 in Rome.", "Born the thirteenth of may nineteen ninety in Rome."},
      {"Born 05.12.90 in Rome.", "Born may twelfth ninety in Rome."},
      {"In the early 1950's it grew.", "In the early nineteen fifties it grew."},
      {"People in their 20's vote less.", "People in their twenties vote less."},
      {"It costs 3.5 dollars.", "It costs three point five dollars."},
      {"Ping 192.168.1.1 first.", "Ping one nine two dot one six eight dot one dot one first."},
  };
  expectBothRoutes(cases);
}

// A time with seconds is a length of time, unless a date before it shows a
// timestamp's time of day.
TEST(ReadingsOnEvidence, ATimeWithSecondsIsATimeOfDayOnlyAfterADate) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sent Sun Jun 1 23:02:07 EDT 1986.", "Sent Sun june first at twenty three oh two and seven seconds EDT nineteen eighty six."},
      {"date: 2001/05/31 21:32:44; done", "date: may thirty first two thousand one at twenty one thirty two and forty four seconds; done"},
      {"It took 1:02:03 to finish.", "It took one hour two minutes and three seconds to finish."},
      {"On day 1 23:02:07 passed.", "On day one twenty three hours two minutes and seven seconds passed."},
  };
  expectBothRoutes(cases);
}

// Whatever else they read, the routes agree and leave no slash or point
// between the words of numbers: the only point left is the sentence's.
TEST(ReadingsOnEvidence, NoMarkStaysBetweenNumberWords) {
  for (const char* written : {"Mix 1/2 oz. gin and 3/4 oz. rum.", "Add 1/2 lb. of butter.", "It is 3/4 in. thick.",
                              "Rated 4.5/5.", "Release 2.10.01 is out.", "The 9/11 report.", "It was 0.2.37 then."}) {
    const std::string grammar = releasedCopy(dive_tn_fst(written, "en"));
    EXPECT_EQ(grammar, releasedCopy(dive_tn_normalize_sentence(written))) << written;
    EXPECT_EQ(grammar.find('/'), std::string::npos) << written << " -> " << grammar;
    EXPECT_EQ(grammar.find('.'), grammar.size() - 1) << written << " -> " << grammar;
  }
}

}  // namespace
