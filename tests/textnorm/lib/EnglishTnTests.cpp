/*
 * Tests the English written-to-spoken normalizer through four entry points: tn_normalize for a
 * whole expression, tn_parse_span for one span and its score, tn_normalize_sentence, and
 * tn_normalize_sentence_with_max_span for a sentence read through a window of tokens. The tests
 * need no fixture. The only shared data is the corpus, built once and read by both the
 * single-thread test and the eight-thread test. Each table row pairs the written input with its
 * expected spoken form, and every failure message names the input that failed.
 */
#include "textnorm/src/lib/EnglishTn.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using textnorm::lib::tn_normalize;
using textnorm::lib::tn_normalize_sentence;
using textnorm::lib::tn_normalize_sentence_with_max_span;
using textnorm::lib::tn_parse_span;

namespace {

// Mixed sentences and their spoken forms. One reading is worth knowing: an
// equation's span reaches back over the plain words before it.
const std::vector<std::pair<std::string, std::string>>& corpus() {
  // A function-local static is built on the first call only, and C++ guarantees that this runs
  // once even when threads make that first call together. The threads test depends on that
  // guarantee.
  static const std::vector<std::pair<std::string, std::string>> sentences{
      {"Dr. Smith paid $5.50 for 3 kg of apples on January 5, 2020.",
       "doctor Smith paid five dollars fifty cents for three kilograms of apples on january fifth, twenty twenty."},
      {"The meeting starts at 3:30 pm EST and ends at 5 pm.",
       "The meeting starts at three thirty PM EST and ends at five PM."},
      {"Call (555) 123-4567 or e-mail jane.doe@example.com today.",
       "Call five five five, one two three, four five six seven or e-mail jane dot doe at example dot com today."},
      {"It rained 2.5 mm in the 1990s, about 15% more than usual.",
       "It rained two point five millimeters in the nineteen nineties, about fifteen percent more than usual."},
      {"Chapter IV describes Louis XIV and the 21st century.",
       "Chapter four describes Louis the fourteenth and the twenty first century."},
      {"Visit https://www.example.com/index.html for 1/2 price tickets.",
       "Visit HTTPS colon slash slash WWW dot example dot com slash index dot HTML for one half price tickets."},
      {"We drove 60 km/h for 10 minutes on 12/25/05.",
       "We drove sixty kilometers per hour for ten minutes on december twenty fifth zero five."},
      {"Temperatures reached 20\u00B0C at 123 Main St, Springfield, IL 62704 yesterday.",
       "Temperatures reached twenty degrees Celsius at one twenty three Main Street, Springfield, Illinois six two seven zero four yesterday."},
      {"The score was 5-10 and then 2+2=4 on the board.",
       "The score was five minus ten and then two plus two equals four on the board."},
      {"Revenue grew to $1.5 billion in 1Q2020, up from $900 million.",
       "Revenue grew to one point five billion dollars in the first quarter of twenty twenty, up from nine hundred million dollars."},
      {"My flight B747 leaves at 10:30 a.m. from gate 12.",
       "My flight B seven four seven leaves at ten thirty AM from gate twelve."},
      {"I have 1,234 files and 12345 backups.",
       "I have one thousand two hundred and thirty four files and one two three four five backups."},
      {"She was born in 1984 and moved in mid-2000s.",
       "She was born in nineteen eighty four and moved in mid two thousands."},
      {"Send it to user@host or input/output by 5/h.",
       "Send it to user at HOST or input slash output by five per hour."},
      {"He's No. 1 vs. the rest, e.g. AT&T.",
       "He's number one versus the rest, for example AT and T."},

  };
  // Returning a reference hands every caller the same vector, so an index means the same row for
  // every thread and for the assertion that checks its result.
  return sentences;
}

}  // namespace

