// Dates (month-name dates, years, decades) and clock times.

#include "textnorm/grammars/common/TokenFrame.h"
#include "textnorm/grammars/en/EnglishClasses.h"
#include "textnorm/grammars/en/EnglishNumbers.h"
#include "textnorm/grammars/en/TaggedText.h"

#include "textnorm/src/tn/en/NumberWords.h"
#include "textnorm/src/tn/en/Taggers.h"

#include <string>

namespace textnorm::grammars::en {

namespace {

// Every way the code route writes a month ("jan", "january", "sept", ...)
// in any case, optionally followed by full stops, to the month's name.
Fst monthWord() {
  std::vector<Fst> forms;
  for (std::uint32_t m = 1; m <= 12; ++m) {
    const std::string name = *tn::en::date::month_num_name(m);
    for (std::size_t length = 3; length <= name.size(); ++length) {
      const std::string written = name.substr(0, length);
      if (tn::en::date::parse_month(written) != name) continue;
      forms.push_back(sequence({anyCase(written), insert(name)}));
    }
  }
  return sequence({unite(std::move(forms)), star(erase("."))});
}

// A day of the month, 1 to 31 (a leading zero allowed), with any of the
// suffixes st, nd, rd, th after it, to its cardinal words.
Fst dayNumber() {
  StringPairs pairs;
  for (std::uint32_t d = 1; d <= 31; ++d) {
    const std::string words = tn::en::number_to_words(d);
    pairs.emplace_back(std::to_string(d), words);
    if (d < 10) pairs.emplace_back(twoDigits(d), words);
  }
  return sequence({table(pairs), star(unite({erase("st"), erase("nd"), erase("rd"), erase("th")}))});
}

// Four-digit years the code route reads as years on their own: 1000 to 2099
// but not whole hundreds.
Fst bareYear() {
  StringPairs pairs;
  for (std::uint32_t y = 1000; y <= 2099; ++y) {
    if (y % 100 != 0) pairs.emplace_back(std::to_string(y), tn::en::date::verbalize_year(y));
  }
  return table(pairs);
}

// Any four-digit year of a written date.
Fst dateYear() {
  StringPairs pairs;
  for (std::uint32_t y = 1000; y <= 2099; ++y) pairs.emplace_back(std::to_string(y), tn::en::date::verbalize_year(y));
  return table(pairs);
}

// 1980s, '80s, 80s, 1980's: the decade's reading with its last word in the plural.
Fst decade() {
  StringPairs pairs;
  auto add = [&](const std::string& digits, const std::string& reading) {
    const std::size_t space = reading.rfind(' ');
    const std::string last = space == std::string::npos ? reading : reading.substr(space + 1);
    const std::optional<std::string> plural = tn::en::date::pluralize_decade_word(last);
    if (!plural) return;
    const std::string head = space == std::string::npos ? "" : reading.substr(0, space + 1);
    // "1980s", "'80s", and the plural written with an apostrophe: "1980's".
    for (std::string_view ending : {"s", "'s"}) {
      pairs.emplace_back(digits + std::string(ending), head + *plural);
      pairs.emplace_back("'" + digits + std::string(ending), head + *plural);
    }
  };
  for (std::uint32_t y = 1000; y <= 9990; y += 10) add(std::to_string(y), tn::en::date::verbalize_year(y));
  for (std::uint32_t y = 10; y <= 90; y += 10) add(std::to_string(y), tn::en::number_to_words(y));
  return table(pairs);
}

Fst commaSeparator() { return sequence({erase(","), optionalSpaces()}); }

// A number from `low` to `high` in one or two digits ("5", "05"), to the
// words of its value; `names` gives a month's name instead.
Fst smallNumber(std::uint32_t low, std::uint32_t high, bool names) {
  StringPairs pairs;
  for (std::uint32_t n = low; n <= high; ++n) {
    const std::string words = names ? *tn::en::date::month_num_name(n) : tn::en::number_to_words(n);
    pairs.emplace_back(std::to_string(n), words);
    if (n < 10) pairs.emplace_back(twoDigits(n), words);
  }
  return table(pairs);
}

// The year of a numeric date: two digits ("05" spelled, "95" a number) or
// any four digits read as a year; what stands before it in speech first.
Fst numericYear() {
  StringPairs pairs;
  for (std::uint32_t y = 0; y <= 99; ++y) pairs.emplace_back(twoDigits(y), " " + *tn::en::date::parse_year_field(twoDigits(y)));
  for (std::uint32_t y = 0; y <= 9999; ++y) {
    const std::string digits = std::to_string(10000 + y).substr(1);
    pairs.emplace_back(digits, " " + tn::en::date::verbalize_year(y));
  }
  return table(pairs);
}

// 01/05/2020, 13.05.20, 2020-01-05, Jan/05/2020: three parts joined by the
// same separator, read month first when the first number can be a month.
std::vector<Fst> numericDates() {
  const Fst years = numericYear();
  Fst year = field("year", years);
  Fst monthNumber = field("month", smallNumber(1, 12, true));
  Fst dayOfMonth = field("day", smallNumber(1, 31, false));
  Fst lateDay = field("day", smallNumber(13, 31, false));
  Fst fourDigitYear = field("year", compose(sequence({byteRange('0', '9'), byteRange('0', '9'), byteRange('0', '9'),
                                                      byteRange('0', '9')}),
                                            years));
  // Numbers joined by points are a date only with a four-digit year or a
  // day and a month of two digits each ("13.05.20"); "2.1.90" is a version.
  const Fst twoDigits = sequence({digit(), digit()});
  std::vector<Fst> forms;
  for (std::string_view separator : {"/", "-", "."}) {
    Fst between = erase(separator);
    if (separator == ".") {
      const Fst paddedMonth = compose(twoDigits, monthNumber);
      forms.push_back(classToken("date", {paddedMonth, between, compose(twoDigits, dayOfMonth), between, year, preserveOrder()}));
      forms.push_back(classToken("date", {compose(twoDigits, lateDay), between, paddedMonth, between, year, preserveOrder()}));
      forms.push_back(classToken("date", {monthNumber, between, dayOfMonth, between, fourDigitYear, preserveOrder()}));
      forms.push_back(classToken("date", {lateDay, between, monthNumber, between, fourDigitYear, preserveOrder()}));
    } else {
      forms.push_back(classToken("date", {monthNumber, between, dayOfMonth, between, year, preserveOrder()}));
      forms.push_back(classToken("date", {lateDay, between, monthNumber, between, year, preserveOrder()}));
    }
    forms.push_back(classToken("date", {field("month", monthWord()), between, field("day", dayNumber()), between,
                                        year, preserveOrder()}));
    // The year first: the fields stand as written, and the driver's other
    // orders of them bring the month and day before the year, as spoken.
    forms.push_back(classToken("date", {fourDigitYear, between, monthNumber, between, field("day", dayNumber())}));
  }
  return forms;
}

// Hours, minutes and seconds as a time of day, as the code route's
// clock_with_seconds says them ("23:02:07" "twenty three oh two and seven
// seconds").
Fst clockWithSeconds() {
  StringPairs hours;
  for (std::uint32_t h = 0; h <= 23; ++h) {
    hours.emplace_back(std::to_string(h), tn::en::number_to_words(h));
    if (h < 10) hours.emplace_back(twoDigits(h), tn::en::number_to_words(h));
  }
  StringPairs minutes;
  StringPairs seconds;
  for (std::uint32_t n = 0; n <= 59; ++n) {
    // The words after the hour's of spell_hour_minute ("oh two"; none for 00).
    const std::string clock = tn::en::time::spell_hour_minute(1, n, false);
    minutes.emplace_back(twoDigits(n), clock.size() > 3 ? clock.substr(3) : "");
    const std::string withSeconds = tn::en::time::clock_with_seconds(1, 0, n);
    seconds.emplace_back(twoDigits(n), withSeconds.substr(withSeconds.find(" and ")));
  }
  return sequence({table(hours), cross(":", " "), table(minutes), erase(":"), table(seconds)});
}

}  // namespace

Fst dateClass() {
  Fst month = field("month", monthWord());
  Fst day = field("day", dayNumber());
  // The year's value carries what stands before it in speech: ", " when the
  // written date has a comma anywhere, else one space.
  const Fst years = dateYear();
  auto year = [&](std::string_view joiner) { return field("year", sequence({insert(joiner), years})); };
  Fst plainSeparator = spaces();
  std::vector<Fst> forms;
  // January 3 / January 3, 2020 / January 3 2020
  forms.push_back(classToken("date", {month, plainSeparator, day}));
  forms.push_back(classToken("date", {month, commaSeparator(), day}));
  forms.push_back(classToken("date", {month, plainSeparator, day, plainSeparator, year(" "), preserveOrder()}));
  forms.push_back(classToken("date", {month, plainSeparator, day, commaSeparator(), year(", "), preserveOrder()}));
  forms.push_back(classToken("date", {month, commaSeparator(), day, plainSeparator, year(", "), preserveOrder()}));
  forms.push_back(classToken("date", {month, commaSeparator(), day, commaSeparator(), year(", "), preserveOrder()}));
  // 3 January / 3 January 2020 / 3 January, 2020
  forms.push_back(classToken("date", {day, plainSeparator, month}));
  forms.push_back(classToken("date", {day, plainSeparator, month, plainSeparator, year(" "), preserveOrder()}));
  forms.push_back(classToken("date", {day, plainSeparator, month, commaSeparator(), year(", "), preserveOrder()}));
  // 2020, 1980s, '80s, 1980's
  forms.push_back(classToken("date", {field("year", bareYear())}));
  forms.push_back(classToken("date", {field("year", decade())}));
  // 1955-2011, 1785 - 1859: a span of years, said "to" as the code route's
  // range does; left to the marks, the dash would stand between the words.
  const Fst yearToken = classToken("date", {field("year", bareYear())});
  const Fst to = nameToken(cross("-", "to"));
  forms.push_back(sequence({yearToken, unite({to, sequence({someSpaces(), to, someSpaces()})}), yearToken}));
  // "Jun 1 23:02:07", "2001/05/31 21:32:44": after a month and its day or a
  // written date, a time with seconds is a timestamp's time of day, said
  // "at" as the code route says it, so that its hour and minutes are not
  // heard as the date's year.
  std::vector<Fst> dates{classToken("date", {month, plainSeparator, day}), classToken("date", {day, plainSeparator, month})};
  for (Fst& form : numericDates()) dates.push_back(form);
  forms.push_back(sequence({unite(std::move(dates)), spaces(), nameToken(sequence({insert("at "), clockWithSeconds()}))}));
  for (Fst& form : numericDates()) forms.push_back(std::move(form));
  return optimize(unite(std::move(forms)));
}

// Hours, minutes and seconds ("1:02:03"): a duration, as the code route's
// time tagger says it ("one hour two minutes and three seconds").
Fst duration() {
  // The hours may be written with one digit, minutes and seconds not.
  auto counted = [](int most, std::string_view unit, bool oneDigit) {
    StringPairs pairs;
    for (int n = 0; n <= most; ++n) {
      const std::string spoken = tn::en::number_to_words(n) + " " + std::string(unit) + (n == 1 ? "" : "s");
      pairs.emplace_back(twoDigits(n), spoken);
      if (oneDigit && n < 10) pairs.emplace_back(std::to_string(n), spoken);
    }
    return table(pairs);
  };
  return sequence({counted(23, "hour", true), erase(":"), insert(" "), counted(59, "minute", false), erase(":"),
                   insert(" and "), counted(59, "second", false)});
}

Fst timeClass() {
  StringPairs hourPairs;
  for (std::uint32_t h = 0; h <= 23; ++h) {
    hourPairs.emplace_back(std::to_string(h), tn::en::number_to_words(h));
    if (h < 10) hourPairs.emplace_back(twoDigits(h), tn::en::number_to_words(h));
  }
  Fst hour = field("hours", table(hourPairs));
  // Minutes after the colon: as spell_hour_minute reads them.
  StringPairs minutePairs;
  for (std::uint32_t m = 1; m <= 59; ++m) {
    minutePairs.emplace_back(twoDigits(m), (m < 10 ? "oh " : "") + tn::en::number_to_words(m));
  }
  Fst minutes = field("minutes", table(minutePairs));
  Fst oClock = field("minutes", cross("00", "o'clock"));
  auto meridiem = [](char letter, std::string_view letters) {
    Fst m = sequence({anyCase(std::string(1, letter)), unite({anyCase("m"), sequence({erase("."), anyCase("m"), optional(erase("."))})})});
    return field("suffix", sequence({std::move(m), insert(letters)}));
  };
  Fst suffix = sequence({optionalSpaces(), unite({meridiem('a', "AM"), meridiem('p', "PM")})});
  std::vector<Fst> forms;
  forms.push_back(classToken("time", {hour, erase(":"), minutes}));
  forms.push_back(classToken("time", {hour, erase(":"), oClock}));
  forms.push_back(classToken("time", {hour, erase(":"), minutes, suffix, preserveOrder()}));
  forms.push_back(classToken("time", {hour, erase(":00"), suffix}));
  forms.push_back(classToken("time", {hour, suffix}));
  forms.push_back(nameToken(duration()));
  return optimize(unite(std::move(forms)));
}

}  // namespace textnorm::grammars::en
