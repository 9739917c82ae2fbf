/*
 * Tests German cardinals by writing numbers to words and reading them back. respelled turns the
 * ASCII spellings of five and twelve into their umlaut forms before reading. Each nonzero value
 * must read back exactly.
 */
#include "textnorm/src/itn/de/Taggers.h"
#include "textnorm/src/text/TextEdits.h"
#include "textnorm/src/tn/de/NumberWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The written-to-spoken words are ASCII ("fuenf", "dreissig"); the reader
// takes the spelling with umlauts and sharp s. "dreissig" is read as well,
// so half of the tens keep it.
std::string respelled(std::string words) {
  for (const auto& [ascii, german] : {std::pair{"fuenf", "fünf"}, std::pair{"zwoelf", "zwölf"}}) {
    words = textnorm::edit::replaceAll(words, ascii, german);
  }
  return words;
}

void expectRoundTrip(std::int64_t n) {
  const std::string spoken = respelled(textnorm::tn::de::number_to_words(n));
  const std::optional<textnorm::int128::Value> read = textnorm::itn::de::cardinal::words_to_number(spoken);
  // Zero is the only value here that words_to_number refuses, since "null" has no value there.
  if (n == 0) {
    EXPECT_FALSE(read.has_value()) << spoken;
    return;
  }
  ASSERT_TRUE(read.has_value()) << n << " " << spoken;
  EXPECT_EQ(static_cast<std::int64_t>(*read), n) << spoken;
}

}  // namespace

TEST(ItnDeRoundTrip, ReadsBackTheWordsOfRandomValues) {
  // The fixed seed 51 makes the 3000 values the same on every run.
  std::mt19937_64 random(51);
  for (int i = 0; i < 3000; ++i) {
    // A digit count from 1 to 19 is drawn first, so short and long numbers are tried alike. 10^19
    // is larger than INT64_MAX, so the bound for 19 digits is capped.
    const int digits = 1 + static_cast<int>(random() % 19);
    std::uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    const auto n = static_cast<std::int64_t>(random() % (limit > 0x7fffffffffffffffULL ? 0x7fffffffffffffffULL : limit));
    expectRoundTrip(n);
  }
}

TEST(ItnDeRoundTrip, ReadsBackTheEdges) {
  // Zero, powers of ten and INT64_MAX mark the ends of the range. 16, 60 and 600 are the values
  // whose compound parts overlap.
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{16}, std::int64_t{60}, std::int64_t{600},
                         std::int64_t{1001}, std::int64_t{1'000'000}, std::int64_t{1'000'000'000'000'000'000},
                         INT64_MAX}) {
    expectRoundTrip(n);
  }
}