// Whole-expression reading: the input is one expression, not a sentence, and surrounding space is
// trimmed, as the " 42 " and tab rows show.
TEST(EnglishTn, OneExpressionPerClass) {
  // Here "5-10" alone becomes "five - ten". In a sentence the same token becomes "five minus ten"
  // after "score" and "five and ten" after "between", so the class a range takes depends on
  // sentence context this entry never sees.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Dr.", "doctor"},
      {"2+2=4", "two plus two equals four"},
      {"Chapter IV", "Chapter four"},
      {"$5.50", "five dollars fifty cents"},
      {"5 kg", "five kilograms"},
      {"January 5, 2020", "january fifth, twenty twenty"},
      {"3:30 pm", "three thirty PM"},
      {"3/4", "three quarters"},
      {"jane.doe@example.com", "jane dot doe at example dot com"},
      {"5-10", "five - ten"},
      {"(555) 123-4567", "five five five, one two three, four five six seven"},
      {"21st", "twenty first"},
      {"3.14", "three point one four"},
      {" 42 ", "forty two"},
      // Address, serial and word are for sentences only.
      {"123 Main St", "123 Main St"},
      {"B747", "B747"},
      {"mp3", "mp3"},
      {"  nothing here \t", "nothing here"},
      {"", ""},
  };
  // The structured binding reads each row as (written, spoken). The streamed input labels any
  // failed row.
  for (const auto& [written, spoken] : cases) EXPECT_EQ(tn_normalize(written), spoken) << written;
}

// tn_parse_span gives a reading together with a score, and the scores shown here range from 60 for
// "x^2" to 100 for "Dr.".
TEST(EnglishTn, SpanAnswersCarryTheirRowsScore) {
  EXPECT_EQ(tn_parse_span("Dr."), (std::pair<std::string, std::uint8_t>{"doctor", 100}));
  // The address is read as a span with score 89, yet tn_normalize returns "123 Main St" unchanged.
  // A span reading alone therefore does not make a whole expression change; the address class
  // reaches output only inside sentences.
  EXPECT_EQ(tn_parse_span("123 Main St"), (std::pair<std::string, std::uint8_t>{"one twenty three Main Street", 89}));
  // The serial and the letter-digit word both score 65. That is below the bare number "5" at 70
  // and above "x^2" at 60.
  EXPECT_EQ(tn_parse_span("B747"), (std::pair<std::string, std::uint8_t>{"B seven four seven", 65}));
  EXPECT_EQ(tn_parse_span("mp3"), (std::pair<std::string, std::uint8_t>{"mp three", 65}));
  EXPECT_EQ(tn_parse_span("x^2"), (std::pair<std::string, std::uint8_t>{"x circumflex two", 60}));
  // A lone number still reads as a span, with score 70.
  EXPECT_EQ(tn_parse_span("5"), (std::pair<std::string, std::uint8_t>{"five", 70}));
  // An empty span yields no answer at all, whereas tn_normalize("") returns an empty string.
  EXPECT_FALSE(tn_parse_span(""));
  // A plain word has no reading as a span, so the check expects a false answer rather than the
  // word echoed back.
  EXPECT_FALSE(tn_parse_span("hello"));
}

// Runs each corpus sentence once on this thread. The threads test compares against these same
// expected forms.
TEST(EnglishTn, SentencesOfTheCorpus) {
  for (const auto& [written, spoken] : corpus()) EXPECT_EQ(tn_normalize_sentence(written), spoken) << written;
}

// Empty and blank input collapse to "", and runs of spaces shrink to one.
TEST(EnglishTn, SentenceEdgeCases) {
  EXPECT_EQ(tn_normalize_sentence(""), "");
  EXPECT_EQ(tn_normalize_sentence("   "), "");
  // Inner runs of spaces shrink to one and the ends are trimmed. A space is inserted between ")"
  // and the word joined to it: "(world)again" becomes "(world) again".
  EXPECT_EQ(tn_normalize_sentence("  Hello,   (world)again  "), "Hello, (world) again");
  // The opening pair of backquotes becomes a plain double quote, while the closing pair of
  // apostrophes is left as written.
  EXPECT_EQ(tn_normalize_sentence("He said ``hi'' twice"), "He said \"hi'' twice");
  // A three-token expression is read whole only when the window holds it;
  // word by word, the street's type still follows its name.
  EXPECT_EQ(tn_normalize_sentence_with_max_span("at 123 Main St", 0), "at one hundred and twenty three Main Street");
  // A max span of 1 gives the same output as 0, so neither window holds the three tokens. Each
  // token is read alone, and "123" becomes the full cardinal "one hundred and twenty three".
  EXPECT_EQ(tn_normalize_sentence_with_max_span("at 123 Main St", 1), "at one hundred and twenty three Main Street");
  // With a window of 3 the whole address fits, and the house number takes the address reading "one
  // twenty three".
  EXPECT_EQ(tn_normalize_sentence_with_max_span("at 123 Main St", 3), "at one twenty three Main Street");
  // Any window from 3 upward, including 16 and 1000, gives the same address reading. The window
  // only limits how far a span can reach.
  EXPECT_EQ(tn_normalize_sentence_with_max_span("at 123 Main St", 16), "at one twenty three Main Street");
  EXPECT_EQ(tn_normalize_sentence_with_max_span("at 123 Main St", 1000), "at one twenty three Main Street");
}

