// The coverage floor of the English grammars. Their one caller, the synthesis
// front end, takes the grammar route's answer whenever it differs from its
// input and then skips its own seven pattern passes; so every text in which
// those passes would spell something must come back changed, with nothing
// left that they would spell.

#include "TessaroAudio/TTS/G2P/EnglishTextNormalizer.h"
#include "textnorm/dive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

std::string grammarRoute(const std::string& text) {
  char* spoken = dive_tn_fst(text.c_str(), "en");
  if (spoken == nullptr) return text;
  std::string result(spoken);
  dive_free_string(spoken);
  return result;
}

// The floor for one text; empty when it holds, else what went wrong.
std::string floorFailure(const std::string& text) {
  if (tessaro::EnglishTextNormalizer::normalize(text) == text) return {};
  const std::string spoken = grammarRoute(text);
  if (spoken == text) return "unchanged";
  const std::string left = tessaro::EnglishTextNormalizer::normalize(spoken);
  if (left != spoken) return "'" + spoken + "' still spells as '" + left + "'";
  return {};
}

std::vector<std::string> corpus() {
  std::ifstream in(ENGLISH_SENTENCES);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(EnglishCoverageFloor, EverySentenceOfTheCorpusIsSpokenWhole) {
  const std::vector<std::string> sentences = corpus();
  ASSERT_GE(sentences.size(), 50u);
  for (const std::string& sentence : sentences) EXPECT_EQ(floorFailure(sentence), "") << sentence;
}

// Expressions of every kind the pattern passes spell, written the ways they
// accept, drawn with a fixed seed.
class Expressions {
 public:
  explicit Expressions(unsigned seed) : random_(seed) {}

  std::string any() {
    switch (pick(7)) {
      case 0: return meridiemTime();
      case 1: return decade();
      case 2: return decimal();
      case 3: return ordinal();
      case 4: return leadingZero();
      case 5: return std::to_string(between(1000, 2099));
      default: return std::to_string(pick(3) == 0 ? between(0, 999'999'999) : between(0, 9999));
    }
  }

 private:
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int pick(int count) { return between(0, count - 1); }
  std::string twoDigits(int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

  std::string meridiemTime() {
    static const std::vector<std::string> kMeridiems{"am", "pm", "AM", "PM", "a.m.", "p.m.", "a.m", "P.M.", "Am", "pM"};
    return std::to_string(between(1, 12)) + ":" + twoDigits(between(0, 59)) + (pick(2) ? " " : "") +
           kMeridiems[static_cast<std::size_t>(pick(static_cast<int>(kMeridiems.size())))];
  }
  std::string decade() {
    if (pick(2)) return std::to_string(between(100, 209) * 10) + "s";
    return std::string(pick(2) ? "'" : "") + std::to_string(between(1, 9) * 10) + "s";
  }
  std::string decimal() {
    std::string fraction;
    for (int i = between(1, 4); i > 0; --i) fraction += static_cast<char>('0' + pick(10));
    return std::to_string(pick(2) ? between(0, 9) : between(0, 99'999)) + "." + fraction;
  }
  std::string ordinal() {
    const int n = pick(2) ? between(1, 40) : between(0, 1'000'000);
    const int lastTwo = n % 100;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
  }
  std::string leadingZero() {
    std::string digits = "0";
    for (int i = between(1, 5); i > 0; --i) digits += static_cast<char>('0' + pick(10));
    return digits;
  }

  std::mt19937 random_;
};

TEST(EnglishCoverageFloor, GeneratedSentencesAreSpokenWhole) {
  static const std::vector<std::string> kContexts{
      "{}",           "It was {}.",        "We saw {} and {} there.", "({})",           "\"{}\" she said",
      "Is it {}?",    "x-{} and {}-y",     "[{}], then {}!",          "{}; {}: done",  "At {}, {} left.",
      "Was it {}...", "Items: {}, {}, {}", "{}\t{}\n{}",             "'{}' or '{}'"};
  Expressions expressions(20260613);
  for (int round = 0; round < 400; ++round) {
    std::string sentence = kContexts[static_cast<std::size_t>(round) % kContexts.size()];
    for (std::size_t at = sentence.find("{}"); at != std::string::npos; at = sentence.find("{}")) {
      sentence.replace(at, 2, expressions.any());
    }
    EXPECT_EQ(floorFailure(sentence), "") << sentence;
  }
}

}  // namespace
