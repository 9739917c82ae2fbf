/*
 * Tests the Jieba HMM segmenter, a Viterbi search over four states whose raw values are 0 begin, 1
 * middle, 2 end and 3 single. Small flat models pin down how ties are settled, and the predecessor
 * table and raw-value conversions are checked directly. On random tables the segmenter's result is
 * turned back into a state path and its score compared with an exhaustive search over every
 * allowed path.
 */
#include <gtest/gtest.h>

#include <random>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {
namespace {

using Tables = MandarinJiebaHmmTables;

// Every score is zero, so any split scores the same and only the tie rules decide the result.
MandarinJiebaHmm flatModel() {
  return MandarinJiebaHmm(Tables({0, 0, 0, 0}, std::vector<std::vector<double>>(4, std::vector<double>(4, 0.0)),
                                 {{"中", {0, 0, 0, 0}}, {"文", {0, 0, 0, 0}}}));
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += w;
  return out;
}

TEST(MandarinJiebaHmmTest, EmptyAndSingleCharacterTexts) {
  const auto hmm = flatModel();
  EXPECT_TRUE(hmm.segment("").empty());
  EXPECT_EQ(hmm.segment("中"), std::vector<std::string>{"中"});
}

TEST(MandarinJiebaHmmTest, TiesSettleOnAWordEndAndTheFirstPredecessor) {
  // All scores equal: the last state is end, whose first predecessor is begin.
  EXPECT_EQ(flatModel().segment("中文"), std::vector<std::string>{"中文"});
  // Unknown characters score alike in every state and keep the same tie rules.
  EXPECT_EQ(flatModel().segment("😀x"), std::vector<std::string>{"😀x"});
  // Three equal characters come out as single, then begin and end.
  EXPECT_EQ(flatModel().segment("中文中"), (std::vector<std::string>{"中", "文中"}));
}

// Each row lists the two states allowed just before the state of that raw value; the order is
// checked because it settles ties.
TEST(MandarinJiebaHmmTest, PredecessorTable) {
  const auto& table = MandarinJiebaHmm::allowedPredecessors();
  EXPECT_EQ(table[0], (std::array{JiebaHmmState::end, JiebaHmmState::single}));
  EXPECT_EQ(table[1], (std::array{JiebaHmmState::middle, JiebaHmmState::begin}));
  EXPECT_EQ(table[2], (std::array{JiebaHmmState::begin, JiebaHmmState::middle}));
  EXPECT_EQ(table[3], (std::array{JiebaHmmState::single, JiebaHmmState::end}));
  EXPECT_EQ(JiebaHmmStates::fromRaw(3), JiebaHmmState::single);
  EXPECT_EQ(JiebaHmmStates::fromRaw(4), std::nullopt);
  EXPECT_EQ(JiebaHmmStates::fromRaw(-1), std::nullopt);
}

// Log score of one path: start plus emission for the first character, then transition plus
// emission for each next one; emit().at throws for a character outside the table.
double pathScore(const Tables& tables, const std::vector<std::string>& characters, const std::vector<int>& path) {
  double score = tables.start()[std::size_t(path[0])] + tables.emit().at(characters[0])[std::size_t(path[0])];
  for (std::size_t i = 1; i < path.size(); ++i) {
    score += tables.trans()[std::size_t(path[i - 1])][std::size_t(path[i])] +
             tables.emit().at(characters[i])[std::size_t(path[i])];
  }
  return score;
}

// The best score of any state path that the succession rules allow, by trying every one.
double bruteForceBest(const Tables& tables, const std::vector<std::string>& characters) {
  // Enumerates all 4^n paths; with n up to 8 that is 65536 per text.
  const std::size_t n = characters.size();
  const auto allowed = [](int from, int to) {
    for (const auto p : MandarinJiebaHmm::allowedPredecessors()[std::size_t(to)]) {
      if (JiebaHmmStates::rawValue(p) == from) return true;
    }
    return false;
  };
  double best = -std::numeric_limits<double>::infinity();
  std::vector<int> path(n);
  std::size_t total = 1;
  for (std::size_t i = 0; i < n; ++i) total *= 4;
  for (std::size_t code = 0; code < total; ++code) {
    std::size_t rest = code;
    // Reads code as n base-4 digits, least significant first, one state per character.
    for (std::size_t i = 0; i < n; ++i, rest /= 4) path[i] = int(rest % 4);
    // A path may not start in middle or end or finish in begin or middle.
    if (path[0] == 1 || path[0] == 2 || path[n - 1] == 0 || path[n - 1] == 1) continue;
    bool valid = true;
    for (std::size_t i = 1; i < n && valid; ++i) valid = allowed(path[i - 1], path[i]);
    if (valid) best = std::max(best, pathScore(tables, characters, path));
  }
  return best;
}

// The state path that a list of words stands for: S for a one-character word, B M … E otherwise.
std::vector<int> statesOf(const std::vector<std::string>& words) {
  std::vector<int> states;
  for (const auto& word : words) {
    const std::size_t length = MandarinText::characterCount(word);
    if (length == 1) {
      states.push_back(3);
      continue;
    }
    states.push_back(0);
    for (std::size_t k = 2; k < length; ++k) states.push_back(1);
    states.push_back(2);
  }
  return states;
}

// A fixed seed keeps the 60 rounds of random log-probabilities and texts of 2 to 8 characters the
// same on every run.
TEST(MandarinJiebaHmmTest, ViterbiFindsTheBestPathOnRandomTables) {
  std::mt19937 random(20241213);
  std::uniform_real_distribution<double> logProb(-12.0, -0.1);
  const std::vector<std::string> alphabet{"我", "们", "是", "中", "国", "人"};
  for (int round = 0; round < 60; ++round) {
    std::vector<double> start(4);
    std::vector<std::vector<double>> trans(4, std::vector<double>(4));
    for (auto& v : start) v = logProb(random);
    for (auto& row : trans) {
      for (auto& v : row) v = logProb(random);
    }
    std::unordered_map<std::string, Tables::Row> emit;
    for (const auto& c : alphabet) emit[c] = {logProb(random), logProb(random), logProb(random), logProb(random)};
    const Tables tables(start, trans, emit);
    const MandarinJiebaHmm hmm(tables);
    for (std::size_t length = 2; length <= 8; ++length) {
      std::vector<std::string> characters;
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        characters.push_back(alphabet[random() % alphabet.size()]);
        text += characters.back();
      }
      const auto words = hmm.segment(text);
      // The words must cover the text exactly, with nothing lost or added.
      EXPECT_EQ(joined(words), text);
      // Repeated characters can tie exactly, so the score is compared, not the split.
      const std::vector<int> states = statesOf(words);
      // One state per character, or the score below would not be comparable.
      ASSERT_EQ(states.size(), length);
      EXPECT_NEAR(pathScore(tables, characters, states), bruteForceBest(tables, characters), 1e-9)
          << "round " << round << ", text " << text;
    }
  }
}

}  // namespace
}  // namespace tessaro
