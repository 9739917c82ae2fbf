// The English grammars against the code route: for generated expressions of
// each class the grammars read, alone and inside a sentence, the spoken
// words equal the answer of the code-route tagger of that class. Where the
// two routes differ on purpose, the case sits in the table below with its
// reason, and the test holds both answers to it.

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

using Tagger = std::function<std::optional<std::string>(std::string_view)>;

// A single seeded source is passed through every class generator in turn. Changing the number of
// draws in one generator therefore changes the expressions of every class drawn after it.
class Draw {
 public:
  explicit Draw(unsigned seed) : random_(seed) {}
  // Both ends are included.
  long long between(long long low, long long high) { return std::uniform_int_distribution<long long>(low, high)(random_); }
  template <typename T>
  const T& oneOf(const std::vector<T>& items) {
    // The index is drawn as a long long over the whole vector, then cast back to size_t.
    return items[static_cast<std::size_t>(between(0, static_cast<long long>(items.size()) - 1))];
  }
  // Each digit is drawn independently, so the result may start with zeros.
  std::string digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + between(0, 9));
    return out;
  }

 private:
  std::mt19937_64 random_;
};

// A comma goes before each digit whose distance from the end is a multiple of three. For 1234567
// (size 7), i = 1 gives 6 % 3 == 0, so the result is "1,234,567". Skipping i = 0 keeps a comma off
// the front of 123456.
std::string grouped(long long n) {
  std::string plain = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i != 0 && (plain.size() - i) % 3 == 0) out += ',';
    out += plain[i];
  }
  return out;
}

// Endings 11 to 13 take "th" before the last digit is checked: 112 gives "112th", while 21 gives
// "21st" and 22 gives "22nd".
std::string withSuffix(long long n) {
  const long long lastTwo = n % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return std::to_string(n) + "th";
  switch (n % 10) {
    case 1: return std::to_string(n) + "st";
    case 2: return std::to_string(n) + "nd";
    case 3: return std::to_string(n) + "rd";
    default: return std::to_string(n) + "th";
  }
}

