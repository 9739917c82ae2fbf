/*
 * Spells Spanish integers as words. unsigned_to_words walks the large scales from trillon down,
 * turning each quotient into "un <singular>" or "<count> <plural>" and passing the remainder on to
 * the next scale. count_to_words speaks those counts and the final remainder under a million,
 * putting "mil" between two chunks. chunk_to_words reads one group of 0 to 999, and two_digit
 * reads what is left below a hundred. number_to_words adds "cero" and "menos" around it, and
 * join_words puts the parts together.
 */
#include "textnorm/src/tn/es/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::es {

namespace {

// Indexed directly by value, 0 to 29, because Spanish writes 16 to 29 as single words; two_digit
// needs a tens word only from 30 up.
constexpr std::array<std::string_view, 30> kUnder30{
    "cero",       "uno",        "dos",        "tres",         "cuatro",       "cinco",       "seis",
    "siete",      "ocho",       "nueve",      "diez",         "once",         "doce",        "trece",
    "catorce",    "quince",     "dieciseis",  "diecisiete",   "dieciocho",    "diecinueve",  "veinte",
    "veintiuno",  "veintidos",  "veintitres", "veinticuatro", "veinticinco",  "veintiseis",  "veintisiete",
    "veintiocho", "veintinueve"};
// Indexed by r / 10 - 3, so 30 gives "treinta" at 0 and 90 gives "noventa" at 6.
constexpr std::array<std::string_view, 7> kTens{"treinta", "cuarenta", "cincuenta", "sesenta",
                                                "setenta", "ochenta",  "noventa"};
// Indexed by the hundreds digit minus 1. A bare 100 never reaches this table, because
// chunk_to_words returns "cien" first; 101 to 199 use "ciento".
constexpr std::array<std::string_view, 9> kHundreds{"ciento",       "doscientos",  "trescientos",
                                                    "cuatrocientos", "quinientos", "seiscientos",
                                                    "setecientos",  "ochocientos", "novecientos"};

// A count of one is said "un <singular>", and any other count is said "<count> <plural>".
struct Scale {
  std::string_view singular;
  std::uint64_t value;
  std::string_view plural;
};

// Counts of these scales reach 999,999; a count of a thousand or more is said
// with "mil" ("mil millones" is 10^9).
constexpr std::array<Scale, 3> kLargeScales{{
    {"trillon", 1'000'000'000'000'000'000ULL, "trillones"},
    {"billon", 1'000'000'000'000ULL, "billones"},
    {"millon", 1'000'000ULL, "millones"},
}};

// Takes r from 0 to 99; 45 gives kTens[1] "cuarenta" plus " y cinco". 0 would give "cero", but
// chunk_to_words never passes it.
std::string two_digit(std::uint32_t r) {
  if (r < 30) return std::string(kUnder30[r]);
  std::string out(kTens[r / 10 - 3]);
  if (r % 10 != 0) out += " y " + std::string(kUnder30[r % 10]);
  return out;
}

// 1 to 999,999: "mil" alone for one thousand, "<group> mil" for more.
std::string count_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  // Below 1000 only the chunk itself is pushed, so 7 gives just "siete".
  if (n >= 1000) {
    // With n at most 999,999, q is at most 999 and fits one chunk; 21,000 gives q = 21, which
    // reads "veintiuno mil".
    const auto q = static_cast<std::uint32_t>(n / 1000);
    parts.push_back(q == 1 ? "mil" : chunk_to_words(q) + " mil");
  }
  // An exact thousand leaves n % 1000 = 0, which chunk_to_words turns into the empty text.
  parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n % 1000)));
  return join_words(parts);
}

}  // namespace

// 100 gives "cien", 115 gives kHundreds[0] "ciento" plus " quince", and 300 gives "trescientos"
// with nothing added.
std::string chunk_to_words(std::uint32_t g) {
  const std::uint32_t r = g % 100;
  // Zero returns the empty text, so an empty remainder adds no word after "mil" or a scale.
  if (g < 100) return r == 0 ? std::string() : two_digit(r);
  if (g == 100) return "cien";
  std::string out(kHundreds[(g / 100) % 10 - 1]);
  if (r != 0) out += " " + two_digit(r);
  return out;
}

// 2,500,000 gives "dos millones" at the millon scale and leaves 500,000 for count_to_words, which
// reads it "quinientos mil". An input of 0 pushes no part at all.
std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  for (const Scale& s : kLargeScales) {
    if (n < s.value) continue;
    const std::uint64_t q = n / s.value;
    // 3 * 10^12 at the billon scale gives q = 3, so the part reads "tres billones"; a quotient of
    // 1 reads "un billon".
    parts.push_back(q == 1 ? "un " + std::string(s.singular) : count_to_words(q) + " " + std::string(s.plural));
    // Only the remainder is passed to the next, smaller scale, so each scale speaks its own part
    // of the value.
    n %= s.value;
  }
  // Whatever is left below a million is said with count_to_words, so 1,000,001 ends with "uno".
  if (n != 0) parts.push_back(count_to_words(n));
  return join_words(parts);
}

std::string number_to_words(std::int64_t n) {
  // Zero is handled here because unsigned_to_words(0) produces no words.
  if (n == 0) return std::string(kUnder30[0]);
  // Works on the unsigned magnitude, so the smallest int64 value is read without negating it as a
  // signed number.
  if (n < 0) return "menos " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

// Hands spell_ascii_digits the ten digit words, ordered from 0 to 9.
std::string spell_digits(std::string_view text) {
  return spell_ascii_digits(text, {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"});
}

}  // namespace textnorm::tn::es
