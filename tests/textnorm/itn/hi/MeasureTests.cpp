/*
 * Checks the Hindi measure pass on whole texts. A spoken quantity before a unit word becomes
 * Devanagari digits and the unit's symbol. A unit with no readable number before it, or a word the
 * pass leaves alone here such as किलो, stays as spoken.
 */
#include "tests/textnorm/itn/hi/PassCase.h"
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

namespace measure = textnorm::itn::hi::measure;

TEST(ItnHiMeasure, WritesQuantitiesWithUnitSymbols) {
  const std::vector<PassCase> cases{
      {"पाँच किलोमीटर", "५ km"},
      {"पाँच किलोमीटर प्रति घंटा", "५ km/h"},
      {"सवा दो मीटर", "२.२५ m"},
      {"साढ़े तीन सौ ग्राम", "३५० g"},
      {"पौने दो लीटर", "१.७५ L"},
      {"डेढ़ मीटर", "१.५ m"},
      {"ढाई सौ ग्राम", "२५० g"},
      {"ढाई मीटर", "२.५ m"},
      {"डेढ़ दो मीटर", "२ m"},
      {"ढाई दो मीटर", "३ m"},
      {"साढ़े तीन मीटर", "३.५ m"},
      {"सवा सौ ग्राम", "१२५ g"},
      {"पौने सौ ग्राम", "७५ g"},
      {"सवा मीटर", "सवा मीटर"},
      {"दो दशमलव पाँच वर्ग सेंटीमीटर", "२.५ cm²"},
      {"तीन घन मिलीमीटर", "३ mm³"},
      {"दस बाई बीस मीटर", "१०x२० m"},
      {"दस बाई बीस", "१०x२०"},
      {"दस बाई बीस कमरा", "१०x२० कमरा"},
      {"पाँच किलो", "पाँच किलो"},
      {"मीटर", "मीटर"},
      {"कुछ मीटर", "कुछ मीटर"},
      {"दो महीने", "२ mo"},
  };
  // Each row runs the pass alone, and the input is streamed on failure so the failing row is
  // named.
  for (const PassCase& c : cases) EXPECT_EQ(measure::process(c.in), c.out) << c.in;
}