// Writes the tens digit and the units digit, so it only holds for 0 to 99. For example, 5 gives
// "05".
std::string twoDigits(long long n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Pairs a class's code-route tagger with a generator of written expressions. The name only labels
// failure messages.
struct ClassDraw {
  const char* name;
  Tagger tagger;
  std::function<std::string(Draw&)> expression;
};

// Twelve classes, each drawing 150 expressions in this order in the test below.
std::vector<ClassDraw> classes() {
  static const std::vector<std::string> kMonths{"Jan", "January", "feb", "February", "Mar.", "APRIL", "May", "Jun",
                                                "July", "Aug", "Sept", "Sep", "October", "Nov.", "December"};
  static const std::vector<std::string> kSigns{"$", "US$", "\u20AC", "\u00A3", "\u00A5", "\u20A9"};
  static const std::vector<std::string> kMeridiems{"am", "pm", "AM", "P.M.", "a.m.", "p.m", " pm", " a.m."};
  return {
      {"cardinal", tn::en::cardinal::parse,
       [](Draw& d) {
         // Six shapes of cardinal, from plain to grouped to negative, each chosen with equal
         // chance.
         switch (d.between(0, 5)) {
           case 0: {
             // Four digits from 1000 to 2099 that are not whole hundreds are
             // years, to the grammars as to the code route's chain, where the
             // date tagger comes first; they are drawn as dates.
             long long n = d.between(0, 9999);
             // Values that the date reading would take as years are shifted out of that range. For
             // example, 1999 becomes 3999, while 2000 stays because it is a whole hundred.
             if (n >= 1000 && n <= 2099 && n % 100 != 0) n += 2000;
             return std::to_string(n);
           }
           // Grouped with commas, up to fifteen digits.
           case 1: return grouped(d.between(1000, 999'999'999'999'999));
           // A leading zero followed by one to six more digits.
           case 2: return "0" + d.digits(static_cast<int>(d.between(1, 6)));
           // Five to thirteen digits that never start with zero.
           case 3: return std::to_string(d.between(1, 9)) + d.digits(static_cast<int>(d.between(4, 12)));
           case 4: return "-" + std::to_string(d.between(0, 999'999'999));
           default: return "-" + grouped(d.between(1000, 999'999'999'999));
         }
       }},
      {"ordinal", tn::en::ordinal::parse,
       [](Draw& d) {
         // One third of the values go up to nine digits and the rest stay between 0 and 120.
         const long long n = d.between(0, 2) == 0 ? d.between(1, 999'999'999) : d.between(0, 120);
         // One in five is grouped. The suffix is cut from withSuffix past the plain digits, so
         // 1234 gives "1,234th".
         return d.between(0, 4) == 0 ? grouped(n) + withSuffix(n).substr(std::to_string(n).size()) : withSuffix(n);
       }},
      {"decimal", tn::en::decimal::parse,
       [](Draw& d) {
         // "million" without a space tests a scale glued to the number.
         static const std::vector<std::string> kScales{" thousand", " million", " billion", " trillion", "million",
                                                       " quadrillion", " quintillion"};
         const std::string sign = d.between(0, 4) == 0 ? "-" : "";
         // A quarter of the decimals have no whole part, such as ".25".
         const std::string whole = d.between(0, 3) == 0 ? "" : std::to_string(d.between(0, 999'999'999));
         const std::string fraction = "." + d.digits(static_cast<int>(d.between(1, 6)));
         switch (d.between(0, 2)) {
           case 0: return sign + whole + fraction;
           // A whole number with a scale and no fraction.
           case 1: return sign + std::to_string(d.between(0, 999'999)) + d.oneOf(kScales);
           default: return sign + whole + fraction + d.oneOf(kScales);
         }
       }},
      {"money", tn::en::money::parse,
       [](Draw& d) {
         const std::string& sign = d.oneOf(kSigns);
         // A quarter of the amounts are 0, 1 or 2, so singular and zero units are drawn often.
         const long long units = d.between(0, 3) == 0 ? d.between(0, 2) : d.between(0, 999'999'999);
         static const std::vector<std::string> kScales{" million", " billion", "k", " K", "M", " thousand", "t", " trillion"};
         std::string amount = d.between(0, 1) ? grouped(units) : std::to_string(units);
         switch (d.between(0, 5)) {
           // Two padded cent digits.
           case 0: amount += "." + twoDigits(d.between(0, 99)); break;
           // A single decimal digit.
           case 1: amount += "." + d.digits(1); break;
           case 2: amount += d.oneOf(kScales); break;
           // This case replaces the amount with 0 to 999, one to three decimals and a scale, so
           // the grouping chosen above is dropped.
           case 3: amount = std::to_string(d.between(0, 999)) + "." + d.digits(static_cast<int>(d.between(1, 3))) + d.oneOf(kScales); break;
           default: break;
         }
         // One in six puts a space between the sign and the amount.
         return sign + (d.between(0, 5) == 0 ? " " : "") + amount;
       }},
      {"date", tn::en::date::parse,
       [](Draw& d) {
         const std::string& month = d.oneOf(kMonths);
         const long long day = d.between(1, 31);
         // A third of the days carry an ordinal suffix.
         const std::string dayText = d.between(0, 2) == 0 ? withSuffix(day) : std::to_string(day);
         const std::string year = std::to_string(d.between(1000, 2099));
         static const std::vector<std::string> kSeparators{"/", "-", "."};
         const std::string& separator = d.oneOf(kSeparators);
         // The short year is two padded digits or any four digits.
         const std::string shortYear = d.between(0, 1) ? twoDigits(d.between(0, 99)) : d.digits(4);
         // Joined by points, a day and a month are a date's with two digits
         // each ("13.05.20"); "2.1.90" is a version.
         auto monthNumber = [&](long long m) { return separator == "." ? twoDigits(m) : std::to_string(m); };
         // Eleven shapes, listed out of numeric order.
         switch (d.between(0, 10)) {
           // Month first, with the day always two digits.
           case 7: return monthNumber(d.between(1, 12)) + separator + twoDigits(day) + separator + shortYear;
           // A day from 13 to 31 first, which cannot be read as a month.
           case 8: return std::to_string(d.between(13, 31)) + separator + monthNumber(d.between(1, 12)) + separator + shortYear;
           // Four digits first, then a padded month and the day.
           case 9: return d.digits(4) + separator + twoDigits(d.between(1, 12)) + separator + dayText;
           case 10: return month + separator + dayText + separator + shortYear;
           case 0: return month + " " + dayText;
           case 1: return month + " " + dayText + ", " + year;
           case 2: return month + " " + dayText + " " + year;
           // Day, month and year, in the order that is the reverse of case 2.
           case 3: return dayText + " " + month + " " + year;
           case 4: return dayText + " " + month;
           case 5: {
             // A bare year from 1000 to 2099, moved off whole hundreds, for example 1900 to 1901.
             // This is the shape the cardinal draw avoids.
             long long bare = d.between(1000, 2099);
             if (bare % 100 == 0) ++bare;
             return std::to_string(bare);
           }
           default:
             // A decade from "1000s" to "9990s", or a two-digit decade with or without an
             // apostrophe.
             return d.between(0, 1) ? std::to_string(d.between(100, 999) * 10) + "s"
                                    : std::string(d.between(0, 1) ? "'" : "") + std::to_string(d.between(1, 9) * 10) + "s";
         }
       }},
      {"time", tn::en::time::parse,
       [](Draw& d) {
         // Three shapes: a 24-hour time, a 12-hour time with a meridiem, or a bare hour with a
         // meridiem. Some meridiems carry their own leading space.
         switch (d.between(0, 2)) {
           case 0: return std::to_string(d.between(0, 23)) + ":" + twoDigits(d.between(0, 59));
           case 1: return std::to_string(d.between(1, 12)) + ":" + twoDigits(d.between(0, 59)) + d.oneOf(kMeridiems);
           default: return std::to_string(d.between(1, 12)) + d.oneOf(kMeridiems);
         }
       }},
      {"fraction", tn::en::fraction::parse,
       [](Draw& d) {
         // A quarter of the numerators are 1. A third of the denominators are 1 to 4 and the rest
         // go up to 1000.
         const std::string simple = std::to_string(d.between(0, 3) == 0 ? 1 : d.between(0, 99)) + "/" +
                                    std::to_string(d.between(1, 3) == 1 ? d.between(1, 4) : d.between(1, 1000));
         // A third are mixed numbers with a whole part of 0 to 99.
         return d.between(0, 2) == 0 ? std::to_string(d.between(0, 99)) + " " + simple : simple;
       }},
      {"measure", tn::en::measure::parse,
       [](Draw& d) {
         static const std::vector<std::string> kUnits{"kg", "km", "mph", "%", "GB", "\u00B0C", "ml", "lbs", "sq ft", "MHz"};
         static const std::vector<std::string> kLetters{"m", "s", "h", "g", "C"};
         // A quarter of the amounts are 0 to 2.
         const long long n = d.between(0, 3) == 0 ? d.between(0, 2) : d.between(0, 999'999);
         // One in five is a decimal. The rest are grouped or plain, with equal chance.
         std::string number = d.between(0, 4) == 0 ? std::to_string(n) + "." + d.digits(static_cast<int>(d.between(1, 3)))
                                                   : (d.between(0, 1) ? grouped(n) : std::to_string(n));
         // One-letter units stand after a space; the others may be glued,
         // after a number without commas.
         static const std::vector<std::string> kScales{" million", " Thousand", " billion"};
         // One in six is negated. The scale form on the next line ignores this number.
         if (d.between(0, 5) == 0) number = "-" + number;
         if (d.between(0, 5) == 0) return std::to_string(d.between(1, 999)) + d.oneOf(kScales) + " " + d.oneOf(kUnits);
         // One-letter units are always drawn after a space.
         if (d.between(0, 2) == 0) return number + " " + d.oneOf(kLetters);
         const bool plain = number.find(',') == std::string::npos;
         // A unit is glued only when the number has no comma and a coin flip says so.
         return number + (d.between(0, 1) || !plain ? " " : "") + d.oneOf(kUnits);
      }},
      {"telephone", tn::en::telephone::parse,
       [](Draw& d) {
         static const std::vector<std::string> kWords{"FLOWERS", "GO", "FAST", "CALL", "NOW"};
         // Eight shapes, with the last being letter words after the digits.
         switch (d.between(0, 7)) {
           case 0: return "(" + d.digits(3) + ") " + d.digits(3) + "." + d.digits(4);
           case 1: return d.digits(3) + "-" + d.digits(3) + "-" + d.digits(4);
           case 2: return d.digits(1) + "-" + d.digits(3) + "-" + d.digits(3) + "-" + d.digits(4);
           case 3: return d.digits(3) + "." + d.digits(3) + "." + d.digits(4);
           case 4: return "(" + d.digits(3) + ")" + (d.between(0, 1) ? " " : "") + d.digits(3) + "-" + d.digits(4);
           // A country code of one to three digits after a plus sign, then groups of two, four and
           // four digits.
           case 5: return "+" + d.digits(static_cast<int>(d.between(1, 3))) + " " + d.digits(2) + " " + d.digits(4) + " " + d.digits(4);
           case 6: return "+1 (" + d.digits(3) + ") " + d.digits(3) + "-" + d.digits(4);
           // One or two words after a single digit and three more digits.
           default: return std::to_string(d.between(1, 9)) + "-" + d.digits(3) + "-" + d.oneOf(kWords) +
                           (d.between(0, 1) ? "-" + d.oneOf(kWords) : "");
         }
       }},
      {"electronic", tn::en::electronic::parse,
       [](Draw& d) {
         static const std::vector<std::string> kNames{"jane", "Doe", "support", "vevora", "developerprogram", "my-site2",
                                                      "zav", "drivers", "info", "help", "x_1", "HTML", "a+b", "us"};
         static const std::vector<std::string> kDomains{"com", "org", "io", "de", "uk", "co.uk", "COM", "xyz", "net"};
         // The empty file name makes a URL that ends in a slash.
         static const std::vector<std::string> kFiles{"index.html", "list.txt", "a/b.css", "photo.jpg", "search?q=test",
                                                      "", "docs/", "v2/api.json"};
         const std::string host = d.oneOf(kNames) + "." + d.oneOf(kDomains);
         // Seven shapes: e-mail, URL, www host, bare domain, dotted numbers, ftp, and words joined
         // by slashes.
         switch (d.between(0, 6)) {
           case 0: return d.oneOf(kNames) + (d.between(0, 1) ? "." + d.oneOf(kNames) : "") + "@" + host;
           case 1: return std::string(d.between(0, 1) ? "https" : "HTTP") + "://" + (d.between(0, 1) ? "www." : "") + host + "/" +
                          d.oneOf(kFiles);
           case 2: return "www." + host + (d.between(0, 1) ? "/" + d.oneOf(kFiles) : "");
           case 3: {
             // Bare domains are read with the listed top-level domains only.
             static const std::vector<std::string> kListed{"com", "org", "io", "de", "uk", "co.uk", "COM", "net"};
             // The listed domains are kDomains without "xyz".
             return d.oneOf(kNames) + "." + d.oneOf(kListed) + (d.between(0, 2) == 0 ? "/" + d.oneOf(kFiles) : "");
           }
           // Four dotted numbers, the last of which may be up to three digits above 255.
           case 4: return std::to_string(d.between(0, 255)) + "." + std::to_string(d.between(0, 255)) + "." +
                          std::to_string(d.between(0, 255)) + "." + std::to_string(d.between(0, 999));
           case 5: return std::string("ftp://") + host;
           // Two fixed texts of words separated by slashes.
           default: return std::string(d.between(0, 1) ? "input/output" : "Read / Write/Delete");
         }
       }},
      {"address", tn::en::address::parse,
       [](Draw& d) {
         static const std::vector<std::string> kDirections{"", "N ", "SW ", "E "};
         static const std::vector<std::string> kNames{"Main", "Elm", "5th", "Baker", "B Baker", "Martin Luther King", "42nd",
                                                      "Pennsylvania", "Oak Hill"};
         static const std::vector<std::string> kTypes{"St", "Ave", "Blvd", "rd", "Dr", "Way", "LN", "Pkwy"};
         static const std::vector<std::string> kTails{"", ", Springfield", ", Springfield, IL", ", IL 62704",
                                                      ", New York, NY 10001", ", Austin, TX"};
         // The house number is 0 to 9999, at most four digits, followed by an optional direction,
         // a name, a street type and an optional tail.
         return std::to_string(d.between(0, 9999)) + " " + d.oneOf(kDirections) + d.oneOf(kNames) + " " + d.oneOf(kTypes) +
                d.oneOf(kTails);
       }},
      {"whitelist", tn::en::whitelist::parse,
       [](Draw& d) {
         static const std::vector<std::string> kWords{"Dr.", "Mrs", "Mr.", "Prof.", "St.", "e.g.", "i.e.", "etc.",
                                                      "vs", "Inc.", "approx.", "tv", "401(k)", "U.S.A.", "U.S", "N.Y."};
         return d.oneOf(kWords);
       }},
  };
}

// The tagger's answer as a sentence holds it: runs of spaces are one space
// and the ends are trimmed ("example.com/" is answered with a trailing blank).
std::string asSpoken(const std::string& answer) {
  // Spaces are only copied after a non-space. For example, "  a  b " gives "a b", dropping both
  // leading and doubled blanks.
  std::string out;
  for (char c : answer) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  // At most one trailing space can remain, so a single pop_back removes it.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(EnglishDifferential, EachClassSpeaksAsItsTaggerAloneAndInSentences) {
  // One generator serves all classes in order, so every class's draws depend on the ones before
  // it.
  Draw draw(20260613);
  for (const ClassDraw& cls : classes()) {
    for (int round = 0; round < 150; ++round) {
      const std::string expression = cls.expression(draw);
      const std::optional<std::string> answer = cls.tagger(expression);
      const std::optional<std::string> expected = answer ? std::optional(asSpoken(*answer)) : std::nullopt;
      // Every drawn expression must be accepted by its own tagger. ASSERT ends the test at the
      // first refusal.
      ASSERT_TRUE(expected.has_value()) << cls.name << ": the draw made '" << expression << "', which its tagger refuses";
      // Alone, a full stop that ends the expression ends the text too ("9
      // a.m."): the spoken text keeps it.
      const bool closingStop = expression.ends_with('.') && !expected->ends_with('.');
      // When the expression is the whole text, the full stop the tagger dropped is added back.
      EXPECT_EQ(en::normalize(expression), *expected + (closingStop ? "." : "")) << cls.name << ": " << expression;
      // Embedded between words, the expression must give exactly the tagger's answer, with no stop
      // added.
      EXPECT_EQ(en::normalize("We saw " + expression + " there"), "We saw " + *expected + " there")
          << cls.name << ": " << expression;
    }
  }
}

// Where the grammars read otherwise than the code route, on purpose.
struct Difference {
  // The written text fed to both routes.
  const char* written;
  Tagger tagger;
  // The exact text the grammars must speak.
  const char* grammar;
  // Shown with each failure through SCOPED_TRACE.
  const char* reason;
};

TEST(EnglishDifferential, DeliberateDifferencesHold) {
  const std::vector<Difference> differences{
      {"3th", tn::en::ordinal::parse, "3th",
       "a wrong ordinal suffix is a word spoken as written, as the synthesis front end's own passes leave it"},
      {"1234567890th", tn::en::ordinal::parse, "1234567890th",
       "ordinals, decimals and amounts are read up to nine digits without separators; longer runs are codes"},
      {"Jan 3, 2150", tn::en::date::parse, "january third, two thousand one hundred and fifty",
       "a written date's year is read as a year from 1000 to 2099; others are numbers after the date"},
      {"2 in", tn::en::measure::parse, "two in",
       "the unit in after a space is read only where the token after it shows it (2 in screen, 2 in.), not at "
       "the end of a text or where it is a word (2 in the box)"},
      {"555.1234", tn::en::telephone::parse, "five hundred fifty five point one two three four",
       "a number with one separator other than a dash is a decimal or two numbers, not a telephone number"},
      {"1990 2000", tn::en::telephone::parse, "nineteen ninety two thousand",
       "digit groups joined only by spaces are numbers of their own unless a plus sign or area code leads"},
      {"No.", tn::en::whitelist::parse, "No.",
       "at the end of a sentence No. is the word and its full stop far more often than number"},
      {"in.", tn::en::whitelist::parse, "in.", "at the end of a sentence in. is the word and its full stop"},
      {"notes.txt", tn::en::electronic::parse, "notes.txt",
       "a bare domain needs a listed top-level domain; other words joined by a point stay as written"},
      {"12345 Main St", tn::en::address::parse, "one two three four five Main Street",
       "house numbers of an address have up to four digits; a longer number is a code before two words"},
      {"5 St", tn::en::address::parse, "five saint", "an address needs a street's name before its type"},
      {"$1.234", tn::en::money::parse, "$one point two three four",
       "amounts with three or more significant decimals are not read as money; the number is read as a decimal"},
  };
  for (const Difference& difference : differences) {
    SCOPED_TRACE(difference.reason);
    const std::optional<std::string> code = difference.tagger(difference.written);
    // A refusing tagger counts as answering the written text. For rows such as "3th", whose
    // grammar answer is the written text itself, the tagger must therefore accept and say
    // something else. Answers are compared raw, without asSpoken.
    EXPECT_NE(code.value_or(difference.written), difference.grammar) << difference.written;
    // The grammars must give the listed answer, with no full stop added or removed.
    EXPECT_EQ(en::normalize(difference.written), difference.grammar) << difference.written;
  }
}

}  // namespace
}  // namespace textnorm::fst
