/*
 * Spells integers in Japanese romaji, grouping the digits in fours. number_to_words handles zero
 * and the sign. unsigned_to_words peels off the kei, oku and man groups from the top down, and
 * chunk_to_words reads each group of 0 to 9999, using the sound-changed forms for some hundreds
 * and thousands. Both unsigned_to_words and chunk_to_words return empty text for 0, so
 * number_to_words is the only place "zero" is produced.
 */
#include "textnorm/src/tn/ja/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::ja {

namespace {

// The table is indexed by digit value, with "yon" for 4 and "nana" for 7. spell_digits uses the
// same words.
constexpr DigitWords kDigits{"zero", "ichi", "ni", "san", "yon", "go", "roku", "nana", "hachi", "kyuu"};

constexpr std::uint64_t kMan = 10'000ULL;
constexpr std::uint64_t kOku = 100'000'000ULL;
// 10^12, which is one man of oku. Numbers from here up to kKei count their oku in two groups.
constexpr std::uint64_t kManOku = 1'000'000'000'000ULL;
constexpr std::uint64_t kKei = 10'000'000'000'000'000ULL;

// Callers pass one digit, 1 to 9. A thousand alone is "sen", and 3 and 8 take the fused forms
// "sanzen" and "hassen".
std::string thousands(std::uint32_t d) {
  if (d == 1) return "sen";
  if (d == 3) return "sanzen";
  if (d == 8) return "hassen";
  return std::string(kDigits[d]) + " sen";
}

// Like thousands: 1 is bare "hyaku", and 3, 6 and 8 have fused forms.
std::string hundreds(std::uint32_t d) {
  if (d == 1) return "hyaku";
  if (d == 3) return "sanbyaku";
  if (d == 6) return "roppyaku";
  if (d == 8) return "happyaku";
  return std::string(kDigits[d]) + " hyaku";
}

}  // namespace

// Example 3608: "sanzen", then 608 gives hundreds(6) = "roppyaku", then r = 8 gives "hachi", so
// the result is "sanzen roppyaku hachi". For 15 the tens digit of 1 is plain "juu" with no "ichi",
// giving "juu go".
std::string chunk_to_words(std::uint32_t n) {
  std::vector<std::string> parts;
  if (n >= 1000) parts.push_back(thousands((n / 1000) % 10));
  if (n % 1000 >= 100) parts.push_back(hundreds((n % 1000) / 100));
  const std::uint32_t r = n % 100;
  if (r >= 10 && r <= 19) parts.emplace_back("juu");
  if (r >= 20) parts.push_back(std::string(kDigits[r / 10]) + " juu");
  if (r % 10 != 0) parts.emplace_back(kDigits[r % 10]);
  return join_words(parts);
}

std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  // From 10^16 on the next group word, kei, counts up to 1844.
  if (n >= kKei) {
    parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n / kKei)) + " kei");
    n %= kKei;
  }
  // After the kei step n is below 10^16, so n / kOku is at most 9999 9999 and needs at most the
  // man and plain groups below.
  if (n >= kOku) {
    std::vector<std::string> count;
    std::uint64_t rest = n / kOku;
    // Example 3×10^12 + 5×10^8: rest = 30005, which gives "san man", then rest % kMan = 5 gives
    // "go", so the result is "san man go oku".
    if (n >= kManOku) {
      count.push_back(chunk_to_words(static_cast<std::uint32_t>(n / kManOku)) + " man");
      rest %= kMan;
    }
    // A count whose low group is zero, such as exactly 10^12, skips the empty chunk and reads
    // "ichi man oku".
    if (rest != 0) count.push_back(chunk_to_words(static_cast<std::uint32_t>(rest)));
    parts.push_back(join_words(count) + " oku");
    n %= kOku;
  }
  if (n >= kMan) {
    parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n / kMan)) + " man");
    n %= kMan;
  }
  if (n != 0) parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n)));
  return join_words(parts);
}

// Zero is handled only here. Negatives read their magnitude after "mainasu".
std::string number_to_words(std::int64_t n) {
  if (n == 0) return std::string(kDigits[0]);
  if (n < 0) return "mainasu " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

// Each ASCII digit is replaced by its word from kDigits.
std::string spell_digits(std::string_view text) { return spell_ascii_digits(text, kDigits); }

}  // namespace textnorm::tn::ja