// Each row read a plain word as a number, lost a mark or misread an amount.
TEST(EnglishTn, SentencesKeepTheirWordsAndMarks) {
  const std::vector<std::pair<std::string, std::string>> cases{
      // Roman numerals only where a title or a name counts with them.
      {"He did it.", "He did it."},
      {"They did not", "They did not"},
      {"Ask Mimi", "Ask Mimi"},
      {"The class did well in civil law.", "The class did well in civil law."},
      {"World War II ended", "World War two ended"},
      {"Henry VIII had six wives.", "Henry the eighth had six wives."},
      {"In part I agree.", "In part I agree."},
      // "in" is a word before a number, a determiner or a noun.
      {"I was 5 in 2020.", "I was five in twenty twenty."},
      {"I finished 3 in a row.", "I finished three in a row."},
      {"The pipe is 5 in.", "The pipe is five inches."},
      {"The frame is 12 in x 8 in.", "The frame is twelve inches by eight inches."},
      {"It is 5 in wide.", "It is five inches wide."},
      {"I bought a 15 in screen.", "I bought a fifteen inch screen."},
      {"Use a 3 in pipe.", "Use a three inch pipe."},
      {"A 12 in x 8 in frame.", "A twelve inch by eight inch frame."},
      {"He was 2 in the morning.", "He was two in the morning."},
      {"Put 3 in each box.", "Put three in each box."},
      {"We sold 5 in London.", "We sold five in London."},
      {"Cut 2 in half.", "Cut two in half."},
      // A measure before the noun it describes keeps its unit singular.
      {"I ran a 5 km race.", "I ran a five kilometer race."},
      {"She bought a 2 lb bag of flour.", "She bought a two pound bag of flour."},
      {"It was a 1.5 km walk.", "It was a one point five kilometer walk."},
      {"He won the 100 m sprint.", "He won the one hundred meter sprint."},
      {"A 10x20 m2 room.", "A ten by twenty square meter room."},
      {"A 30 cm x 20 cm x 10 cm box.", "A thirty centimeter by twenty centimeter by ten centimeter box."},
      {"United signed a 6 ft 4 in striker.", "United signed a six foot four inch striker."},
      {"He is 6 ft 4 in tall.", "He is six feet four inches tall."},
      {"I sold a 5 in London.", "I sold a five in London."},
      {"I ran 5 km today.", "I ran five kilometers today."},
      {"The snow was 6 in deep.", "The snow was six inches deep."},
      {"It rained 2 in overnight.", "It rained two inches overnight."},
      {"The first 5 km were hard.", "The first five kilometers were hard."},
      {"Add the 2 kg of flour.", "Add the two kilograms of flour."},
      {"Stop every 10 km or so.", "Stop every ten kilometers or so."},
      {"The 5 km took me an hour.", "The five kilometers took me an hour."},
      {"Walk the 3 km back home.", "Walk the three kilometers back home."},
      {"The 2 kg will do.", "The two kilograms will do."},
      {"It weighs about 3 lbs.", "It weighs about three pounds."},
      {"Buy 2 lbs. of rice.", "Buy two pounds of rice."},
      {"The snow is 5 in. deep.", "The snow is five inches deep."},
      {"Buy a 2 lb. bag of rice.", "Buy a two pound bag of rice."},
      {"It is 5 ft. Then it grows.", "It is five feet. Then it grows."},
      // "in." is inches only after a number, "No." a number only before one.
      {"Come in.", "Come in."},
      {"Log in. Then wait.", "Log in. Then wait."},
      {"He said No.", "He said No."},
      {"It is No. 5 on the list.", "It is number five on the list."},
      // One letter after a name is a successor's number only where the words
      // around show a reign; else the pronoun, a middle initial or the letter.
      {"Henry V won at Agincourt.", "Henry the fifth won at Agincourt."},
      {"Elizabeth I ruled England.", "Elizabeth I ruled England."},
      {"Charles X fled.", "Charles the tenth fled."},
      {"The reign of Elizabeth I.", "The reign of Elizabeth the first."},
      {"Tell Henry I think so.", "Tell Henry I think so."},
      {"May I come in?", "May I come in?"},
      {"Then I left.", "Then I left."},
      {"Robert V Smith signed.", "Robert V Smith signed."},
      {"Peter I the Great founded the city.", "Peter the first the Great founded the city."},
      {"John I of Portugal was king.", "John the first of Portugal was king."},
      {"Man I was tired.", "Man I was tired."},
      {"Mark I was wrong.", "Mark I was wrong."},
      {"The reign of Peter I ended.", "The reign of Peter the first ended."},
      {"King John I of Portugal.", "King John the first of Portugal."},
      {"King Olaf V died.", "King Olaf the fifth died."},
      {"King Olaf I think.", "King Olaf I think."},
      {"John V ruled.", "John the fifth ruled."},
      {"Under Henry I the law changed.", "Under Henry I the law changed."},
      {"When I saw Paris I cried.", "When I saw Paris I cried."},
      {"When I saw Peter I cried.", "When I saw Peter I cried."},
      {"Thanks John I got it.", "Thanks John I got it."},
      {"Will I see you?", "Will I see you?"},
      {"Had I known, I would have come.", "Had I known, I would have come."},
      {"Wait I forgot.", "Wait I forgot."},
      // The sentence's own mark survives the expression before it.
      {"It costs $5.", "It costs five dollars."},
      {"It weighs 5 kg and costs €20.", "It weighs five kilograms and costs twenty euros."},
      {"It costs $5.50.", "It costs five dollars fifty cents."},
      {"Is it $5?", "Is it five dollars?"},
      {"Call 555-123-4567.", "Call five five five, one two three, four five six seven."},
      {"We met on January 5.", "We met on january fifth."},
      {"We met at 5 p.m.", "We met at five PM."},
      {"It costs $5. Then it rose.", "It costs five dollars. Then it rose."},
      {"I paid $5, then left.", "I paid five dollars, then left."},
      {"I have 1,000, maybe more.", "I have one thousand, maybe more."},
      {"We sell pens etc.", "We sell pens et cetera."},
      {"He works at Acme Inc. The firm grew.", "He works at Acme incorporated. The firm grew."},
      // A comma before a date stays the words' before it.
      {"Please reply by Friday, March 3.", "Please reply by Friday, march third."},
      {"-- Frank Zappa, Feb 1, 1989", "-- Frank Zappa, february first, nineteen eighty nine"},
      {"Vol. 14, No. 1, June 1980", "Vol. fourteen, number one, June nineteen eighty"},
      // Points that are no sentence's end are read with their word.
      {"Dr. Smith came.", "doctor Smith came."},
      {"J. R. R. Tolkien wrote.", "JRR Tolkien wrote."},
      {"Jan. 5 was cold.", "january fifth was cold."},
      // Telephone numbers where words ask for one; ranges stay ranges.
      {"Call 555-1234 now.", "Call five five five, one two three four now."},
      {"About 100-1000 people came.", "About one hundred - one thousand people came."},
      {"Call 800-1000 for help.", "Call eight zero zero, one zero zero zero for help."},
      {"Call us now on 800-1000.", "Call us now on eight zero zero, one zero zero zero."},
      {"My number is 500-1000.", "My number is five zero zero, one zero zero zero."},
      {"Dial 911 in an emergency.", "Dial nine one one in an emergency."},
      {"Call 100 people.", "Call one hundred people."},
      {"The phone is 499 euros.", "The phone is four hundred and ninety nine euros."},
      {"Prices reach 100-1000 dollars.", "Prices reach one hundred - one thousand dollars."},
      {"Between 20-30 students passed.", "Between twenty and thirty students passed."},
      {"It is between 5-10 km away.", "It is between five and ten kilometers away."},
      {"Prices are between $5-$10.", "Prices are between five dollars and ten dollars."},
      {"Between 1990-2000 prices doubled.", "Between nineteen ninety and two thousand prices doubled."},
      {"Room 911 is upstairs.", "Room nine hundred and eleven is upstairs."},
      {"It burns 250-1500 calories.", "It burns two hundred and fifty - one thousand five hundred calories."},
      {"From 1990-2000 and 5-10 times.", "From nineteen ninety to two thousand and five - ten times."},
      // Years in halves only where both halves are a year's.
      {"It was 10100 BC.", "It was ten thousand one hundred BC."},
      {"It was 1066 AD.", "It was ten sixty six AD."},
      // Signs and stray points.
      {"Add -1/2 cup.", "Add minus one half cup."},
      {"It costs $1. million", "It costs one million dollars"},
      {"It weighs 1. kg", "It weighs one kilogram"},
      {"Pay in $. or \u20AC.", "Pay in dollar. or euro."},
      // "St." after a street's name is its type, before a saint's name the saint.
      {"Dr. Smith lives on Main St.", "doctor Smith lives on Main Street."},
      {"I live on Elm St, next to the park.", "I live on Elm Street, next to the park."},
      {"Meet me on Oak St. at noon.", "Meet me on Oak Street at noon."},
      {"We flew to St. Louis.", "We flew to saint Louis."},
      {"Visit St. Louis today.", "Visit saint Louis today."},
      // "#" before a count is "number".
      {"Our team is #1.", "Our team is number one."},
      {"Press # to continue.", "Press hash to continue."},
      // A ratio or a score is no clock time.
      {"The ratio is 3:2.", "The ratio is 3:2."},
  };
  // The rows are compared as (written, spoken), and the failed input is streamed into the message.
  for (const auto& [written, spoken] : cases) EXPECT_EQ(tn_normalize_sentence(written), spoken) << written;
}

