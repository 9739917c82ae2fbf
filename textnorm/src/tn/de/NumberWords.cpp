/*
 * Turns integers into German number words. two_digit_to_words covers 1 to 99 and chunk_to_words
 * builds 0 to 999 from a hundreds word plus that. unsigned_to_words takes off each scale from a
 * trillion down to a million, then thousands and the rest, and hands the pieces to join_words.
 * number_to_words adds the words for zero and for the sign. The tables hold the stems, and
 * kCompoundUnit gives the short "ein" that compounds take.
 */
#include "textnorm/src/tn/de/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::de {

namespace {

constexpr std::array<std::string_view, 13> kSmall{"null", "eins", "zwei",   "drei", "vier", "fuenf", "sechs",
                                                  "sieben", "acht", "neun", "zehn", "elf",  "zwoelf"};
// Index 0 is empty and 1 is "ein", not "eins", because these stems stand inside compounds: 21
// gives "einundzwanzig" and 100 gives "einhundert".
constexpr std::array<std::string_view, 10> kCompoundUnit{"",      "ein",    "zwei", "drei", "vier",
                                                         "fuenf", "sechs",  "sieben", "acht", "neun"};
constexpr std::array<std::string_view, 7> kTeens{"dreizehn", "vierzehn", "fuenfzehn", "sechzehn",
                                                 "siebzehn", "achtzehn", "neunzehn"};
constexpr std::array<std::string_view, 8> kTens{"zwanzig", "dreissig", "vierzig", "fuenfzig",
                                                "sechzig", "siebzig",  "achtzig", "neunzig"};

struct Scale {
  std::uint64_t value;
  std::string_view singular;
  std::string_view plural;
};

// Above a billion the long scale continues: billiarde (10^15), trillion (10^18).
constexpr std::array<Scale, 5> kScales{{
    {1'000'000'000'000'000'000ULL, "trillion", "trillionen"},
    {1'000'000'000'000'000ULL, "billiarde", "billiarden"},
    {1'000'000'000'000ULL, "billion", "billionen"},
    {1'000'000'000ULL, "milliarde", "milliarden"},
    {1'000'000ULL, "million", "millionen"},
}};

}  // namespace

std::string two_digit_to_words(std::uint8_t a) {
  if (a == 0 || a > 99) return {};
  if (a <= 12) return std::string(kSmall[a]);
  if (a <= 19) return std::string(kTeens[a - 13]);
  // a / 10 - 2 maps the tens digits 2 to 9 onto indexes 0 to 7. For 47 that is kTens[2] "vierzig",
  // and with unit 7 the result is "siebenundvierzig".
  const std::string_view tens = kTens[a / 10 - 2];
  if (a % 10 == 0) return std::string(tens);
  return std::string(kCompoundUnit[a % 10]) + "und" + std::string(tens);
}

std::string chunk_to_words(std::uint32_t g) {
  std::string out;
  // Only the hundreds digit is read here, so callers pass a group below 1000. For example, 305
  // gives "dreihundert" followed by "fuenf", and 0 gives the empty text.
  if (g >= 100) out = std::string(kCompoundUnit[(g / 100) % 10]) + "hundert";
  if (g % 100 != 0) out += two_digit_to_words(static_cast<std::uint8_t>(g % 100));
  return out;
}

std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  // Scales run largest first, and each remainder is smaller than the next scale, so every quotient
  // below a trillion stays under 1000. A quotient of 1 reads "eine million", and 2'000'005 gives
  // the parts "zwei millionen" and "fuenf".
  for (const Scale& s : kScales) {
    if (n < s.value) continue;
    const auto q = static_cast<std::uint32_t>(n / s.value);
    parts.push_back(q == 1 ? "eine " + std::string(s.singular) : chunk_to_words(q) + " " + std::string(s.plural));
    n %= s.value;
  }
  if (n >= 1000) {
    const auto q = static_cast<std::uint32_t>(n / 1000);
    const std::string thousands = q == 1 ? "eintausend" : chunk_to_words(q) + "tausend";
    const auto r = static_cast<std::uint32_t>(n % 1000);
    // A remainder of 1 to 99 joins the thousands in one word (1021 gives
    // "eintausendeinundzwanzig"). A remainder of 100 or more is its own part (1200 gives
    // "eintausend" and "zweihundert").
    if (r >= 1 && r <= 99) {
      parts.push_back(thousands + two_digit_to_words(static_cast<std::uint8_t>(r)));
    } else {
      parts.push_back(thousands);
      if (r != 0) parts.push_back(chunk_to_words(r));
    }
  } else if (n >= 1) {
    parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n)));
  }
  return join_words(parts);
}

std::string number_to_words(std::int64_t n) {
  // Zero needs this case because unsigned_to_words(0) collects no parts.
  if (n == 0) return std::string(kSmall[0]);
  if (n < 0) return "minus " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) {
  // Each ASCII digit is said by its own word; the list is indexed by digit value, zero first.
  return spell_ascii_digits(text, {"null", "eins", "zwei", "drei", "vier", "fuenf", "sechs", "sieben", "acht", "neun"});
}

}  // namespace textnorm::tn::de
