// Numbers joined by a slash inside everyday sentences, read alike by the
// grammar route and the code route of English.

#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The text an export returned, released once copied.
std::string returnedText(char* returned) {
  std::string copy = returned != nullptr ? returned : "(null)";
  dive_free_string(returned);
  return copy;
}

// A count over as many or fewer fifths or smaller parts is two numbers;
// fractions, mixed numbers and dates beside them keep their readings.
TEST(SlashedNumbers, BothEnglishRoutesReadThemAlike) {
  const std::pair<const char*, const char*> cases[] = {
      {"Open 24/7.", "Open twenty four seven."},
      {"We are open 24/7, all year.", "We are open twenty four seven, all year."},
      {"The 24/7 store on Main St is open.", "The twenty four seven store on Main Street is open."},
      {"Call 555-1234 24/7.", "Call five five five, one two three four twenty four seven."},
      {"It is a 50/50 chance.", "It is a fifty fifty chance."},
      {"He has 20/20 vision.", "He has twenty twenty vision."},
      {"The ratio is 16/9.", "The ratio is sixteen nine."},
      {"Score: 100/100!", "Score: one hundred one hundred!"},
      {"He got 20/7 in the end.", "He got twenty over seven in the end."},
      {"Add 3/4 cup of milk.", "Add three quarters cup of milk."},
      {"Add 1/2 cup of sugar.", "Add one half cup of sugar."},
      {"Use 1 1/2 cups of flour.", "Use one and a half cups of flour."},
      {"Mix 2 7/5 parts.", "Mix two and seven fifths parts."},
      {"It is 5/4 of that.", "It is five quarters of that."},
      {"The 2/3 majority voted.", "The two thirds majority voted."},
      {"Drill a 1/4 inch hole.", "Drill a one quarter inch hole."},
      {"Meet me on 12/25/2020.", "Meet me on december twenty fifth twenty twenty."},
  };
  for (const auto& [written, spoken] : cases) {
    const std::string grammar = returnedText(dive_tn_fst(written, "en"));
    const std::string code = returnedText(dive_tn_normalize_sentence(written));
    EXPECT_EQ(grammar, code) << written;
    EXPECT_EQ(grammar, spoken) << written;
  }
}

// A share of a unit: less than one takes the unit's name for one, a whole
// and a share or more shares than make one its name for more.
TEST(SlashedNumbers, ShareOfAUnitAgreesWithItsSize) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pour 1/2 oz. gin and stir.", "Pour one half ounce gin and stir."},
      {"Pour 3/4 oz. rum and stir.", "Pour three quarters ounce rum and stir."},
      {"Cut 1/4 in. off.", "Cut one quarter inch off."},
      {"Add 1 1/2 oz. gin and stir.", "Add one and a half ounces gin and stir."},
      {"Add 5/4 oz. rum and stir.", "Add five quarters ounces rum and stir."},
      {"Add 2 oz. gin and stir.", "Add two ounces gin and stir."},
      {"It weighs 1/2 oz.", "It weighs one half ounce."},
  };
  for (const auto& [written, spoken] : cases) {
    EXPECT_EQ(returnedText(dive_tn_fst(written, "en")), spoken) << "grammar route: " << written;
    EXPECT_EQ(returnedText(dive_tn_normalize_sentence(written)), spoken) << "code route: " << written;
  }
}

}  // namespace
