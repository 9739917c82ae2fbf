#include "textnorm/dive.h"
#include "textnorm/src/itn/en/ReadBack.h"
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using textnorm::lib::normalize;
using textnorm::lib::normalize_sentence;

namespace {

namespace tn = textnorm::tn::en;

// Number words of one class as a speaker says them, and every written form
// that gives them back: the words themselves always; in a sentence with
// nothing around them that names their class, `inSentence`; said alone,
// also `alone` (a whole expression said in halves is a year, an hour and
// minutes a time).
struct Drawn {
  std::string spoken;
  std::vector<std::string> inSentence;
  std::vector<std::string> alone;
};

// A fixed generator, so every run draws the same cases on every standard
// library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint32_t below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % n;
  }

 private:
  std::uint64_t state_;
};

std::string words(std::int64_t n) { return tn::number_to_words(n); }

Drawn draw(Draws& d) {
  switch (d.below(14)) {
    case 0: {  // a count, with or without "and"
      const std::int64_t v = 2 + d.below(99998);
      const std::string said = d.below(2) ? words(v) : tn::number_to_words_and(static_cast<unsigned __int128>(v));
      std::vector<std::string> forms{std::to_string(v)};
      // A round count keeps its scale word ("14 thousand").
      if (v % 1000 == 0) forms.push_back(std::to_string(v / 1000) + " thousand");
      return {said, forms, forms};
    }
    case 1: {  // an ordinal that ranks
      const std::int64_t v = 21 + d.below(79);
      const char* suffix = v % 10 == 1 ? "st" : v % 10 == 2 ? "nd" : v % 10 == 3 ? "rd" : "th";
      return {"the " + tn::ordinal::number_to_ordinal_words(v), {"the " + std::to_string(v) + suffix}, {}};
    }
    case 2: {  // a decimal
      const std::int64_t whole = d.below(100);
      const std::uint32_t fraction = 1 + d.below(9);
      const std::string written = std::to_string(whole) + "." + std::to_string(fraction);
      return {words(whole) + " point " + words(fraction), {written}, {written}};
    }
    case 3: {  // dollars
      const std::int64_t v = 2 + d.below(500);
      return {words(v) + " dollars", {"$" + std::to_string(v)}, {"$" + std::to_string(v)}};
    }
    case 4: {  // a measure
      const std::int64_t v = 2 + d.below(500);
      return {words(v) + " kilograms", {std::to_string(v) + " kg"}, {std::to_string(v) + " kg"}};
    }
    case 5: {  // a clock time with its meridiem
      const std::uint32_t h = 1 + d.below(12);
      const std::uint32_t m = 10 + d.below(50);
      const std::string clock = (h < 10 ? "0" : "") + std::to_string(h) + ":" + std::to_string(m);
      return {tn::time::spell_hour_minute(h, m, false) + " pm", {clock + " p.m."}, {clock + " p.m."}};
    }
    case 6: {  // an hour and minutes said bare: a time alone, never a count
      const std::uint32_t h = 1 + d.below(12);
      const std::uint32_t m = 10 + d.below(50);
      const std::string clock = (h < 10 ? "0" : "") + std::to_string(h) + ":" + std::to_string(m);
      std::vector<std::string> alone{clock};
      // A whole expression said in halves may be a year.
      if (h >= 11) alone.push_back(std::to_string(h * 100 + m));
      // The shop's name where nothing else is said; in a sentence it takes
      // a determiner before it, which no frame has.
      if (h == 7 && m == 11) alone.push_back("7-eleven");
      return {tn::time::spell_hour_minute(h, m, false), {}, alone};
    }
    case 7: {  // a count and a digit said one after another ("twenty four seven")
      const std::int64_t a = 10 * (2 + d.below(8)) + 1 + d.below(9);
      const std::int64_t b = 1 + d.below(9);
      return {words(a) + " " + words(b),
              {std::to_string(a) + " " + std::to_string(b)},
              {std::to_string(a) + " " + std::to_string(b), std::to_string(a) + "/" + std::to_string(b)}};
    }
    case 8: {  // two or three digits said one after another ("five six")
      const std::uint32_t n = 2 + d.below(2);
      std::string said;
      std::string digits;
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t digit = 1 + d.below(9);
        said += (i ? " " : "") + words(digit);
        digits += std::to_string(digit);
      }
      return {said, {}, {digits}};
    }
    case 9: {  // a year said in halves
      // Written as the year it is, or as said where it could be a time
      // ("twelve fifteen") or two numbers.
      const std::int64_t y = 1100 + d.below(900);
      std::vector<std::string> alone{std::to_string(y)};
      // "eleven twenty nine" alone is as well the time it says.
      if (y / 100 <= 12 && y % 100 < 60) {
        alone.push_back(std::to_string(y / 100) + ":" + (y % 100 < 10 ? "0" : "") + std::to_string(y % 100));
      }
      return {tn::date::verbalize_year(static_cast<std::uint32_t>(y)), {std::to_string(y)}, alone};
    }
    case 10: {  // a share
      const std::int64_t parts = 3 + d.below(7);
      const std::int64_t count = 2 + d.below(static_cast<std::uint32_t>(parts - 2));
      const std::string part = tn::ordinal::number_to_ordinal_words(parts) + "s";
      const std::string written = std::to_string(count) + "/" + std::to_string(parts);
      return {words(count) + " " + part, {written}, {written}};
    }
    case 12: {  // a day of a month, said either way
      static const std::vector<std::string> months{"January", "March", "June", "October"};
      const std::string& month = months[d.below(static_cast<std::uint32_t>(months.size()))];
      const std::uint32_t day = 1 + d.below(28);
      const std::string ordinal = tn::ordinal::number_to_ordinal_words(day);
      const std::string written = month + " " + std::to_string(day);
      if (d.below(2)) return {month + " " + ordinal, {written}, {written}};
      return {"the " + ordinal + " of " + month, {written}, {written}};
    }
    case 13: {  // a telephone number said digit by digit, with no word that asks for one
      std::string said;
      std::string digits;
      for (int i = 0; i < 7; ++i) {
        const std::uint32_t digit = 1 + d.below(9);
        said += (i ? " " : "") + words(digit);
        digits += std::to_string(digit);
      }
      return {said, {}, {digits.substr(0, 3) + "-" + digits.substr(3)}};
    }
    default: {  // an idiom with a number word in it
      static const std::vector<std::string> idioms{"one by one",       "on second thought", "second to none",
                                                   "at first",         "first of all",      "at one point",
                                                   "one day we will",  "twelve fifteen now"};
      return {idioms[d.below(static_cast<std::uint32_t>(idioms.size()))], {}, {}};
    }
  }
}

