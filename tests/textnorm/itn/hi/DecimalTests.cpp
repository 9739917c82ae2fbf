/*
 * Checks the Hindi decimal pass: a number, दशमलव and single digit words become a decimal, and a
 * missing part or a word like दस leaves the words alone.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace decimal = textnorm::itn::hi::decimal;
namespace cardinal = textnorm::itn::hi::cardinal;

TEST(ItnHiDecimal, RewritesDecimalNumbers) {
  const std::vector<PassCase> cases{
      {"तीन दशमलव एक चार", "३.१४"},
      {"शून्य दशमलव पाँच", "०.५"},
      {"दशमलव पाँच", "दशमलव पाँच"},
      {"दो सौ दशमलव पाँच किलो", "२००.५ किलो"},
      {"तीन दशमलव दस", "तीन दशमलव दस"},
      {"तीन दशमलव", "तीन दशमलव"},
      {"कीमत दो दशमलव पाँच है", "कीमत २.५ है"},
      {"एक दशमलव दो दशमलव तीन", "१.२ दशमलव तीन"},
  };
  for (const PassCase& c : cases) EXPECT_EQ(decimal::process(c.in), c.out) << c.in;
  // तीन after the second दशमलव is left to the cardinal pass, which runs after the decimal pass and
  // converts it.
  EXPECT_EQ(cardinal::process(decimal::process("एक दशमलव दो दशमलव तीन")), "१.२ दशमलव ३");
}
