#include "textnorm/src/itn/en/ReadBack.h"

#include "textnorm/src/itn/en/Taggers.h"
#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"
#include "textnorm/src/unicode/CaseMapping.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace textnorm::itn::en::read_back {

namespace {

namespace tn = textnorm::tn::en;

using Words = std::vector<std::string>;

// Where a piece of a written form may end, reading the spoken words from
// position `from`: every position after words it can be said as.
using Ends = std::set<std::size_t>;
using Matcher = std::function<Ends(const Words& spoken, std::size_t from)>;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool hasDigit(std::string_view text) { return std::any_of(text.begin(), text.end(), isAsciiDigit); }
bool allDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isAsciiDigit); }

// Spoken words as compared: lower case, marks gone; the words a speaker may
// add or say either way made one: "and" inside numbers is dropped, "a"
// before a scale word is "one", before "quarter" or "half" nothing; "oh" and
// "o" are "zero", "negative" is "minus"; letters said one by one are one
// word ("a m", "e s t"), and "in the morning" is "am", "in the afternoon"
// and "in the evening" "pm".
Words canonical(std::string_view text) {
  std::string cleaned;
  for (char c : unicode::toLowerFull(text)) {
    if (c == '\'') continue;
    const auto u = static_cast<unsigned char>(c);
    cleaned += u >= 0x80 || isAsciiLetter(c) || isAsciiDigit(c) ? c : ' ';
  }
  const std::vector<std::string_view> raw = unicode::splitWhiteSpace(cleaned);
  Words out;
  bool lettersRun = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    std::string w(raw[i]);
    const std::string_view next = i + 1 < raw.size() ? raw[i + 1] : std::string_view{};
    if (w == "and") continue;
    if (w == "a" || w == "an") {
      if (cardinal::is_scale_word(next) || next == "dozen") w = "one";
      if (next == "quarter" || next == "half") continue;
    }
    if (w == "oh" || w == "o") w = "zero";
    if (w == "negative") w = "minus";
    if (w == "in" && next == "the" && i + 2 < raw.size()) {
      const std::string_view part = raw[i + 2];
      if (part == "morning" || part == "afternoon" || part == "evening") {
        out.push_back(part == "morning" ? "am" : "pm");
        lettersRun = false;
        i += 2;
        continue;
      }
    }
    const bool letter = w.size() == 1 && isAsciiLetter(w[0]);
    if (letter && lettersRun) {
      out.back() += w;
      continue;
    }
    lettersRun = letter;
    out.push_back(std::move(w));
  }
  return out;
}

// A fixed saying of a piece.
Matcher saying(std::string_view text) {
  return [words = canonical(text)](const Words& spoken, std::size_t from) {
    if (from + words.size() > spoken.size()) return Ends{};
    if (!std::equal(words.begin(), words.end(), spoken.begin() + static_cast<std::ptrdiff_t>(from))) return Ends{};
    return Ends{from + words.size()};
  };
}

Matcher anyOf(std::vector<Matcher> alternatives) {
  return [alternatives = std::move(alternatives)](const Words& spoken, std::size_t from) {
    Ends ends;
    for (const Matcher& m : alternatives) ends.merge(m(spoken, from));
    return ends;
  };
}

// The pieces said one after the other.
Matcher sequence(std::vector<Matcher> pieces) {
  return [pieces = std::move(pieces)](const Words& spoken, std::size_t from) {
    Ends at{from};
    for (const Matcher& piece : pieces) {
      Ends next;
      for (std::size_t p : at) next.merge(piece(spoken, p));
      if (next.empty()) return next;
      at = std::move(next);
    }
    return at;
  };
}

bool sayable(const Matcher& m, const Words& spoken) { return m(spoken, 0).contains(spoken.size()); }

std::string wordsOf(unsigned __int128 v) {
  if (v > static_cast<unsigned __int128>(INT64_MAX)) return {};
  return tn::number_to_words(static_cast<std::int64_t>(v));
}

