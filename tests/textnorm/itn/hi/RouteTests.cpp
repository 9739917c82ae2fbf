/*
 * Checks the whole Hindi route. run_passes must turn mixed sentences into their written forms,
 * decompose_nukta must make precomposed nukta letters read like their two-code-point forms, and
 * separately spoken numbers must stay apart. A shared table of sentences serves both the order
 * test and the nukta test, which precomposes each sentence first.
 */
#include "textnorm/src/itn/hi/Passes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace hi = textnorm::itn::hi;

namespace {

// The same words with each nukta letter precomposed (U+0958 to U+095F).
std::string precomposed(std::string text) {
  const std::pair<std::string_view, std::string_view> letters[] = {
      {"क\u093C", "\u0958"}, {"ख\u093C", "\u0959"}, {"ग\u093C", "\u095A"}, {"ज\u093C", "\u095B"},
      {"ड\u093C", "\u095C"}, {"ढ\u093C", "\u095D"}, {"फ\u093C", "\u095E"}, {"य\u093C", "\u095F"},
  };
  for (const auto& [decomposed, single] : letters) {
    // The search resumes where the replacement begins; the single letter now there cannot match
    // the pair again, so every occurrence is replaced once.
    for (std::size_t at = text.find(decomposed); at != std::string::npos; at = text.find(decomposed, at)) {
      text.replace(at, decomposed.size(), single);
    }
  }
  return text;
}

// Mixed sentences through all eleven passes in their order.
const std::vector<std::pair<std::string, std::string>>& sentences() {
  // Built once and held static so both tests share the same rows. The white-space row expects runs
  // of spaces collapsed and the ends trimmed.
  static const std::vector<std::pair<std::string, std::string>> cases{
      {"डॉक्टर साहब ने पचास रुपये लिए", "डॉ. साहब ने ₹५० लिए"},
      {"पाँच रुपये और पचास पैसे का आधा किलो आटा", "₹५.५० का १/२ किलो आटा"},
      {"पाँच जनवरी दो हज़ार चौबीस को तीन बजकर पंद्रह मिनट पर", "५ जनवरी, २०२४ को ३:१५ पर"},
      {"सन उन्नीस सौ सैंतालीस में", "सन १९४७ में"},
      {"साढ़े तीन सौ ग्राम चीनी और पौने दो लीटर दूध", "३५० g चीनी और १.७५ L दूध"},
      {"सवा लाख लोग और ढाई सौ गाड़ियाँ", "१२५००० लोग और २५० गाड़ियाँ"},
      {"तीन बटा चार हिस्सा और दो सही एक बटा दो कप", "३/४ हिस्सा और २ १/२ कप"},
      {"वह पाँचवीं कक्षा में तीन दशमलव एक चार पढ़ता है", "वह ५वीं कक्षा में ३.१४ पढ़ता है"},
      {"मेरा नंबर नौ आठ सात छह पाँच चार तीन दो एक शून्य है", "मेरा नंबर ९८७६५४३२१० है"},
      {"मकान बारह बटा चौंतीस, गली पाँच", "मकान १२/३४, गली ५"},
      {"दस बाई बीस मीटर का कमरा", "१०x२० m का कमरा"},
      {"उन्नीस सौ पचास से उन्नीस सौ साठ तक", "१९५०-१९६० तक"},
      {"साढ़े दस बजे", "१०:३०"},
      {"दो करोड रुपये", "२ करोड रुपये"},
      {"  एक  और   दो  ", "१ और २"},
      {"नमस्ते", "नमस्ते"},
  };
  return cases;
}

}  // namespace

TEST(ItnHiRoute, RunsThePassesInTheirOrder) {
  for (const auto& [spoken, written] : sentences()) {
    EXPECT_EQ(hi::run_passes(spoken), written) << spoken;
  }
}

TEST(ItnHiRoute, ReadsPrecomposedAndDecomposedNuktaAlike) {
  for (const auto& [spoken, written] : sentences()) {
    const std::string single = precomposed(spoken);
    // Precomposing then decomposing must give the spoken text back byte for byte, so
    // decompose_nukta maps each letter to exactly the pair that precomposed replaced.
    EXPECT_EQ(hi::decompose_nukta(single), spoken);
    EXPECT_EQ(hi::run_passes(hi::decompose_nukta(single)), written) << single;
  }
  // Guards the test itself: the table text must hold a decomposed nukta, or precomposing would
  // change nothing and the checks above would prove nothing.
  EXPECT_NE(precomposed("दो हज़ार"), "दो हज़ार");
  // हज़ार written with the single precomposed letter must still read as 2000.
  EXPECT_EQ(hi::run_passes(hi::decompose_nukta("दो ह\u095Bार")), "२०००");
  EXPECT_EQ(hi::run_passes(hi::decompose_nukta("साढ़े तीन सौ")), "३५०");
  EXPECT_EQ(hi::run_passes(hi::decompose_nukta("सा\u095Dे तीन सौ")), "३५०");
  // Text without those letters passes byte for byte, whatever it holds.
  const std::string other = "abc \xE0\xA5\x97 \xE0\xA5\xA0 \xE0 \xE0\xA5";
  // Latin letters and byte sequences other than the eight letters must pass unchanged.
  EXPECT_EQ(hi::decompose_nukta(other), other);
}

// Separate numbers stay apart and a spoken list stays a list: nothing is
// summed or glued that the speaker said as two numbers.
TEST(ItnHiRoute, KeepsSeparateNumbersApart) {
  // Commas and bare neighbouring numbers mark separate values. Only number words with a scale word
  // between them, as in एक सौ पाँच, join into one value.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"एक सौ, दो सौ, तीन सौ", "१००, २००, ३००"},
      {"एक सौ, दो सौ, तीन सौ रुपये", "१००, २००, ₹३००"},
      {"दो तीन दिन", "२ ३ दिन"},
      {"दो तीन", "२ ३"},
      {"तीन पैंतालीस मीटर", "३ ४५ m"},
      {"तीन पैंतालीस", "३ ४५"},
      {"शाम तीन पैंतालीस", "शाम ३:४५"},
      {"एक सौ पाँच दिन", "१०५ दिन"},
      {"दो हज़ार तीन सौ चार मीटर", "२३०४ m"},
  };
  for (const auto& [spoken, written] : cases) EXPECT_EQ(hi::run_passes(spoken), written) << spoken;
}
