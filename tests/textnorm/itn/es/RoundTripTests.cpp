/*
 * Checks that Spanish cardinals survive a round trip: number_to_words spells a 64-bit value, its
 * ASCII words get their accents, and words_to_number must read back the same value.
 */
#include "textnorm/src/itn/es/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/es/NumberWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The written-to-spoken words are ASCII ("dieciseis", "millon"); the reader
// takes the accented spelling only.
std::string respelled(const std::string& words) {
  static const std::pair<std::string_view, std::string_view> ACCENTS[] = {
      {"dieciseis", "dieciséis"}, {"veintidos", "veintidós"}, {"veintitres", "veintitrés"},
      {"veintiseis", "veintiséis"}, {"veintiun", "veintiún"},  {"millon", "millón"},
      {"billon", "billón"},       {"trillon", "trillón"},
  };
  std::string out;
  // Splitting on single spaces and rejoining with one space changes only whole words that match
  // the table exactly.
  for (std::string_view word : textnorm::edit::splitAt(words, ' ')) {
    if (!out.empty()) out += ' ';
    std::string_view spelled = word;
    for (const auto& [ascii, accented] : ACCENTS) {
      if (word == ascii) spelled = accented;
    }
    out += spelled;
  }
  return out;
}

void expectRoundTrip(std::int64_t n) {
  const std::string spoken = respelled(textnorm::tn::es::number_to_words(n));
  const std::optional<textnorm::int128::Value> read = textnorm::itn::es::cardinal::words_to_number(spoken);
  ASSERT_TRUE(read.has_value()) << n << " " << spoken;
  EXPECT_EQ(static_cast<std::int64_t>(*read), n) << spoken;
}

}  // namespace

TEST(ItnEsRoundTrip, ReadsBackTheWordsOfRandomValues) {
  // A fixed seed repeats the same 3000 values on every run.
  std::mt19937_64 random(51);
  for (int i = 0; i < 3000; ++i) {
    // Draws 1 to 19 digits so that small and huge values are both common. 10^19 fits in uint64 but
    // passes INT64_MAX, so the modulus is capped there.
    const int digits = 1 + static_cast<int>(random() % 19);
    std::uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    const auto n = static_cast<std::int64_t>(random() % (limit > 0x7fffffffffffffffULL ? 0x7fffffffffffffffULL : limit));
    expectRoundTrip(n);
  }
}

// The edges include 16, whose words need an accent, powers of ten and INT64_MAX.
TEST(ItnEsRoundTrip, ReadsBackTheEdges) {
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{16}, std::int64_t{21}, std::int64_t{100},
                         std::int64_t{101}, std::int64_t{1'000}, std::int64_t{1'000'000}, std::int64_t{2'000'000'000},
                         std::int64_t{1'000'000'000'000'000'000}, INT64_MAX}) {
    expectRoundTrip(n);
  }
}
