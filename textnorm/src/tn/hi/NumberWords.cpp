/*
 * Turns integers into romanized Hindi words. Every number below 100 has its own word in kUnder100,
 * so words are combined only at hundreds and at the Indian scales. unsigned_to_words takes kharab,
 * arab, crore, lakh and hazaar from largest down, naming each count with small_number_to_words,
 * then adds the hundreds and the rest.
 */
#include "textnorm/src/tn/hi/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::hi {

namespace {

// The index equals the value, 0 to 99.
constexpr std::array<std::string_view, 100> kUnder100{
    "shunya",    "ek",          "do",          "teen",       "chaar",       "paanch",     "chhah",
    "saat",      "aath",        "nau",         "das",        "gyaarah",     "baarah",     "terah",
    "chaudah",   "pandrah",     "solah",       "satrah",     "atthaarah",   "unees",      "bees",
    "ikkees",    "baees",       "teis",        "chaubees",   "pachchees",   "chhabees",   "sattaees",
    "atthaees",  "untees",      "tees",        "ikattees",   "battees",     "taintees",   "chautees",
    "paintees",  "chhattees",   "saintees",    "adtees",     "untaalees",   "chaalis",    "iktaalees",
    "bayaalees", "taintaalees", "chauvaalees", "paintaalees", "chhiyaalees", "saintaalees", "adtaalees",
    "unchaas",   "pachaas",     "ikyaavan",    "baavan",     "tirpan",      "chauvan",    "pachpan",
    "chhappan",  "sattaavan",   "atthaavan",   "unsath",     "saath",       "iksath",     "baasath",
    "tirsath",   "chausath",    "painsath",    "chhiyaasath", "sarsath",    "adsath",     "unhattar",
    "sattar",    "ikhattar",    "bahattar",    "tihattar",   "chauhattar",  "pachahattar", "chhihattar",
    "satahattar", "athahattar", "unyaasi",     "assi",       "ikyaasi",     "bayaasi",    "tiraasi",
    "chauraasi", "pachaasi",    "chhiyaasi",   "sataasi",    "athaasi",     "navaasi",    "nabbe",
    "ikyaanbe",  "baanbe",      "tiraanbe",    "chauraanbe", "pachaanbe",   "chhiyaanbe", "sataanbe",
    "athaanbe",  "ninyaanbe"};

struct Scale {
  std::uint64_t value;
  std::string_view word;
};

// Arab is a hundred crore and kharab a hundred arab, as Hindi speakers and
// this library's reader of spoken Hindi take them.
constexpr std::array<Scale, 5> kScales{{
    {100'000'000'000ULL, "kharab"},
    {1'000'000'000ULL, "arab"},
    {10'000'000ULL, "crore"},
    {100'000ULL, "lakh"},
    {1'000ULL, "hazaar"},
}};

}  // namespace

std::string small_number_to_words(std::uint64_t n) {
  // From 100 up the count is hundreds plus a remainder: 250 is "do sau pachaas".
  if (n < 100) return std::string(kUnder100[n]);
  // The nesting is at most a few levels deep: each level divides by 100.
  const std::uint64_t h = n / 100;
  // From 10,000 up the hundreds count passes 99 and is spelled by recursion: 12345 gives h = 123
  // and "ek sau teis sau paintaalees".
  std::vector<std::string> parts{(n < 10000 ? std::string(kUnder100[h]) : small_number_to_words(h)) + " sau"};
  if (n % 100 != 0) parts.emplace_back(kUnder100[n % 100]);
  return join_words(parts);
}

std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  for (const Scale& s : kScales) {
    // A scale larger than what remains is skipped, so zeros make no words: 10005000 gives "ek
    // crore paanch hazaar".
    if (n < s.value) continue;
    // Only the kharab count can exceed 99, since each smaller scale's count comes from a remainder
    // of the one above.
    parts.push_back(small_number_to_words(n / s.value) + " " + std::string(s.word));
    n %= s.value;
  }
  if (n > 99) {
    parts.push_back(std::string(kUnder100[n / 100]) + " sau");
    n %= 100;
  }
  if (n != 0) parts.emplace_back(kUnder100[n]);
  return join_words(parts);
}

std::string number_to_words(std::int64_t n) {
  // Zero is handled here because unsigned_to_words gives the empty text for it.
  if (n == 0) return std::string(kUnder100[0]);
  if (n < 0) return "rhin " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
  return spell_ascii_digits(text, {"shunya", "ek", "do", "teen", "chaar", "paanch", "chhah", "saat", "aath", "nau"});
}

}  // namespace textnorm::tn::hi