// Digits said in groups of one or two ("one twenty five", "nineteen oh
// five", "twenty twenty"), each group as the number reader says it; with
// `doubles`, "double five" and "triple five" as well (telephone numbers).
Matcher inGroups(std::string digits, bool doubles) {
  return [digits = std::move(digits), doubles](const Words& spoken, std::size_t from) {
    // Breadth first over (digits read, words used); both only grow.
    std::set<std::pair<std::size_t, std::size_t>> seen;
    std::vector<std::pair<std::size_t, std::size_t>> todo{{0, from}};
    Ends ends;
    const auto push = [&](std::size_t d, std::size_t w) {
      if (seen.insert({d, w}).second) todo.emplace_back(d, w);
    };
    while (!todo.empty()) {
      const auto [d, w] = todo.back();
      todo.pop_back();
      if (d == digits.size()) {
        ends.insert(w);
        continue;
      }
      if (w >= spoken.size()) continue;
      const auto digitWord = [&](std::size_t at) { return tn::number_to_words(digits[at] - '0'); };
      if (spoken[w] == digitWord(d)) push(d + 1, w + 1);
      if (d + 1 < digits.size() && digits[d] != '0') {
        const Words two = canonical(tn::number_to_words((digits[d] - '0') * 10 + (digits[d + 1] - '0')));
        if (w + two.size() <= spoken.size() &&
            std::equal(two.begin(), two.end(), spoken.begin() + static_cast<std::ptrdiff_t>(w))) {
          push(d + 2, w + two.size());
        }
      }
      if (doubles && w + 1 < spoken.size() && spoken[w + 1] == digitWord(d)) {
        for (const auto& [word, times] : {std::pair<std::string_view, std::size_t>{"double", 2}, {"triple", 3}}) {
          if (spoken[w] != word || d + times > digits.size()) continue;
          if (std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(d),
                          digits.begin() + static_cast<std::ptrdiff_t>(d + times),
                          [&](char c) { return c == digits[d]; })) {
            push(d + times, w + 2);
          }
        }
      }
    }
    return ends;
  };
}

struct NumberWays {
  bool year = false;     // as a year is said ("twenty twenty", "nineteen oh five")
  bool groups = false;   // in digit groups of any length ("one twenty five")
  bool ordinal = false;  // as an ordinal too: a day of the month
  bool digits = true;    // digit by digit ("one eight"): codes, never a quantity
};

// An amount, a measure, a clock's hour: a number said as one.
constexpr NumberWays kQuantity{false, false, false, false};

// A whole number written as digits: its number words (with or without
// "and"), its digits one by one, "fifteen hundred" for 1500, and as the
// class allows, in groups, as a year or as an ordinal.
Matcher integer(std::string_view written, NumberWays ways) {
  std::string_view digits = written;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  const std::optional<unsigned __int128> value = tn::parse_digits_u128(digits);
  if (!value) return [](const Words&, std::size_t) { return Ends{}; };
  const unsigned __int128 v = *value;
  std::vector<Matcher> ways_said;
  if (const std::string plain = wordsOf(v); !plain.empty()) {
    ways_said.push_back(saying(plain));
    if (ways.ordinal) ways_said.push_back(saying(tn::ordinal::cardinal_to_ordinal(plain)));
  }
  if (ways.digits && digits.size() >= 2) ways_said.push_back(saying(tn::spell_digits(digits)));
  if (v >= 1100 && v <= 9999 && v % 100 == 0 && v % 1000 != 0) {
    ways_said.push_back(saying(tn::chunk_to_words(static_cast<std::uint32_t>(v / 100)) + " hundred"));
  }
  if (ways.year && v >= 1000 && v <= 9999) {
    ways_said.push_back(saying(tn::date::verbalize_year(static_cast<std::uint32_t>(v))));
    // "two thousand oh five"
    if (v % 1000 >= 1 && v % 1000 <= 9) {
      ways_said.push_back(saying(wordsOf(v / 1000) + " thousand zero " + wordsOf(v % 10)));
    }
  }
  if (ways.groups) ways_said.push_back(inGroups(std::string(digits), false));
  Matcher number = anyOf(std::move(ways_said));
  if (!negative) return number;
  return sequence({saying("minus"), std::move(number)});
}

