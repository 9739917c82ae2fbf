/*
 * Splits Chinese text into words with a four-state Viterbi search. segment cuts the text into
 * characters by byte bounds, while wordLengths takes characters already split. Both pass search a
 * callback that returns each character's emission row from the tables, or the uniform unknown row.
 * search keeps one row of scores plus per-character back-pointers, traces the best path back from
 * the last character, and turns the states into word lengths. segment then slices those lengths
 * back out of the text.
 */
#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinText.h"

namespace tessaro {

namespace {

// Raw state values, used to index score rows, table rows and back-pointers.
constexpr int B = JiebaHmmStates::rawValue(JiebaHmmState::begin);
constexpr int E = JiebaHmmStates::rawValue(JiebaHmmState::end);
constexpr int S = JiebaHmmStates::rawValue(JiebaHmmState::single);

}  // namespace

const std::array<std::array<JiebaHmmState, 2>, 4>& MandarinJiebaHmm::allowedPredecessors() {
  // Rows are indexed by the state entered. Entered begin or single may only follow end or single,
  // and middle or end only begin or middle.
  static const std::array<std::array<JiebaHmmState, 2>, 4> table{{
      {JiebaHmmState::end, JiebaHmmState::single},    // begin
      {JiebaHmmState::middle, JiebaHmmState::begin},  // middle
      {JiebaHmmState::begin, JiebaHmmState::middle},  // end
      {JiebaHmmState::single, JiebaHmmState::end},    // single
  }};
  return table;
}

namespace {

using Row = MandarinJiebaHmmTables::Row;

// Every state gets the same finite value, so an unknown character leaves the choice of state to
// the start and transition scores.
constexpr Row unknownRow{MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb,
                         MandarinJiebaHmmTables::unknownCharLogProb, MandarinJiebaHmmTables::unknownCharLogProb};

const Row& emissionOf(const MandarinJiebaHmmTables::EmitMap& emit, std::string_view character) {
  const auto found = emit.find(character);
  return found == emit.end() ? unknownRow : found->second;
}

}  // namespace

template <typename Emission>
std::vector<std::size_t> MandarinJiebaHmm::search(std::size_t n, Emission emission) const {
  // Empty input has no words; one character is one word without consulting the tables.
  if (n == 0) return {};
  if (n == 1) return {1};
  constexpr double minusInfinity = -std::numeric_limits<double>::infinity();
  const auto& start = tables_.start();
  const auto& trans = tables_.trans();
  const auto& predecessors = allowedPredecessors();

  // Only the previous character's scores are needed; the back-pointers of
  // every character are kept, one byte per state.
  std::array<double, 4> previous{minusInfinity, minusInfinity, minusInfinity, minusInfinity};
  // Only back[1..n-1] are read during the trace; back[0] is filled but never followed.
  std::vector<std::array<uint8_t, 4>> back(n, {0, 0, 0, 0});
  {
    const Row& first = emission(0);
    // A text cannot begin inside a word.
    previous[B] = start[B] + first[B];
    // Middle and end stay at minus infinity for the first character.
    previous[S] = start[S] + first[S];
    back[0] = {0, 1, 2, 3};
  }
  for (std::size_t t = 1; t < n; ++t) {
    const Row& row = emission(t);
    std::array<double, 4> current;
    for (std::size_t j = 0; j < 4; ++j) {
      double best = minusInfinity;
      // Defaults to the first allowed predecessor, so a state whose candidates are all minus
      // infinity or NaN still points somewhere legal.
      int pointer = JiebaHmmStates::rawValue(predecessors[j][0]);
      for (const JiebaHmmState state : predecessors[j]) {
        const auto p = std::size_t(JiebaHmmStates::rawValue(state));
        // Transition entries are indexed [state left][state entered], matching the table files.
        const double candidate = row[j] + (previous[p] + trans[p][j]);
        if (candidate > best) {
          best = candidate;
          pointer = int(p);
        }
      }
      current[j] = best;
      back[t][j] = uint8_t(pointer);
    }
    previous = current;
  }
  // A text ends at a word's end; a tie, or a value that is not a number, settles as the rules say.
  int state = previous[E] >= previous[S] ? E : S;
  // With >= a tie picks end, and a NaN in either score makes the comparison false, so single is
  // picked.
  std::vector<uint8_t> states(n);
  states[n - 1] = uint8_t(state);
  // n is at least 2 here, so t stops at 1 without wrapping.
  for (std::size_t t = n - 1; t >= 1; --t) {
    state = back[t][std::size_t(state)];
    states[t - 1] = uint8_t(state);
  }
  std::vector<std::size_t> lengths;
  std::size_t wordStart = 0;
  // Each end closes the word opened at wordStart. States B E S B M E give lengths 2, 1, 3.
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

std::vector<std::size_t> MandarinJiebaHmm::wordLengths(const std::vector<std::string>& characters) const {
  return search(characters.size(),
                [&](std::size_t i) -> const Row& { return emissionOf(tables_.emit(), characters[i]); });
}

std::vector<std::string> MandarinJiebaHmm::segment(std::string_view text) const {
  // Read as each character's starting byte followed by the end offset, so n characters give n + 1
  // bounds; character(i) is a view into text.
  const std::vector<std::size_t> bounds = MandarinText::characterBounds(text);
  const auto character = [&](std::size_t i) { return text.substr(bounds[i], bounds[i + 1] - bounds[i]); };
  const std::vector<std::size_t> lengths =
      search(bounds.size() - 1, [&](std::size_t i) -> const Row& { return emissionOf(tables_.emit(), character(i)); });
  std::vector<std::string> words;
  words.reserve(lengths.size());
  std::size_t at = 0;
  for (const std::size_t length : lengths) {
    // The lengths add up to the character count, so at finishes on the last bound and the words
    // cover the text exactly.
    words.emplace_back(text.substr(bounds[at], bounds[at + length] - bounds[at]));
    at += length;
  }
  return words;
}

}  // namespace tessaro