// Eight threads from a cold start: the word tables are built once while the
// threads race to their first lookups, and every thread reads the corpus as
// one thread does.
TEST(EnglishTn, ThreadsFromAColdStartAgreeWithOneThread) {
  // Each thread owns one inner vector. The outer vector is sized before any thread starts and
  // never resized, so every thread's reference to its own slot stays valid.
  std::vector<std::vector<std::string>> results(8);
  // The handles are kept so each thread can be joined. Destroying a joinable std::thread calls
  // std::terminate.
  std::vector<std::thread> threads;
  // Every thread is started before any is joined, so all eight may hit the first lookups together.
  for (std::size_t t = 0; t < results.size(); ++t) {
    // The lambda captures results by reference and t by value. Each thread writes only results[t],
    // so no two threads push into the same vector.
    threads.emplace_back([&results, t] {
      // Each thread reads the whole corpus in order, so result[i] lines up with corpus()[i].
      for (const auto& [written, spoken] : corpus()) results[t].push_back(tn_normalize_sentence(written));
    });
  }
  // The results are read only after every thread has joined. Without the join, the checks below
  // would race with the threads still writing.
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& result : results) {
    // ASSERT_EQ ends the test on a size mismatch. This keeps the index loop from reading
    // corpus()[i] past its end when a thread produced extra results.
    ASSERT_EQ(result.size(), corpus().size());
    // Every thread is checked against the corpus's fixed spoken forms. Eight matches therefore
    // mean every thread agrees with the single-thread run in SentencesOfTheCorpus.
    for (std::size_t i = 0; i < result.size(); ++i) EXPECT_EQ(result[i], corpus()[i].second);
  }
}