// Whether numbers of `kind` may be said digit by digit: codes and numbers
// said as such, never amounts, measures, times or dates.
bool saysDigits(Kind kind) {
  return kind == Kind::cardinal || kind == Kind::digitGroups || kind == Kind::telephone ||
         kind == Kind::electronic || kind == Kind::year || kind == Kind::phrase;
}

// "3.14", ".5", "-1.5": the whole part, "point", the fraction's digits one
// by one or in groups ("one point twenty five").
Matcher decimalNumber(std::string_view written) {
  std::string_view t = written;
  const bool negative = t.starts_with('-');
  if (negative) t.remove_prefix(1);
  const std::size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  const std::string_view fraction = t.substr(point + 1);
  std::vector<Matcher> pieces;
  if (negative) pieces.push_back(saying("minus"));
  if (!whole.empty()) {
    pieces.push_back(whole == "0" ? anyOf({integer(whole, kQuantity), saying("")}) : integer(whole, kQuantity));
  }
  pieces.push_back(saying("point"));
  pieces.push_back(anyOf({saying(tn::spell_digits(fraction)), inGroups(std::string(fraction), false)}));
  return sequence(std::move(pieces));
}

bool isDecimal(std::string_view t) {
  if (t.starts_with('-')) t.remove_prefix(1);
  const std::size_t point = t.find('.');
  if (point == std::string_view::npos || t.find('.', point + 1) != std::string_view::npos) return false;
  const std::string_view whole = t.substr(0, point);
  return (whole.empty() || allDigits(whole)) && allDigits(t.substr(point + 1));
}

bool isInteger(std::string_view t) {
  if (t.starts_with('-')) t.remove_prefix(1);
  return allDigits(t);
}

// A number of any written shape in a measure or an amount.
Matcher quantity(std::string_view written) {
  return isDecimal(written) ? decimalNumber(written) : integer(written, kQuantity);
}

// "10:30": "ten thirty", "half past ten", "quarter to eleven", "ten o'clock"
// and the other ways an hour and its minutes are said.
Matcher clock(std::string_view written) {
  const std::optional<std::uint32_t> h = tn::time::parse_u32(written.substr(0, written.find(':')));
  const std::optional<std::uint32_t> m = tn::time::parse_u32(written.substr(written.find(':') + 1));
  if (!h || !m || *h > 24 || *m > 59) return [](const Words&, std::size_t) { return Ends{}; };
  const std::string hour = tn::number_to_words(*h == 0 ? 12 : *h);
  const std::uint32_t nextHour = *h % 12 + 1;
  const std::string next = tn::number_to_words(*h > 12 ? *h + 1 : nextHour);
  std::vector<Matcher> ways{saying(tn::time::spell_hour_minute(*h, *m, false))};
  if (*h == 0) ways.push_back(saying(tn::time::spell_hour_minute(12, *m, false)));
  if (*m == 0) {
    ways.push_back(saying(hour + " oclock"));
    ways.push_back(saying(hour + " hundred"));
  } else {
    const std::string minutes = tn::number_to_words(*m);
    const std::string before = tn::number_to_words(60 - *m);
    ways.push_back(saying(minutes + " past " + hour));
    ways.push_back(saying(minutes + (*m == 1 ? " minute past " : " minutes past ") + hour));
    ways.push_back(saying(before + " to " + next));
    ways.push_back(saying(before + (60 - *m == 1 ? " minute to " : " minutes to ") + next));
    if (*m == 15) ways.push_back(saying("quarter past " + hour));
    if (*m == 30) ways.push_back(saying("half past " + hour));
    if (*m == 45) ways.push_back(saying("quarter to " + next));
  }
  return anyOf(std::move(ways));
}

