// Every sentence with digits of the installed quotation collections, read to
// words by the code route of its language and written back to digits: each
// number written back must hold the value that the sentence holds at that
// place, or the number stays words. A number written back whose value the
// sentence does not hold there is a fault, a value nobody wrote.
//
// What the sentence holds is read from its own text by the tests alone: its
// digits, its Roman numerals and its number words, in their order. English
// is written back by the spoken-to-written sentence entry; German and
// Spanish, which have no such entry, by the spoken-to-written conversion of
// one expression, asked for each run of number words of the reading.

#include "tests/textnorm/corpus/InstalledQuotations.h"
#include "tests/textnorm/corpus/QuotationCollections.h"
#include "tests/textnorm/corpus/SpelledNumbers.h"
#include "tests/textnorm/corpus/WrittenNumbers.h"
#include "textnorm/dive.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textnorm::corpus {
namespace {

std::string returnedText(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

NumberMarks marksOf(const std::string& language) { return language == "en" ? kEnglishMarks : kGermanAndSpanishMarks; }

// One place of the sentence where a number stands, with the values a number
// written back there may have.
struct Place {
  std::size_t position = 0;
  std::vector<std::string> values;
  bool writtenInDigits = false;  // counted as same value or left as written
  // Digits joined by marks without a space ("2001/05/31", "21:32:44") are
  // one expression, which a reading may say in another order ("may thirty
  // first two thousand one"): its places are taken in any order.
  std::size_t expression = 0;
  // A long number or a code ("0394160") said digit by digit may come back
  // in groups of other sizes ("039-4160"): each group then takes the next
  // of its digits.
  std::string digits;
  std::size_t digitsTaken = 0;
  bool matched = false;
};

// Codes and numbers of four digits or more are said digit by digit.
bool saidDigitByDigit(const std::string& digits) { return digits.size() >= 4 || digits.starts_with('0'); }

// The places of the sentence's numbers in order: a number in digits (its
// value, the value with its scale word, and for digits around marks first
// its first group, then each further group as a number of its own, as a
// time, a date or a list says them), a Roman numeral, and each word of a run
// of number words with the values of the stretches that begin there.
std::vector<Place> placesOf(const std::string& sentence, const std::string& language) {
  std::vector<Place> places;
  std::size_t expression = 0;
  std::size_t previousEnd = std::string::npos;
  const std::vector<WrittenNumber> numbers = writtenNumbers(sentence, marksOf(language));
  for (std::size_t n = 0; n < numbers.size(); ++n) {
    const WrittenNumber& number = numbers[n];
    // A space before exactly three digits may group thousands ("100 000").
    const bool spaceGrouped = n > 0 && previousEnd + 1 == number.position && sentence[previousEnd] == ' ' &&
                              number.digits.size() == 3 && number.parts.empty() &&
                              previousEnd - numbers[n - 1].position <= 3;
    const bool joined = previousEnd != std::string::npos && previousEnd <= number.position &&
                        (spaceGrouped || sentence.find(' ', previousEnd) >= number.position);
    if (!joined) ++expression;
    previousEnd = sentence.find_first_not_of("0123456789.,", number.position);
    if (spaceGrouped) places.back().values.push_back(numbers[n - 1].value + number.digits);
    Place place{number.position, {number.value}, !spaceGrouped, expression, number.digits};
    if (!number.alternative.empty()) place.values.push_back(number.alternative);
    if (!number.parts.empty()) place.values.push_back(number.parts.front());
    places.push_back(std::move(place));
    for (std::size_t i = 1; i < number.parts.size(); ++i) {
      places.push_back({number.position + i, {number.parts[i]}, false, expression, number.parts[i]});
    }
  }
  if (language == "en") {
    for (const WrittenNumber& numeral : romanNumerals(sentence)) {
      places.push_back({numeral.position, {numeral.value}, false, ++expression, {}});
    }
  }
  for (const SpelledNumber& run : spelledNumbers(sentence, language)) {
    for (std::size_t i = 0; i < run.valuesByWord.size(); ++i) {
      places.push_back({run.position + i, run.valuesByWord[i], false, ++expression, {}});
    }
  }
  std::stable_sort(places.begin(), places.end(),
                   [](const Place& a, const Place& b) { return a.position < b.position; });
  return places;
}

// The code route answers in ASCII; the spoken-to-written conversion reads
// the number words that hold an umlaut, ß or an accent only as the language
// spells them.
constexpr std::pair<std::string_view, std::string_view> kRespelled[] = {
    {"fuenf", "fünf"},          {"zwoelf", "zwölf"},          {"dreissig", "dreißig"},      {"dieciseis", "dieciséis"},
    {"veintidos", "veintidós"}, {"veintitres", "veintitrés"}, {"veintiseis", "veintiséis"}, {"veintiun", "veintiún"},
    {"millon", "millón"}};

std::string respelled(std::string_view words) {
  std::string out;
  std::size_t at = 0;
  while (at <= words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string_view::npos) end = words.size();
    std::string word(words.substr(at, end - at));
    for (const auto& [ascii, spelled] : kRespelled) {
      for (std::size_t found = word.find(ascii); found != std::string::npos; found = word.find(ascii, found + 1)) {
        // Inside a German compound ("fuenfundzwanzig"), or the whole word.
        if (ascii == "veintiun" && word != ascii) break;
        word.replace(found, ascii.size(), spelled);
      }
    }
    out += (out.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out;
}

// The reading written back: English by its sentence entry; German and
// Spanish run by run of number words, the rest of the reading kept.
std::string writtenBack(const std::string& reading, const std::string& language) {
  if (language == "en") return returnedText(dive_normalize_sentence(reading.c_str()));
  std::string written;
  std::size_t at = 0;
  for (const SpelledNumber& run : spelledNumbers(reading, language)) {
    written.append(reading, at, run.position - at);
    written +=
        lib::normalize_with_lang(respelled(std::string_view(reading).substr(run.position, run.length)), language);
    at = run.position + run.length;
  }
  written.append(reading, at);
  return written;
}

struct Counts {
  std::size_t sameValue = 0;
  std::size_t leftAsWritten = 0;
  std::size_t differentValue = 0;
};

class CorpusNumbersReadBack : public testing::TestWithParam<QuotationCollection> {};

TEST_P(CorpusNumbersReadBack, EveryNumberComesBackWithItsValueAtItsPlaceOrAsWords) {
  const QuotationCollection& collection = GetParam();
  const std::string& language = collection.language;
  const InstalledQuotations corpus = installedQuotations(collection, std::string(PIN_FOLDER "/") + collection.pinFile);
  ASSERT_TRUE(corpus.error.empty()) << corpus.error;
  ASSERT_FALSE(corpus.sentencesWithDigits.empty());

  Counts counts;
  for (const std::string& sentence : corpus.sentencesWithDigits) {
    const std::string reading = returnedText(dive_tn_normalize_sentence_lang(sentence.c_str(), language.c_str()));
    const std::string written = writtenBack(reading, language);
    std::vector<Place> places = placesOf(sentence, language);
    // Each number written back takes the first free place that holds its
    // value (else the next of its digits), after the place the number
    // before it took or within that place's expression.
    std::size_t from = 0;
    for (const WrittenNumber& number : writtenNumbers(written, marksOf(language))) {
      const auto holdsValue = [&](const Place& place) {
        return std::find(place.values.begin(), place.values.end(), number.value) != place.values.end() ||
               (!number.alternative.empty() &&
                std::find(place.values.begin(), place.values.end(), number.alternative) != place.values.end());
      };
      const auto holdsDigits = [&](const Place& place) {
        return saidDigitByDigit(place.digits) &&
               place.digits.compare(place.digitsTaken, number.digits.size(), number.digits) == 0;
      };
      const auto start = places.begin() + static_cast<std::ptrdiff_t>(from);
      auto place = std::find_if(start, places.end(), [&](const Place& p) { return !p.matched && holdsValue(p); });
      if (place == places.end()) {
        place = std::find_if(start, places.end(), [&](const Place& p) { return !p.matched && holdsDigits(p); });
      }
      if (place != places.end()) {
        if (holdsValue(*place)) {
          place->matched = true;
        } else {
          place->digitsTaken += number.digits.size();
          place->matched = place->digitsTaken == place->digits.size();
        }
        from = static_cast<std::size_t>(place - places.begin());
        while (from > 0 && places[from - 1].expression == place->expression) --from;
        continue;
      }
      ++counts.differentValue;
      ADD_FAILURE() << "a value the sentence does not hold at its place: " << number.value
                    << "\n  sentence: " << sentence << "\n  reading: " << reading << "\n  written back: " << written;
    }
    for (const Place& place : places) {
      if (place.writtenInDigits) ++(place.matched ? counts.sameValue : counts.leftAsWritten);
    }
  }
  std::cout << "numbers of " << corpus.sentencesWithDigits.size() << " " << language << " sentences: same value "
            << counts.sameValue << ", left as written " << counts.leftAsWritten << ", different value "
            << counts.differentValue << "\n";
  EXPECT_EQ(counts.differentValue, 0U);
}

std::vector<QuotationCollection> collectionsIn(std::initializer_list<std::string_view> languages) {
  std::vector<QuotationCollection> chosen;
  for (const QuotationCollection& collection : quotationCollections()) {
    if (std::find(languages.begin(), languages.end(), collection.language) != languages.end()) {
      chosen.push_back(collection);
    }
  }
  return chosen;
}

std::string languageOf(const testing::TestParamInfo<QuotationCollection>& info) { return info.param.language; }

INSTANTIATE_TEST_SUITE_P(Languages, CorpusNumbersReadBack, testing::ValuesIn(collectionsIn({"en", "de", "es"})),
                         languageOf);

}  // namespace
}  // namespace textnorm::corpus
