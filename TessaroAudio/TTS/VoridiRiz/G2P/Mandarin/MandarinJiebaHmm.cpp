#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"

#include <cmath>
#include <limits>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {

namespace {

constexpr int B = JiebaHmmStates::rawValue(JiebaHmmState::begin);
constexpr int M = JiebaHmmStates::rawValue(JiebaHmmState::middle);
constexpr int E = JiebaHmmStates::rawValue(JiebaHmmState::end);
constexpr int S = JiebaHmmStates::rawValue(JiebaHmmState::single);

}  // namespace

const std::array<std::array<JiebaHmmState, 2>, 4>& MandarinJiebaHmm::allowedPredecessors() {
  static const std::array<std::array<JiebaHmmState, 2>, 4> table{{
      {JiebaHmmState::end, JiebaHmmState::single},    // begin
      {JiebaHmmState::middle, JiebaHmmState::begin},  // middle
      {JiebaHmmState::begin, JiebaHmmState::middle},  // end
      {JiebaHmmState::single, JiebaHmmState::end},    // single
  }};
  return table;
}

std::vector<std::size_t> MandarinJiebaHmm::wordLengths(const std::vector<std::string>& characters) const {
  const std::size_t n = characters.size();
  if (n == 0) return {};
  if (n == 1) return {1};
  using Row = MandarinJiebaHmmTables::Row;
  constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
  constexpr Row unknown{MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb,
                        MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb};
  const auto& emit = tables_.emit();
  const auto emission = [&](const std::string& character) -> const Row& {
    const auto found = emit.find(character);
    return found == emit.end() ? unknown : found->second;
  };
  const auto& start = tables_.start();
  const auto& trans = tables_.trans();
  const auto& predecessors = allowedPredecessors();

  std::vector<std::array<double, 4>> score(n, {minusInfinity, minusInfinity, minusInfinity, minusInfinity});
  std::vector<std::array<int, 4>> back(n, {0, 0, 0, 0});
  {
    const Row& first = emission(characters[0]);
    // A text cannot begin inside a word.
    score[0][B] = start[B] + first[B];
    score[0][S] = start[S] + first[S];
    back[0] = {0, 1, 2, 3};
  }
  for (std::size_t t = 1; t < n; ++t) {
    const Row& row = emission(characters[t]);
    for (int j = 0; j < 4; ++j) {
      double best = minusInfinity;
      int pointer = JiebaHmmStates::rawValue(predecessors[std::size_t(j)][0]);
      for (const JiebaHmmState state : predecessors[std::size_t(j)]) {
        const int p = JiebaHmmStates::rawValue(state);
        const double candidate = row[std::size_t(j)] + (score[t - 1][std::size_t(p)] + trans[std::size_t(p)][std::size_t(j)]);
        if (candidate > best) {
          best = candidate;
          pointer = p;
        }
      }
      score[t][std::size_t(j)] = best;
      back[t][std::size_t(j)] = pointer;
    }
  }
  // A text ends at a word's end; a tie, or a value that is not a number, settles as the rules say.
  int state = score[n - 1][E] >= score[n - 1][S] ? E : S;
  std::vector<int> states(n);
  states[n - 1] = state;
  for (std::size_t t = n - 1; t >= 1; --t) {
    state = back[t][std::size_t(state)];
    states[t - 1] = state;
  }
  std::vector<std::size_t> lengths;
  std::size_t wordStart = 0;
  for (std::size_t t = 0; t < n; ++t) {
    if (states[t] == E) {
      lengths.push_back(t + 1 - wordStart);
      wordStart = t + 1;
    } else if (states[t] == S) {
      // A single only follows an end or a single, so nothing waits before it.
      lengths.push_back(1);
      wordStart = t + 1;
    }
  }
  if (wordStart < n) lengths.push_back(n - wordStart);
  return lengths;
}

std::vector<std::string> MandarinJiebaHmm::segment(std::string_view text) const {
  const std::vector<std::string> characters = MandarinText::characters(text);
  std::vector<std::string> words;
  std::size_t at = 0;
  for (const std::size_t length : wordLengths(characters)) {
    std::string word;
    for (std::size_t k = 0; k < length; ++k) word += characters[at + k];
    words.push_back(std::move(word));
    at += length;
  }
  return words;
}

}  // namespace tessaro