// A unit symbol as the measure reader says it, for one and for more, and as
// the spoken phrases that write it.
Matcher unit(std::string_view symbol) {
  std::vector<Matcher> ways;
  for (std::string_view count : {"1 ", "2 "}) {
    if (const std::optional<std::string> said = tn::measure::parse(std::string(count) + std::string(symbol))) {
      const Words words = canonical(*said);
      if (words.size() > 1) {
        std::string rest;
        for (std::size_t i = 1; i < words.size(); ++i) rest += words[i] + " ";
        ways.push_back(saying(rest));
      }
    }
  }
  for (const auto& [phrase, written] : measure::get_unit_mappings()) {
    if (written == symbol) ways.push_back(saying(phrase));
  }
  if (ways.empty()) ways.push_back(saying(symbol));
  return anyOf(std::move(ways));
}

// "Q1", "500BC": the letters as said and the digits as a number.
Matcher lettersAndDigits(std::string_view written, Kind kind) {
  std::vector<Matcher> pieces;
  std::size_t i = 0;
  while (i < written.size()) {
    std::size_t j = i;
    const bool digit = isAsciiDigit(written[i]);
    while (j < written.size() && isAsciiDigit(written[j]) == digit) ++j;
    std::string_view part = written.substr(i, j - i);
    // A fixed phrase joins a number and a word with a hyphen ("7-eleven").
    if (kind == Kind::phrase && !digit && part.size() > 1 && part.front() == '-') part.remove_prefix(1);
    // Letters glued to digits are a letter or an abbreviation ("b2",
    // "500BC"); a word glued to a number ("of10") is no written form.
    const bool abbreviation = kind == Kind::phrase || part.size() == 1 ||
                              std::all_of(part.begin(), part.end(), [](char c) { return c < 'a' || c > 'z'; });
    if (!digit && !abbreviation) return [](const Words&, std::size_t) { return Ends{}; };
    // A code's numbers are said in pairs as often as whole ("g t x ten
    // eighty", "nineteen twenty x ten eighty").
    const bool pairs = kind == Kind::digitGroups || kind == Kind::telephone || kind == Kind::phrase;
    pieces.push_back(digit ? integer(part, {kind == Kind::date || pairs, pairs, false, saysDigits(kind)}) : saying(part));
    i = j;
  }
  return sequence(std::move(pieces));
}

