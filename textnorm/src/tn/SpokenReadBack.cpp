#include "textnorm/src/tn/SpokenReadBack.h"

#include "textnorm/src/itn/SpokenUnits.h"
#include "textnorm/src/tn/WrittenNumbers.h"

#include <algorithm>

namespace textnorm::tn {

namespace {

bool hasDigit(std::string_view text) { return !itn::digitRuns(text).empty(); }

bool inRange(std::string_view digits, std::int64_t low, std::int64_t high) {
  const std::optional<std::int64_t> value = itn::plainValue(digits);
  return value && *value >= low && *value <= high;
}

// The readings of one number written as `digits` (no marks): its count,
// digit by digit, and as a year.
void addValueReadings(std::vector<std::string>& out, const RouteWords& words, std::string_view written,
                      bool digitByDigit) {
  const std::string ascii = itn::asciiDigits(written);
  if (const std::optional<std::int64_t> value = itn::plainValue(written)) {
    out.push_back(words.count(*value));
    if (words.year != nullptr && *value >= 1000 && *value <= 2999) {
      out.push_back(words.year(static_cast<std::uint32_t>(*value)));
    }
    if (!words.hundred.empty() && *value >= 1100 && *value <= 1999 && *value % 1000 >= 100) {
      std::string inHundreds = words.count(*value / 100) + " " + std::string(words.hundred);
      if (*value % 100 != 0) inHundreds += " " + words.count(*value % 100);
      out.push_back(std::move(inHundreds));
    }
    if (words.moreReadings != nullptr) words.moreReadings(*value, out);
  }
  if (digitByDigit) out.push_back(words.digits(ascii));
}

void addOrdinalReading(std::vector<std::string>& out, const RouteWords& words, std::int64_t value) {
  if (words.ordinal == nullptr || words.ordinalEnding.empty()) return;
  if (std::optional<std::string> ordinal = words.ordinal(std::to_string(value) + std::string(words.ordinalEnding))) {
    out.push_back(std::move(*ordinal));
  }
}

// A day and a month, and maybe a year of two or four digits: "24.12.",
// "12.05.1990", "12/05/90". A decimal is one only with the full stop after
// it ("24.12." but not "24.12"), a series of versions not ("3.2.1").
bool isDate(const WrittenNumber& number, std::string_view run, std::string_view token) {
  const auto& pieces = number.pieces;
  if (pieces.size() < 2 || pieces.size() > 3 || !inRange(pieces[0], 1, 31) || !inRange(pieces[1], 1, 12)) return false;
  if (pieces.size() == 3) return pieces[2].size() == 2 || pieces[2].size() == 4;
  if (number.kind == WrittenKind::slashed) return true;
  if (number.kind != WrittenKind::decimal) return false;
  const std::size_t after = static_cast<std::size_t>(run.data() - token.data()) + run.size();
  return after < token.size() && token[after] == '.';
}

// The day and the month of a date: also their ordinals, and the month's
// name.
void addDatePartReadings(std::vector<std::string>& out, const RouteWords& words, std::string_view written, bool month) {
  const std::optional<std::int64_t> value = itn::plainValue(written);
  if (!value) return;
  addOrdinalReading(out, words, *value);
  if (month && !words.months[static_cast<std::size_t>(*value - 1)].empty()) {
    out.emplace_back(words.months[static_cast<std::size_t>(*value - 1)]);
  }
}

// True when `words` stands in `text` with white space or the text's ends
// on both sides.
bool hasWholeWords(std::string_view text, std::string_view words) {
  for (std::size_t at = text.find(words); at != std::string_view::npos; at = text.find(words, at + 1)) {
    const std::size_t end = at + words.size();
    if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ')) return true;
  }
  return false;
}

// The whole part and the digits of a run of one to three digits, one point
// or comma and three digits ("12,999", "1.500"); nothing for any other run.
std::optional<std::pair<std::string_view, std::string_view>> oneGroupOfThree(std::string_view run) {
  const std::size_t mark = run.find_first_of(".,");
  if (mark == std::string_view::npos || mark == 0 || mark > 3 || run.size() != mark + 4) return std::nullopt;
  const std::string_view whole = run.substr(0, mark);
  const std::string_view rest = run.substr(mark + 1);
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(rest)) return std::nullopt;
  return std::pair{whole, rest};
}

bool saysItsOnePlainNumber(std::string_view span, std::string_view spoken, const RouteWords& words) {
  const std::vector<std::string_view> runs = itn::digitRuns(span, true);
  if (runs.size() != 1) return false;
  const std::string_view run = runs.front();
  if (run.size() > 18 || !std::all_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::optional<std::int64_t> value = itn::plainValue(run);
  return value && (hasWholeWords(spoken, words.count(*value)) || hasWholeWords(spoken, words.digits(run)));
}

}  // namespace

std::vector<std::string> plainReadings(const RouteWords& words, std::string_view run, std::string_view token) {
  if (run.starts_with('-')) run.remove_prefix(1);
  std::vector<std::string> out;
  const std::optional<std::int64_t> value = itn::plainValue(run);
  if (!value || token != run || readWritten(run).kind != WrittenKind::count) return out;
  out.push_back(words.count(*value));
  // One digit is its count.
  if (run.size() > 1 && run.find_first_of(".,  ") == std::string_view::npos) {
    out.push_back(words.digits(itn::asciiDigits(run)));
  }
  return out;
}

std::vector<std::string> countReadings(const RouteWords& words, std::string_view run, std::string_view token) {
  if (run.starts_with('-')) run.remove_prefix(1);
  const WrittenNumber number = readWritten(run);
  std::vector<std::string> out;
  if (number.kind == WrittenKind::colon && number.pieces.size() == 2 && number.pieces[1].size() == 2 &&
      inRange(number.pieces[0], 0, 23) && inRange(number.pieces[1], 0, 59)) {
    out.push_back(words.clock(static_cast<std::uint32_t>(*itn::plainValue(number.pieces[0])),
                              static_cast<std::uint32_t>(*itn::plainValue(number.pieces[1]))));
  }
  if (number.kind == WrittenKind::decimal && number.pieces.size() == 2 && number.pieces[0] == "0" &&
      number.pieces[1].size() == 2 && number.pieces[1] != "00") {
    const std::string cents = words.count(*itn::plainValue(number.pieces[1]));
    for (std::string_view unit : words.minorUnits) out.push_back(cents + " " + std::string(unit));
  }
  if (number.kind != WrittenKind::count) return out;
  const std::optional<std::int64_t> value = itn::plainValue(run);
  const bool plainDigits = value && run.find_first_of(".,  ") == std::string_view::npos;
  // Groups may be a telephone number's ("+34 912 345 678"), said digit by
  // digit: every digit comes back.
  addValueReadings(out, words, run, true);
  // "3.", "1er", "21.º": the written word says what ordinal it is; a date
  // may say its day as an ordinal without one ("march 3" "dritter maerz").
  if (words.ordinal != nullptr && plainDigits && token != run) {
    if (std::optional<std::string> ordinal = words.ordinal(token)) out.push_back(std::move(*ordinal));
  }
  if (plainDigits) addOrdinalReading(out, words, *value);
  return out;
}

std::vector<std::vector<std::string>> pieceReadings(const RouteWords& words, std::string_view run,
                                                    std::string_view token) {
  if (run.starts_with('-')) run.remove_prefix(1);
  const WrittenNumber number = readWritten(run);
  const bool date = isDate(number, run, token);
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < number.pieces.size(); ++i) {
    const std::string_view piece = number.pieces[i];
    std::vector<std::string> readings;
    const bool leadingZero = piece.size() > 1 && piece.front() == '0';
    if (date && i < 2) {
      addValueReadings(readings, words, piece, true);
      addDatePartReadings(readings, words, piece, i == 1);
      out.push_back(std::move(readings));
      continue;
    }
    switch (number.kind) {
      case WrittenKind::count:
        // One mark before three digits groups thousands in one language
        // and parts decimals in another ("12,999 €" is twelve euros and
        // more in German): the digits may be said either way.
        if (const std::optional<std::pair<std::string_view, std::string_view>> parts = oneGroupOfThree(run)) {
          addValueReadings(readings, words, parts->first, false);
          out.push_back(std::move(readings));
          out.push_back({words.digits(itn::asciiDigits(parts->second)), words.count(*itn::plainValue(parts->second))});
          return out;
        }
        return {};
      case WrittenKind::decimal:
        if (i == 0) {
          addValueReadings(readings, words, piece, piece.find_first_of(".,  ") == std::string_view::npos);
        } else {
          // The decimals digit by digit, or as a count where that keeps
          // every digit; two decimals also where they are cents or minutes
          // ("3,05 €" "drei euro fuenf", "8.05 Uhr").
          readings.push_back(words.digits(itn::asciiDigits(piece)));
          if (!leadingZero || piece.size() == 2) readings.push_back(words.count(*itn::plainValue(piece)));
          // One decimal of an amount is said as its tens of cents ("5,5 €"
          // "fuenf euro und fuenfzig cent").
          if (piece.size() == 1) readings.push_back(words.count(*itn::plainValue(piece) * 10));
          // Cents with their name, which may be a number word too (French
          // "cinquante cents").
          if (piece.size() == 2 && piece != "00") {
            for (std::string_view unit : words.minorUnits) {
              readings.push_back(words.count(*itn::plainValue(piece)) + " " + std::string(unit));
            }
          }
          // No cents are not said ("5,00 €" "fuenf euro").
          if (piece == "00") readings.emplace_back();
        }
        break;
      case WrittenKind::colon:
        addValueReadings(readings, words, piece, true);
        // Full hours are said without their minutes ("ocho en punto").
        if (i == 1 && piece == "00") readings.emplace_back();
        break;
      case WrittenKind::series:
      case WrittenKind::slashed:
        addValueReadings(readings, words, piece, true);
        break;
      case WrittenKind::joined:
        // Every digit of a code or a telephone number comes back.
        readings.push_back(words.digits(itn::asciiDigits(piece)));
        if (!leadingZero) addValueReadings(readings, words, piece, false);
        // The minutes of a clock time in a range ("9:05-17:00"): their count,
        // and nothing for a full hour.
        if (i > 0 && *(piece.data() - 1) == ':') {
          if (leadingZero) addValueReadings(readings, words, piece, false);
          if (piece == "00") readings.emplace_back();
        }
        break;
    }
    out.push_back(std::move(readings));
  }
  return out;
}

