// The Spanish grammars through the grammar route: sentences in Spanish,
// texts with nothing to speak, and the round trip of generated expressions
// through the Spanish inverse normalizer, which must give back the digits.

#include "tests/textnorm/grammars/GrammarRouteChecks.h"
#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/lib/LanguageItn.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace textnorm::fst {
namespace {

// Vocabulary that checks::expectWellFormed checks Spanish tokens against: the allowed class names,
// the allowed field names, and a flag passed as it stands.
const checks::Vocabulary kSpanish{
    {"cardinal", "date", "decimal", "electronic", "fraction", "measure", "money", "ordinal", "telephone", "time"},
    {"country_code", "currency_maj", "currency_min", "day", "denominator", "domain", "extension", "fractional_part",
     "hours", "integer", "integer_part", "minutes", "month", "morphosyntactic_features", "name", "negative",
     "number_part", "numerator", "protocol", "quantity", "seconds", "suffix", "units", "username", "year", "zone"},
    true};

TEST(SpanishGrammarRoute, SpeaksSentencesInSpanish) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Tengo 5 euros.", "Tengo cinco euros."},
      {"Cuesta 12,99 €.", "Cuesta doce euros con noventa y nueve céntimos."},
      {"Cuesta $1,01.", "Cuesta un dólar con un centavo."},
      {"Son 21 € o 21 £.", "Son veintiún euros o veintiuna libras."},
      {"Solo 0,50 €.", "Solo cincuenta céntimos."},
      {"El 3 de marzo de 2024 a las 14:30.", "El tres de marzo de dos mil veinticuatro a las catorce y treinta."},
      {"Llega a la 1:05.", "Llega a la una y cinco."},
      {"El 21.º puesto, la 1.ª vez.", "El vigésimo primero puesto, la primera vez."},
      {"Hay 2.300.000 personas.", "Hay dos millones trescientos mil personas."},
      {"Hace -12 grados.", "Hace menos doce grados."},
      {"Toma 3/4 y 2 1/2.", "Toma tres cuartos y dos y un medio."},
      {"Corrió 12,5 km en 1 h.", "Corrió doce coma cinco kilómetros en una hora."},
      {"¿Tienes 5?", "¿Tienes cinco?"},
  };
  // Each written sentence must normalise to exactly the spoken string; the written text is printed
  // on a mismatch.
  for (const auto& [written, spoken] : cases) EXPECT_EQ(es::normalize(written), spoken) << written;
}

using Cases = std::vector<std::pair<std::string, std::string>>;

// Checks both the spoken output of each case and that classifying the written input gives
// well-formed tokens within the Spanish vocabulary, each verbalized.
void expectSpoken(const Cases& cases) {
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(es::normalize(written), spoken) << written;
    checks::expectWellFormed(es::CLASSIFY, es::VERBALIZE, written, kSpanish);
  }
}

TEST(SpanishGrammarRoute, SpeaksNumericDatesWithTheMonthsName) {
  expectSpoken({
      {"El 13/12/2026.", "El trece de diciembre de dos mil veintiséis."},
      {"1/2/2020", "uno de febrero de dos mil veinte"},
      {"01-02-2020", "uno de febrero de dos mil veinte"},
      {"5/3/24", "cinco de marzo de veinticuatro"},
      // Full stops make a date only before a year of four digits; a
      // thirteenth month is no date, and the slashes stay with the digits.
      {"1.2.2020", "uno de febrero de dos mil veinte"},
      {"1.2.20", "uno punto dos punto veinte"},
      {"1/13/2020", "1/13/2020"},
  });
}