// One written token as said: a word as written (a token of marks only is
// not said), a number by its shape and the class it was written as.
Matcher token(std::string_view written, Kind kind) {
  if (!hasDigit(written)) return saying(written);
  if (isInteger(written)) {
    const bool groups = kind == Kind::digitGroups || kind == Kind::phrase;
    const bool year = kind == Kind::date || kind == Kind::year || groups;
    return integer(written, {year, groups, kind == Kind::date, saysDigits(kind)});
  }
  if (isDecimal(written)) return decimalNumber(written);
  if (written.size() == 5 && written[2] == ':') return clock(written);
  const std::size_t n = written.size();
  if (n > 2 && allDigits(written.substr(0, n - 2)) && isAsciiLetter(written[n - 1])) {
    if (const std::optional<std::string> said = tn::ordinal::parse(written)) {
      return anyOf({saying(*said), lettersAndDigits(written, kind)});
    }
  }
  if (written.find('/') != std::string_view::npos) {
    const std::size_t slash = written.find('/');
    std::vector<Matcher> ways;
    if (const std::optional<std::string> said = tn::fraction::parse(written)) ways.push_back(saying(*said));
    const std::optional<std::int64_t> a = tn::parse_integer(written.substr(0, slash));
    const std::optional<std::int64_t> b = tn::parse_integer(written.substr(slash + 1));
    if (a && b && *a >= 0 && *b > 0) {
      const Matcher count = integer(written.substr(0, slash), kQuantity);
      ways.push_back(sequence({count, saying("over"), integer(written.substr(slash + 1), kQuantity)}));
      // "two fourths" as well as "two quarters", "one half".
      const std::string part = tn::ordinal::number_to_ordinal_words(*b);
      ways.push_back(sequence({count, saying(*a == 1 ? part : part + "s")}));
      if (*b == 2) ways.push_back(sequence({count, saying(*a == 1 ? "half" : "halves")}));
      if (*b == 4) ways.push_back(sequence({count, saying(*a == 1 ? "quarter" : "quarters")}));
      // "twenty four seven", "fifty fifty": a fixed phrase says the numbers.
      if (kind == Kind::phrase) ways.push_back(sequence({count, integer(written.substr(slash + 1), kQuantity)}));
    }
    return anyOf(std::move(ways));
  }
  if (written.find('@') != std::string_view::npos || written.find('.') != std::string_view::npos) {
    if (const std::optional<std::string> said = tn::electronic::parse(written)) return saying(*said);
    return [](const Words&, std::size_t) { return Ends{}; };
  }
  if (kind == Kind::date) {
    // "Q1": "first quarter of" the year after it.
    if (written.size() == 2 && written[0] == 'Q' && written[1] >= '1' && written[1] <= '4') {
      return saying(tn::date::ordinal_word(static_cast<std::uint32_t>(written[1] - '0')) + " quarter of");
    }
    if (const std::optional<std::string> said = tn::date::parse(written)) {
      return anyOf({saying(*said), lettersAndDigits(written, kind)});
    }
  }
  return lettersAndDigits(written, kind);
}

std::vector<std::string_view> tokens(std::string_view written) { return unicode::splitWhiteSpace(written); }

Matcher tokenwise(std::string_view written, Kind kind) {
  std::vector<Matcher> pieces;
  for (std::string_view t : tokens(written)) pieces.push_back(token(t, kind));
  return sequence(std::move(pieces));
}

// "$5", "$5.50", "$20 million", "¥3 billion": the amount, the scale word,
// then the currency; dollars and cents apart ("five dollars fifty cents",
// "five dollars fifty") or with a point ("five point five dollars").
Matcher amount(std::string_view written) {
  const std::vector<std::string_view> t = tokens(written);
  struct Sign {
    std::string_view sign, one, many;
  };
  static constexpr Sign kSigns[]{{"$", "dollar", "dollars"}, {"\u00A5", "yen", "yen"}, {"\u20A9", "won", "won"}};
  for (const Sign& s : kSigns) {
    if (t.empty() || !t[0].starts_with(s.sign)) continue;
    const std::string_view a = t[0].substr(s.sign.size());
    std::vector<Matcher> scale;
    for (std::size_t i = 1; i < t.size(); ++i) scale.push_back(saying(t[i]));
    const bool one = a == "1" && t.size() == 1;
    const Matcher currency = saying(one ? s.one : s.many);
    std::vector<Matcher> ways;
    const auto with = [&](Matcher number) {
      std::vector<Matcher> pieces{std::move(number)};
      pieces.insert(pieces.end(), scale.begin(), scale.end());
      pieces.push_back(currency);
      return sequence(std::move(pieces));
    };
    if (isInteger(a)) ways.push_back(with(integer(a, kQuantity)));
    if (isDecimal(a)) {
      ways.push_back(with(decimalNumber(a)));
      const std::size_t point = a.find('.');
      const std::string_view dollars = a.substr(0, point);
      std::string_view cents = a.substr(point + 1);
      if (t.size() == 1 && !dollars.empty() && s.sign == "$" && cents.size() >= 2) {
        while (cents.size() > 1 && cents.front() == '0') cents.remove_prefix(1);
        const Matcher c = integer(cents, kQuantity);
        const Matcher centWord = saying(cents == "1" ? "cent" : "cents");
        const Matcher d = sequence({integer(dollars, kQuantity), saying(dollars == "1" ? "dollar" : "dollars")});
        ways.push_back(sequence({d, c, centWord}));
        ways.push_back(sequence({d, c}));
        if (dollars == "0") ways.push_back(sequence({c, centWord}));
      }
    }
    return anyOf(std::move(ways));
  }
  return tokenwise(written, Kind::money);
}

