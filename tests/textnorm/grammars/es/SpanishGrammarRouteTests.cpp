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
  for (const auto& [written, spoken] : cases) EXPECT_EQ(es::normalize(written), spoken) << written;
}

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
  std::mt19937_64 random(55);
  auto between = [&](std::uint64_t low, std::uint64_t high) {
    return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
  };
  auto grouped = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
  };
  auto anyNumber = [&] {
    const std::uint64_t limits[] = {99, 9999, 999999, 999999999};
    const std::uint64_t n = between(10, limits[between(0, 3)]);
    return between(0, 1) ? grouped(n) : std::to_string(n);
  };
  auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  std::vector<std::string> expressions;
  for (int i = 0; i < 150; ++i) {
    const std::string sign = kSigns[between(0, 1)];
    const std::uint64_t denominators[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 20, 30, 40};
    expressions.push_back(anyNumber());
    expressions.push_back("-" + anyNumber());
    expressions.push_back(std::to_string(between(10, 9999)) + "," + std::to_string(between(0, 999)));
    expressions.push_back(anyNumber() + " " + sign);
    expressions.push_back(std::to_string(between(10, 99999)) + "," + two(between(10, 99)) + " " + sign);
    expressions.push_back(sign + std::to_string(between(10, 99999)) + "," + two(between(10, 99)));
    expressions.push_back(std::to_string(between(10, 31)) + " de " + kMonths[between(0, 11)] + " de " +
                          std::to_string(between(1100, 2199)));
    expressions.push_back(std::to_string(between(10, 23)) + ":" + two(between(1, 59)));
    expressions.push_back(std::to_string(between(10, 100)) + ".º");
    // A numerator said with "y" ("treinta y dos séptimos") is read back as a
    // whole number and a fraction, so numerators are one word here.
    const std::uint64_t numerator = between(0, 1) ? between(10, 29) : between(1, 9) * 10;
    expressions.push_back(std::to_string(numerator) + "/" + std::to_string(denominators[between(0, 13)]));
    expressions.push_back(std::to_string(between(10, 99999)) + " " + kUnits[between(0, kUnits.size() - 1)]);
  }
  return expressions;
}

TEST(SpanishGrammarRoute, GeneratedExpressionsComeBackWithTheirDigits) {
  for (const std::string& written : generatedExpressions()) {
    const std::string spoken = es::normalize(written);
    const std::string back = lib::normalize_with_lang(spoken, "es");
    EXPECT_EQ(checks::digitsOf(back), checks::digitsOf(written)) << written << " -> " << spoken << " -> " << back;
  }
}

TEST(SpanishGrammarRoute, TokensUseOnlySpanishClassesAndFieldsAndAreAllVerbalized) {
  for (const std::string& written : generatedExpressions()) {
    checks::expectWellFormed(es::CLASSIFY, es::VERBALIZE, "Son " + written + " hoy.", kSpanish);
  }
}

}  // namespace
}  // namespace textnorm::fst