TEST(SpanishGrammarRoute, SpeaksTelephoneNumbersDigitByDigit) {
  expectSpoken({
      {"Llama al (91) 123-4567.", "Llama al nueve uno uno dos tres cuatro cinco seis siete."},
      {"+34 912 345 678", "más tres cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"912-345-678 ext. 20", "nueve uno dos tres cuatro cinco seis siete ocho extensión veinte"},
      {"654-3210", "seis cinco cuatro tres dos uno cero"},
      // Grouped by spaces it is a number; a range of years and a date stay
      // what they are.
      {"912 345 678", "novecientos doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho"},
      {"1990-2000", "mil novecientos noventa a dos mil"},
      {"13-12-2026", "trece de diciembre de dos mil veintiséis"},
  });
}

TEST(SpanishGrammarRoute, SpellsElectronicAddresses) {
  expectSpoken({
      {"Escribe a ana_2@correo.es.", "Escribe a a n a guion bajo dos arroba c o r r e o punto e s."},
      {"https://www.ejemplo.es/a-b", "h t t p s dos puntos barra barra w w w punto e j e m p l o punto e s barra a guion b"},
      {"www.Tienda.com/?id=7", "w w w punto t i e n d a punto c o m barra signo de interrogación i d signo igual siete"},
      {"Mira ejemplo.es o @ana", "Mira ejemplo.es o @ana"},
  });
}

TEST(SpanishGrammarRoute, SaysDeBeforeTheCurrencyOfWholeMillions) {
  expectSpoken({
      {"Cuesta 1.000.000 €.", "Cuesta un millón de euros."},
      {"€1.000.000", "un millón de euros"},
      {"25 000 000 $", "veinticinco millones de dólares"},
      {"£2.000.000", "dos millones de libras"},
      {"3.000.000 euros", "tres millones de euros"},
      {"€5 millones", "cinco millones de euros"},
      {"2,5 millones €", "dos coma cinco millones de euros"},
      {"€1 millón", "un millón de euros"},
      {"$3 mil millones", "tres mil millones de dólares"},
      // Millions are masculine whatever the currency.
      {"£21 millones", "veintiún millones de libras"},
      // Not whole millions: the currency follows the number directly.
      {"1.500.000 €", "un millón quinientos mil euros"},
      {"21.000 €", "veintiún mil euros"},
  });
}

// A text with nothing to classify gives no classification, and normalize must then return the
// input unchanged, including spaces, tabs and non-ASCII letters.
TEST(SpanishGrammarRoute, ATextWithNothingToSpeakComesBackByteForByte) {
  for (const char* input : {"Nada que decir.", "", "  ¿Qué tal? \t", "Con 3D y A380", "año"}) {
    EXPECT_EQ(engine::apply(es::CLASSIFY.get(), input), std::nullopt) << input;
    EXPECT_EQ(es::normalize(input), input);
  }
}

// Written expressions of every class from random values; only forms the
// inverse normalizer writes as digits (numbers from 10 on, denominators it
// names in one word).
std::vector<std::string> generatedExpressions() {
  static const std::vector<std::string> kMonths{"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                                "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  static const std::vector<std::string> kUnits{"km", "m", "cm", "kg", "g", "l", "min", "%"};
  static const std::vector<std::string> kSigns{"€", "$"};
  // Fixed seed 55 makes the engine's sequence repeat on every run. The mapping of
  // uniform_int_distribution is left to each standard library, so the exact expressions can differ
  // between libraries.
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  // Inserts a dot every three digits from the right. For 1234567, the digits have size 7: i = 4
  // gives "1234.567", then i = 1 gives "1.234.567", and i = -2 stops the loop.
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
  };
  // Picks one of four magnitudes first, then a value in [10, limit], so two-digit numbers are as
  // likely as nine-digit ones. Half the results are dot-grouped.
  auto anyNumber = [&] {
    const std::uint64_t limits[] = {99, 9999, 999999, 999999999};
    const std::uint64_t n = between(10, limits[between(0, 3)]);
    return between(0, 1) ? grouped(n) : std::to_string(n);
  };
  // Pads to two digits, so 5 becomes "05". Callers here pass values from 1 up, so only minutes
  // below ten get padded.
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::string> expressions;
  // Each of the 150 rounds pushes 11 expressions, 1650 in all. These are plain, negative, decimal
  // and currency numbers, a written date, a time, an ordinal, a fraction and a measure.
  for (int i = 0; i < 150; ++i) {
    const std::string sign = kSigns[between(0, 1)];
    const std::uint64_t denominators[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 20, 30, 40};
    expressions.push_back(anyNumber());
    expressions.push_back("-" + anyNumber());
    // Decimal comma with an unpadded fractional part from 0 to 999; 0 gives a form such as "57,0".
    expressions.push_back(std::to_string(between(10, 9999)) + "," + std::to_string(between(0, 999)));
    expressions.push_back(anyNumber() + " " + sign);
    expressions.push_back(std::to_string(between(10, 99999)) + "," + two(between(10, 99)) + " " + sign);
    expressions.push_back(sign + std::to_string(between(10, 99999)) + "," + two(between(10, 99)));
    expressions.push_back(std::to_string(between(10, 31)) + " de " + kMonths[between(0, 11)] + " de " +
                          std::to_string(between(1100, 2199)));
    // Hours from 10 to 23 and minutes from 01 to 59, so the minutes are never zero.
    expressions.push_back(std::to_string(between(10, 23)) + ":" + two(between(1, 59)));
    expressions.push_back(std::to_string(between(10, 100)) + ".º");
    // A numerator said with "y" ("treinta y dos séptimos") is read back as a
    // whole number and a fraction, so numerators are one word here.
    const std::uint64_t numerator = between(0, 1) ? between(10, 29) : between(1, 9) * 10;
    // Index 0 to 13 covers all fourteen denominators.
    expressions.push_back(std::to_string(numerator) + "/" + std::to_string(denominators[between(0, 13)]));
    // The upper bound kUnits.size() - 1 is 7, the last unit, "%".
    expressions.push_back(std::to_string(between(10, 99999)) + " " + kUnits[between(0, kUnits.size() - 1)]);
  }
  return expressions;
}

TEST(SpanishGrammarRoute, GeneratedExpressionsComeBackWithTheirDigits) {
  for (const std::string& written : generatedExpressions()) {
    const std::string spoken = es::normalize(written);
    // Speaks the expression and reads it back with the Spanish inverse normalizer. Only the digits
    // of the two ends are compared, so spacing, grouping dots and words may differ.
    const std::string back = lib::normalize_with_lang(spoken, "es");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

// Numeric dates, telephone numbers, e-mail and web addresses, and amounts
// with a scale word, each with the digits the inverse normalizer writes back
// (a numeric date comes back with its month's name: its day and year).
std::vector<std::pair<std::string, std::string>> generatedAddressesAndDates() {
  // Same seed as generatedExpressions, but a separate engine, so each list repeats on its own
  // whatever order the tests run in.
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto digits = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + between(0, 9));
    return text;
  };
  auto word = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + between(0, 25));
    return text;
  };
  static const std::vector<std::string> kSeparators{"/", "-"};
  static const std::vector<std::string> kSigns{"€", "$"};
  std::vector<std::pair<std::string, std::string>> expressions;
  // Pairs each written form with its own digits. The date forms are pushed directly instead,
  // because their month comes back as a name.
  auto add = [&](const std::string& written) { expressions.emplace_back(written, checks::digitsOf(written)); };
  // Each of the 100 rounds adds six entries, 600 in all.
  for (int i = 0; i < 100; ++i) {
    const std::string separator = kSeparators[between(0, 1)];
    const std::string day = std::to_string(between(10, 28));
    const std::string year = std::to_string(between(1100, 2199));
    // Day from 10 to 28, so it is valid in every month and always two digits. The year has four
    // digits, so the expected digits are the day then the year, for example "1420" + "1999" for
    // 14-7-1999.
    expressions.emplace_back(day + separator + std::to_string(between(1, 12)) + separator + year, day + year);
    // The leading digit is 1 to 9, never zero. An example is "912-345-678", sometimes prefixed
    // with "+NN " as a country code.
    const std::string local = std::to_string(between(1, 9)) + digits(2) + "-" + digits(3) + "-" + digits(3);
    add(between(0, 1) ? "+" + std::to_string(between(10, 99)) + " " + local : local);
    add(std::to_string(between(1, 9)) + digits(2) + "-" + digits(4) + " ext. " + std::to_string(between(10, 999)));
    add(word(between(2, 6)) + "." + word(between(2, 6)) + std::to_string(between(1, 99)) + "@" + word(between(2, 6)) + ".es");
    add("https://www." + word(between(2, 6)) + ".es/" + word(between(1, 5)) + std::to_string(between(1, 9)));
    // Amount with the scale word "millones", with the sign before the digits.
    add(kSigns[between(0, 1)] + std::to_string(between(10, 999)) + " millones");
  }
  return expressions;
}

TEST(SpanishGrammarRoute, GeneratedAddressesAndDatesComeBackWithTheirDigits) {
  for (const auto& [written, digits] : generatedAddressesAndDates()) {
    const std::string spoken = es::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "es");
    EXPECT_EQ(checks::digitsOf(back), digits) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(SpanishGrammarRoute, TokensUseOnlySpanishClassesAndFieldsAndAreAllVerbalized) {
  for (const auto& [written, digits] : generatedAddressesAndDates()) {
    // Each expression is wrapped in "Son … hoy." so its tokens are checked among plain words, not
    // as a whole input.
    checks::expectWellFormed(es::CLASSIFY, es::VERBALIZE, "Son " + written + " hoy.", kSpanish);
  }
  for (const std::string& written : generatedExpressions()) {
    checks::expectWellFormed(es::CLASSIFY, es::VERBALIZE, "Son " + written + " hoy.", kSpanish);
  }
}

}  // namespace
}  // namespace textnorm::fst
