/*
 * Turns integers into pinyin Chinese number words. number_to_words handles zero and the sign.
 * unsigned_to_words splits the magnitude into four-digit groups, from jing down to wan.
 * wan_group_to_words reads each group of 0 to 9999 with qian, bai and shi, putting "ling" where a
 * place is skipped.
 */
#include "textnorm/src/tn/zh/NumberWords.h"

#include "textnorm/src/tn/NumberText.h"

#include <array>

namespace textnorm::tn::zh {

namespace {

constexpr DigitWords kDigits{"ling", "yi", "er", "san", "si", "wu", "liu", "qi", "ba", "jiu"};

struct Group {
  std::uint64_t value;
  std::string_view word;
};

// The groups must stay largest first for the loop in unsigned_to_words. The 2^64 limit keeps n /
// 10^16 at or below 1844, so every quotient fits one group.
constexpr std::array<Group, 4> kGroups{{
    {10'000'000'000'000'000ULL, "jing"},
    {1'000'000'000'000ULL, "zhao"},
    {100'000'000ULL, "yi"},
    {10'000ULL, "wan"},
}};

// Reads r from 10 to 99 with its tens digit always said, so 110 reads "yi bai yi shi".
void push_tens(std::vector<std::string>& parts, unsigned r) {
  parts.push_back(std::string(kDigits[r / 10]) + " shi");
  if (r % 10 != 0) parts.emplace_back(kDigits[r % 10]);
}

}  // namespace

std::string wan_group_to_words(std::uint16_t group) {
  const unsigned n = group;
  const unsigned r = n % 100;
  const unsigned u = n % 10;
  std::vector<std::string> parts;
  // For 1005: "yi qian", then the hundreds are empty and r is 5, giving "yi qian ling wu". 1010
  // gives "yi qian ling yi shi".
  if (n >= 1000) parts.push_back(std::string(kDigits[(n / 1000) % 10]) + " qian");
  if (n % 1000 >= 100) {
    parts.push_back(std::string(kDigits[(n % 1000) / 100]) + " bai");
    if (r >= 10) {
      push_tens(parts, r);
    } else if (u != 0) {
      parts.emplace_back("ling");
      parts.emplace_back(kDigits[u]);
    }
  } else if (n >= 1000) {
    if (r >= 10) {
      parts.emplace_back("ling");
      push_tens(parts, r);
    } else if (r != 0) {
      parts.emplace_back("ling");
      parts.emplace_back(kDigits[u]);
    }
  } else if (n >= 10 && n <= 19) {
    parts.emplace_back("shi");
    if (u != 0) parts.emplace_back(kDigits[u]);
  } else if (n >= 20) {
    push_tens(parts, n);
  } else if (n != 0) {
    parts.emplace_back(kDigits[n]);
  }
  return join_words(parts);
}

std::string unsigned_to_words(std::uint64_t n) {
  std::vector<std::string> parts;
  for (const Group& g : kGroups) {
    if (n < g.value) continue;
    // For 100005: 100005 / 10^4 is 10, giving "shi wan". The remainder 5 then adds "ling wu".
    parts.push_back(wan_group_to_words(static_cast<std::uint16_t>(n / g.value)) + " " + std::string(g.word));
    n %= g.value;
  }
  if (n != 0) {
    // "ling" marks a remainder that has lost its thousands; a remainder of zero adds nothing, so
    // 10000 reads "yi wan".
    if (n <= 999 && !parts.empty()) parts.emplace_back("ling");
    parts.push_back(wan_group_to_words(static_cast<std::uint16_t>(n)));
  }
  return join_words(parts);
}

std::string number_to_words(std::int64_t n) {
  // Zero needs its own word because unsigned_to_words gives the empty text for it.
  if (n == 0) return std::string(kDigits[0]);
  if (n < 0) return "fu " + unsigned_to_words(magnitude(n));
  return unsigned_to_words(static_cast<std::uint64_t>(n));
}

std::string spell_digits(std::string_view text) { return spell_ascii_digits(text, kDigits); }

}  // namespace textnorm::tn::zh