std::vector<std::string> joinCountedMonths(std::vector<std::string> words, std::string_view counter,
                                           std::string (*count)(std::int64_t value)) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] != counter) continue;
    for (std::int64_t month = 12; month >= 1; --month) {
      const std::vector<std::string> said = itn::foldedWords(count(month));
      if (said.size() > i ||
          !std::equal(said.begin(), said.end(), words.begin() + static_cast<std::ptrdiff_t>(i - said.size()))) {
        continue;
      }
      std::string joined;
      for (const std::string& word : said) joined += word;
      const auto first = words.begin() + static_cast<std::ptrdiff_t>(i - said.size());
      *first = joined + std::string(counter);
      words.erase(first + 1, words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      i -= said.size();
      break;
    }
  }
  return words;
}

NumeralSet numeralUnitsOf(const RouteWords& words) {
  NumeralSet set;
  for (std::int64_t n = 0; n <= 1000; ++n) {
    for (std::string& unit : words.units(words.count(n))) set.insert(std::move(unit));
  }
  for (std::string_view word : words.joiningWords) {
    if (const auto it = set.find(word); it != set.end()) set.erase(it);
  }
  return set;
}

bool saysNumbersOf(std::string_view span, std::string_view spoken, const RouteForms& forms) {
  if (!hasDigit(span)) return true;
  if (markBetweenWords(spoken) && !markBetweenWords(span)) return false;
  if (saysItsOnePlainNumber(span, spoken, forms.words)) return true;
  return itn::readsBack(spoken, span, forms.plain) || itn::readsBack(spoken, span, forms.full);
}

}  // namespace textnorm::tn
