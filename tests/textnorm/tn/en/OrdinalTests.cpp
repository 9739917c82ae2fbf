#include "textnorm/src/tn/en/Taggers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace en = textnorm::tn::en;

namespace {

struct Case {
  std::string input;
  std::optional<std::string> spoken;
};

}  // namespace

TEST(OrdinalTagger, ReadsSuffixedNumbers) {
  const std::vector<Case> cases{
      {"2nd", "second"},
      {"13th", "thirteenth"},
      {"21st", "twenty first"},
      {"1,000th", "one thousandth"},
      {"0th", "zeroth"},
      {"111th", "one hundred eleventh"},
      {"13rd", "thirteen rd"},
      {"21th", "twenty one th"},
      {"112nd", "one one two nd"},
      {"21ST", std::nullopt},
      {"-1st", std::nullopt},
      {"12", std::nullopt},
      {"st", std::nullopt},
      {"9223372036854775808th", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(en::ordinal::parse(c.input), c.spoken) << c.input;
}