// Frames that say nothing of the class of the number in them.
const std::vector<std::pair<std::string, std::string>>& frames() {
  static const std::vector<std::pair<std::string, std::string>> list{
      {"we talked about ", " again"}, {"", " was written down"}, {"she said ", ""},
      {"I think ", " is right"},          {"so ", " then"},
  };
  return list;
}

bool isOneOf(const std::string& text, const std::vector<std::string>& forms) {
  for (const std::string& f : forms) {
    if (text == f) return true;
  }
  return false;
}

std::string throughC(const std::string& sentence) {
  char* out = dive_normalize_sentence(sentence.c_str());
  std::string text = out ? out : "<null>";
  dive_free_string(out);
  return text;
}

}  // namespace

// Every number written in a sentence, or for a whole expression, is one
// that gives back the words it replaced; where none does, the words stay.
TEST(ItnReadBack, EveryWrittenNumberGivesBackTheWordsItReplaced) {
  Draws draws(20261214);
  for (int i = 0; i < 600; ++i) {
    const Drawn item = draw(draws);
    std::vector<std::string> alone = item.alone;
    alone.insert(alone.end(), item.inSentence.begin(), item.inSentence.end());
    alone.push_back(item.spoken);
    const std::string single = normalize(item.spoken);
    EXPECT_TRUE(isOneOf(single, alone)) << item.spoken << " -> " << single;

    const auto& [before, after] = frames()[draws.below(static_cast<std::uint32_t>(frames().size()))];
    const std::string sentence = before + item.spoken + after;
    std::vector<std::string> written{sentence};
    for (const std::string& form : item.inSentence) written.push_back(before + form + after);
    const std::string out = normalize_sentence(sentence);
    EXPECT_TRUE(isOneOf(out, written)) << sentence << " -> " << out;
    EXPECT_EQ(throughC(sentence), out) << sentence;
  }
}