// "5 kg", "-5 °C", "2.5 km/h": the number, then the unit as said.
Matcher measured(std::string_view written) {
  const std::size_t space = written.find(' ');
  if (space == std::string_view::npos) return tokenwise(written, Kind::measure);
  const std::string_view number = written.substr(0, space);
  if (!isInteger(number) && !isDecimal(number)) return tokenwise(written, Kind::measure);
  return sequence({quantity(number), unit(unicode::trim(written.substr(space + 1)))});
}

// "May 1 2020": also "the first of may twenty twenty" and "may the first".
Matcher dated(std::string_view written) {
  const std::vector<std::string_view> t = tokens(written);
  std::vector<Matcher> ways{tokenwise(written, Kind::date)};
  if (t.size() >= 2 && t.size() <= 3 && !hasDigit(t[0]) && isInteger(t[1])) {
    const Matcher day = integer(t[1], {false, false, true, false});
    std::vector<Matcher> dayFirst{saying("the"), day, saying("of"), saying(t[0])};
    std::vector<Matcher> theDay{saying(t[0]), saying("the"), day};
    if (t.size() == 3) {
      dayFirst.push_back(token(t[2], Kind::date));
      theDay.push_back(token(t[2], Kind::date));
    }
    ways.push_back(sequence(std::move(dayFirst)));
    ways.push_back(sequence(std::move(theDay)));
  }
  return anyOf(std::move(ways));
}

// Digits said one by one, by twos or doubled, "dot" for a point and "plus"
// for the sign before a country code; the hyphens and spaces that group a
// number are not said, and words written as words are said as written.
Matcher dialled(std::string_view written) {
  std::vector<Matcher> pieces;
  std::string digits;
  const auto flush = [&] {
    if (!digits.empty()) pieces.push_back(inGroups(digits, true));
    digits.clear();
  };
  std::string_view before;
  for (std::string_view t : tokens(written)) {
    if (!hasDigit(t) && t != "+") {
      flush();
      // The social security number's label is written with its verb,
      // said or not ("ssn one two three ..." is "ssn is 123-45-6789").
      const bool labelVerb = t == "is" && (before == "ssn" || before == "SSN");
      pieces.push_back(labelVerb ? anyOf({saying(t), saying("")}) : saying(t));
      before = t;
      continue;
    }
    before = t;
    for (char c : t) {
      if (isAsciiDigit(c)) {
        digits += c;
      } else if (c == '.') {
        flush();
        pieces.push_back(saying("dot"));
      } else if (c == '+') {
        flush();
        pieces.push_back(saying("plus"));
      }
    }
    // A country code is said apart from the number after it.
    if (t.starts_with('+')) flush();
  }
  flush();
  return sequence(std::move(pieces));
}

}  // namespace

bool reads_back(std::string_view spoken, std::string_view written, Kind kind) {
  if (!hasDigit(written)) return true;
  const Words said = canonical(spoken);
  switch (kind) {
    case Kind::money: return sayable(amount(written), said);
    case Kind::measure: return sayable(anyOf({measured(written), tokenwise(written, kind)}), said);
    case Kind::date: return sayable(dated(written), said);
    case Kind::telephone: return sayable(anyOf({dialled(written), tokenwise(written, kind)}), said);
    default: return sayable(tokenwise(written, kind), said);
  }
}

}  // namespace textnorm::itn::en::read_back
