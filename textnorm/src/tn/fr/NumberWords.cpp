/*
 * Spells French integers as words with the long scale: million, milliard, billion, billiard,
 * trillion. unsigned_to_words divides by each scale in turn and passes the remainder on, then
 * speaks "mille" and the last group. chunk_to_words reads one group of 0 to 999, and two_digit
 * reads what is left below a hundred, with the vigesimal forms from 70 to 99. "cents" takes its s
 * only in the last group, which is the only one called with plural_allowed set. number_to_words
 * adds "zero" and "moins".
 */
#include "textnorm/src/tn/fr/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::fr {

namespace {

// Also serves 61 to 79 through r - 60 and 81 to 99 through r - 80.
constexpr std::array<std::string_view, 20> kUnder20{
    "zero", "un",   "deux",  "trois",    "quatre",   "cinq",  "six",   "sept",     "huit",     "neuf",
    "dix",  "onze", "douze", "treize",   "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// Covers 20 to 60, indexed by r / 10 - 2.
constexpr std::array<std::string_view, 5> kTens{"vingt", "trente", "quarante", "cinquante", "soixante"};

struct Scale {
  std::uint64_t value;
  std::string_view name;
};

constexpr std::array<Scale, 5> kLargeScales{{
    {1'000'000'000'000'000'000ULL, "trillion"},
    {1'000'000'000'000'000ULL, "billiard"},
    {1'000'000'000'000ULL, "billion"},
    {1'000'000'000ULL, "milliard"},
    {1'000'000ULL, "million"},
}};

std::string two_digit(std::uint32_t r) {
  if (r < 20) return std::string(kUnder20[r]);
  if (r < 70) {
    const std::string tens(kTens[r / 10 - 2]);
    const std::uint32_t u = r % 10;
    if (u == 0) return tens;
    // A one after twenty, thirty, forty, fifty or sixty is joined by "et": 21 reads "vingt et un".
    if (u == 1) return tens + " et un";
    return tens + "-" + std::string(kUnder20[u]);
  }
  if (r == 70) return "soixante-dix";
  // 72 to 79 read "soixante-" plus 12 to 19, so 75 reads "soixante-quinze".
  if (r == 71) return "soixante et onze";
  if (r < 80) return "soixante-" + std::string(kUnder20[r - 60]);
  if (r == 80) return "quatre-vingts";
  // After 80 no "et" is used: 81 reads "quatre-vingt-un" and 91 reads "quatre-vingt-onze".
  return "quatre-vingt-" + std::string(kUnder20[r - 80]);
}

}  // namespace

// 300 reads "trois cents" when plural_allowed is set and "trois cent" otherwise. 320 always reads
// "trois cent vingt", and 100 to 199 start with a bare "cent".
std::string chunk_to_words(std::uint32_t g, bool plural_allowed) {
  const std::uint32_t r = g % 100;
  std::string out;
  if (g >= 200) {
    out = std::string(kUnder20[(g / 100) % 10]) + (plural_allowed && r == 0 ? " cents" : " cent");
  } else if (g >= 100) {
    out = "cent";
  }
  if (r != 0) {
    if (!out.empty()) out += ' ';
    out += two_digit(r);
  }
  return out;
}

std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  for (const Scale& s : kLargeScales) {
    if (n < s.value) continue;
    // Each scale is 1000 times the one below it, so q is at most 999 (at most 18 at trillion) and
    // fits one chunk.
    const auto q = static_cast<std::uint32_t>(n / s.value);
    // A count of one reads "un million"; any other count adds "s", so 200 million reads "deux cent
    // millions".
    parts.push_back(q == 1 ? "un " + std::string(s.name) : chunk_to_words(q, false) + " " + std::string(s.name) + "s");
    n %= s.value;
  }
  if (n >= 1000) {
    const auto q = static_cast<std::uint32_t>(n / 1000);
    // "mille" takes neither "un" nor "s", so 1000 reads "mille" and 2000 reads "deux mille".
    parts.push_back(q == 1 ? "mille" : chunk_to_words(q, false) + " mille");
    n %= 1000;
  }
  // Nothing follows the last group, so "cents" and "quatre-vingts" keep their s
  // ("deux mille trois cents").
  if (n != 0) parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n), true));
  return join_words(parts);
}

std::string number_to_words(std::int64_t n) {
  // Zero is handled here because unsigned_to_words(0) produces no words.
  if (n == 0) return std::string(kUnder20[0]);
  // Works on the unsigned magnitude, so the smallest int64 value is read without negating it as a
  // signed number.
  if (n < 0) return "moins " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
  // Hands spell_ascii_digits the ten digit words, ordered from 0 to 9.
  return spell_ascii_digits(text, {"zero", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"});
}

}  // namespace textnorm::tn::fr