// The forms a speaker says a written form in, per class, and the ones that
// give another value.
TEST(ItnReadBack, AcceptsTheWaysAFormIsSaidAndNoOther) {
  using textnorm::itn::en::read_back::Kind;
  using textnorm::itn::en::read_back::reads_back;
  struct Case {
    std::string spoken;
    std::string written;
    Kind kind;
    bool readsBack;
  };
  const std::vector<Case> cases{
      {"one hundred five", "105", Kind::cardinal, true},
      {"a hundred and five", "105", Kind::cardinal, true},
      {"fifteen hundred", "1500", Kind::cardinal, true},
      {"one thirty", "130", Kind::cardinal, false},
      {"twenty twenty", "2020", Kind::cardinal, false},
      {"twenty twenty", "2020", Kind::year, true},
      {"two thousand oh five", "2005", Kind::date, true},
      {"twenty four seven", "247", Kind::year, false},
      {"nine oh two one oh", "90210", Kind::cardinal, true},
      {"one twenty five", "125", Kind::digitGroups, true},
      {"one thirty", "01:30", Kind::time, true},
      {"half past one", "01:30", Kind::time, true},
      {"ten to five", "04:50", Kind::time, true},
      {"ten to five", "10:55", Kind::time, false},
      {"five thirty in the evening", "05:30 p.m.", Kind::time, true},
      {"at ten thirty", "at 10:30", Kind::time, true},
      {"at thirteen fifty eight", "at 13:58", Kind::time, true},
      {"at thirteen fifty eight", "at 13:50", Kind::time, false},
      {"twenty first", "21st", Kind::ordinal, true},
      {"twenty second", "21st", Kind::ordinal, false},
      {"one point twenty five", "1.25", Kind::decimal, true},
      {"one point oh five", "1.05", Kind::decimal, true},
      {"one point five", "15", Kind::decimal, false},
      {"five dollars fifty", "$5.50", Kind::money, true},
      {"five dollars and fifty cents", "$5.50", Kind::money, true},
      {"five fifty dollars", "$550", Kind::money, false},
      {"twenty million dollars", "$20 million", Kind::money, true},
      {"two point five kilometers", "2.5 km", Kind::measure, true},
      {"one eight hour", "18 h", Kind::measure, false},
      {"the first of may", "May 1", Kind::date, true},
      {"may first", "May 1", Kind::date, true},
      {"the first of may", "May 2", Kind::date, false},
      {"two thirds", "2/3", Kind::ordinal, true},
      {"five five five one two three four", "555-1234", Kind::telephone, true},
      {"five five five double one two three", "555-1123", Kind::telephone, true},
      {"five five five one two three", "555-1234", Kind::telephone, false},
      {"a ten out of ten", "a 10 out of10", Kind::telephone, false},
      {"john one two three at example dot com", "john123@example.com", Kind::electronic, true},
      {"hello there", "hello there", Kind::cardinal, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reads_back(c.spoken, c.written, c.kind), c.readsBack) << c.spoken << " as " << c.written;
  }
}
