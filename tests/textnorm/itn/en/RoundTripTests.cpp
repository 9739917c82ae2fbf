/*
 * Checks that written forms survive a round trip: the written-to-spoken functions speak each item,
 * and the spoken-to-written functions must give back the exact original text, first for lone
 * expressions and then for whole sentences.
 */
#include "textnorm/src/lib/EnglishItn.h"
#include "textnorm/src/lib/EnglishTn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using textnorm::lib::normalize;
using textnorm::lib::normalize_sentence;
using textnorm::lib::tn_normalize;
using textnorm::lib::tn_normalize_sentence;

// Written forms that the written-to-spoken code route speaks and the
// spoken-to-written side writes back as they were.
TEST(ItnRoundTrip, WritesBackWhatTheCodeRouteSays) {
  const std::vector<std::string> written{
      "21", "105", "1066", "1984", "-5", "3.14", "0.5", "1.5 million", "21st", "101st", "2nd",
      "$5", "$20.50", "$1.5 million", "5 kg", "2.5 kg",
  };
  for (const std::string& w : written) {
    const std::string spoken = tn_normalize(w);
    // The spoken middle form goes into the failure message, so a mismatch shows whether speaking
    // or writing back went astray.
    EXPECT_EQ(normalize(spoken), w) << spoken;
  }
}

TEST(ItnRoundTrip, WritesBackSentencesTheCodeRouteSays) {
  const std::vector<std::string> written{
      "between 5 and 6 people",
      "pick 1 and 2",
      "2 pears and 1 banana",
      "it costs $5 or $20.50",
      "sales grew in 2020",
      "wait 1 second",
      "the 2nd of 3 tries",
      "about 2.5 million people",
      "she was born on january 5 1990",
  };
  for (const std::string& w : written) {
    // Same check through the sentence-level pair, where the words around each number must also
    // come back unchanged.
    const std::string spoken = tn_normalize_sentence(w);
    EXPECT_EQ(normalize_sentence(spoken), w) << spoken;
  }
}
