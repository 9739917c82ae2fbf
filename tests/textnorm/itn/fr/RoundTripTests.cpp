/*
 * Checks that the French number speaker and reader agree. Values spoken by number_to_words must
 * read back through words_to_number to the same value, narrowed with static_cast to std::int64_t.
 * Written forms spoken by tn_normalize_lang must come back unchanged from normalize_with_lang.
 */
#include "textnorm/src/itn/fr/Taggers.h"
#include "textnorm/src/lib/LanguageItn.h"
#include "textnorm/src/lib/LanguageTn.h"
#include "textnorm/src/tn/fr/NumberWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// ASSERT_TRUE leaves the helper on a failed read before *read is used, and reports the value with
// its words.
void expectRoundTrip(std::int64_t n) {
  const std::string spoken = textnorm::tn::fr::number_to_words(n);
  const std::optional<textnorm::int128::Value> read = textnorm::itn::fr::cardinal::words_to_number(spoken);
  ASSERT_TRUE(read.has_value()) << n << " " << spoken;
  EXPECT_EQ(static_cast<std::int64_t>(*read), n) << spoken;
}

}  // namespace

// Values of every length, so the small numbers get their share.
TEST(ItnFrRoundTrip, ReadsBackTheWordsOfRandomValues) {
  std::mt19937_64 random(52);
  for (int i = 0; i < 3000; ++i) {
    // digits runs from 1 to 19, so the bound is 10, 100 and so on up to 10^19, and short numbers
    // are drawn as often as long ones.
    const int digits = 1 + static_cast<int>(random() % 19);
    std::uint64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    // 10^19 exceeds INT64_MAX, so for 19 digits the bound is capped at 9223372036854775807 and n
    // stays a valid signed value.
    const auto n = static_cast<std::int64_t>(random() % (limit > 0x7fffffffffffffffULL ? 0x7fffffffffffffffULL : limit));
    if (n == 0) continue;  // "zero" reads as nothing
    expectRoundTrip(n);
  }
}

TEST(ItnFrRoundTrip, ReadsBackTheEdges) {
  for (std::int64_t n : {std::int64_t{1}, std::int64_t{21}, std::int64_t{71}, std::int64_t{80}, std::int64_t{81},
                         std::int64_t{91}, std::int64_t{99}, std::int64_t{100}, std::int64_t{180}, std::int64_t{200},
                         std::int64_t{1'000}, std::int64_t{1'080}, std::int64_t{80'000}, std::int64_t{200'000},
                         std::int64_t{1'000'000}, std::int64_t{1'000'000'000'000'000'000}, INT64_MAX}) {
    expectRoundTrip(n);
  }
  // The words for zero read back as nothing, which is why the random test skips 0.
  EXPECT_EQ(textnorm::itn::fr::cardinal::words_to_number(textnorm::tn::fr::number_to_words(0)), std::nullopt);
}

// Written forms that the written-to-spoken code route speaks and the French
// route writes back as they were.
TEST(ItnFrRoundTrip, WritesBackWhatTheCodeRouteSays) {
  const std::vector<std::string> written{
      "22", "70", "71", "80", "97", "1984", "2024", "-22", "3,14", "12,5",
      "5 €", "3,50 €", "1 000 €", "5 kg", "2,5 kg",
      "5 janvier 2024", "1ᵉʳ mai", "14 h 30", "22 pommes",
  };
  for (const std::string& w : written) {
    const std::string spoken = textnorm::lib::tn_normalize_lang(w, "fr");
    EXPECT_EQ(textnorm::lib::normalize_with_lang(spoken, "fr"), w) << spoken;
  }
}
