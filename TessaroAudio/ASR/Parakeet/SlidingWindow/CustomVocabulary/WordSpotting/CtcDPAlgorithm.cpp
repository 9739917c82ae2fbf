/*
 * Finds a keyword's tokens inside a matrix of per-frame CTC log-probabilities by a best-path
 * dynamic programme. The keyword is expanded into alternating blank and symbol states.
 * runAlignment walks the frames holding only the previous and current rows of scores, start frames
 * and last-emission frames, and hands each row to a callback. fillDPTable copies a column per
 * token from every row into full tables. fillLastColumn keeps only the final token's column.
 * ctcWordSpotMultiple takes peaks of that column, divided by the count of non-wildcard tokens, as
 * detections and can merge overlapping ones.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/WordSpotting/CtcDPAlgorithm.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/ContextBiasingConstants.h"

#include <algorithm>
#include <cstddef>

namespace tessaro {

namespace {

enum class SymbolKind : unsigned char { blank, token, wildcard };

// The keyword expanded to blank, symbol 1, blank, …, symbol N, blank: odd
// states hold the keyword's symbols, even states the blanks between them.
struct ExpandedSequence {
  // One entry per state: its kind, its token id (0 for blanks), and whether it may be entered from
  // two states back.
  std::vector<SymbolKind> kind;
  std::vector<std::int64_t> id;
  std::vector<bool> skipAllowed;

  ExpandedSequence(std::span<const std::int64_t> tokens) {
    // Tokens [5, 9] give 5 states: blank, 5, blank, 9, blank.
    const std::size_t states = 2 * tokens.size() + 1;
    kind.assign(states, SymbolKind::blank);
    id.assign(states, 0);
    skipAllowed.assign(states, false);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::size_t s = 2 * i + 1;
      kind[s] = tokens[i] == ContextBiasingConstants::wildcardTokenId ? SymbolKind::wildcard : SymbolKind::token;
      id[s] = tokens[i];
    }
    // Skipping the blank between two symbols: never into a blank, never
    // between two equal tokens (CTC needs a blank to tell them apart), and a
    // wildcard only when the symbol before it is not a wildcard too.
    for (std::size_t s = 2; s < states; ++s) {
      // For tokens [7, 7], state 3 may not skip, because its id equals state 1's; for [5, 9] it
      // may. For [-1, -1], state 3 may not skip. Blank states and state 1 never skip.
      if (kind[s] == SymbolKind::token)
        skipAllowed[s] = !(kind[s - 2] == SymbolKind::token && id[s - 2] == id[s]);
      else if (kind[s] == SymbolKind::wildcard)
        skipAllowed[s] = kind[s - 2] != SymbolKind::wildcard;
    }
  }
};

// Runs the alignment over every frame, two rows of states at a time, and
// hands each row t = 0…T to `sink(t, scores, starts, lastEmissions)`.
template <typename Sink>
void runAlignment(std::span<const std::vector<float>> logProbs, std::span<const std::int64_t> tokens,
                  std::int64_t blankId, Sink&& sink) {
  const ExpandedSequence sequence(tokens);
  const std::size_t states = sequence.kind.size();
  constexpr float unreachable = CtcDPAlgorithm::unreachable;
  constexpr float threshold = CtcDPAlgorithm::unreachableThreshold;

  // Before any frame only the leading blank is reachable, at score 0, with start and last 0.
  std::vector<float> previousScore(states, unreachable), score(states, unreachable);
  std::vector<std::int64_t> previousStart(states, 0), start(states, 0);
  std::vector<std::int64_t> previousLast(states, 0), last(states, 0);
  previousScore[0] = 0.0f;
  sink(std::size_t{0}, previousScore, previousStart, previousLast);

  // Where each state's emission comes from in a row of `width` entries: a
  // column, or (column -1) a constant: 0 for a wildcard and for a blank
  // outside the row, unreachable for a token outside it.
  std::vector<std::int64_t> column(states, -1);
  std::vector<float> constant(states, 0.0f);
  // These byte copies of the flags are read once per state per frame, rather than through the
  // bit-packed std::vector<bool>.
  std::vector<unsigned char> skipAllowed(sequence.skipAllowed.begin(), sequence.skipAllowed.end());
  std::vector<unsigned char> emits(states);
  for (std::size_t s = 0; s < states; ++s) emits[s] = sequence.kind[s] != SymbolKind::blank;
  // A width of -1 matches no frame, so the first frame always places the columns; they are placed
  // again only when a frame's width changes.
  std::int64_t columnsWidth = -1;
  auto placeColumns = [&](std::int64_t width) {
    // State 0 is skipped because its score is set directly each frame and it never reads an
    // emission.
    for (std::size_t s = 1; s < states; ++s) {
      const std::int64_t id = sequence.kind[s] == SymbolKind::blank ? blankId : sequence.id[s];
      // With a blank id of 1024, a frame of width 1024 makes the blank cost 0, while a frame of
      // width 1025 reads column 1024.
      const bool inside = sequence.kind[s] != SymbolKind::wildcard && id >= 0 && id < width;
      column[s] = inside ? id : -1;
      constant[s] = sequence.kind[s] == SymbolKind::token && !inside ? unreachable : 0.0f;
    }
    columnsWidth = width;
  };

  for (std::size_t k = 1; k <= logProbs.size(); ++k) {
    const std::vector<float>& frame = logProbs[k - 1];
    if (static_cast<std::int64_t>(frame.size()) != columnsWidth) placeColumns(static_cast<std::int64_t>(frame.size()));
    const float* row = frame.data();

    // The keyword may begin at any frame: frames before it cost nothing.
    score[0] = 0.0f;
    start[0] = static_cast<std::int64_t>(k);
    last[0] = 0;
    for (std::size_t s = 1; s < states; ++s) {
      // Stay, then advance, then skip; a later choice must be strictly
      // better. Written as selects: on speech the choices are unpredictable.
      float best = previousScore[s];
      std::size_t from = s;
      // Take stay -3.0, advance -3.0 and skip -2.5: advance is not strictly better, so stay holds,
      // and then skip wins.
      const bool advance = previousScore[s - 1] > best;
      best = advance ? previousScore[s - 1] : best;
      from = advance ? s - 1 : from;
      // For s = 1 the flag is false, so the ternary never reads index s - 2.
      const float skipped = skipAllowed[s] ? previousScore[s - 2] : unreachable;
      const bool skip = skipped > best;
      best = skip ? skipped : best;
      from = skip ? s - 2 : from;
      const bool reachable = best > threshold;
      const float emission = column[s] >= 0 ? row[column[s]] : constant[s];
      // An unreachable predecessor leaves the state unreachable, with start and last 0, instead of
      // adding an emission to it.
      score[s] = reachable ? emission + best : unreachable;
      start[s] = reachable ? previousStart[from] : 0;
      // Symbol states record k, one past the frame just read, while blank states carry their
      // predecessor's value. lastMatch therefore ends at the last frame given to a token or
      // wildcard.
      last[s] = reachable ? (emits[s] ? static_cast<std::int64_t>(k) : previousLast[from]) : 0;
    }
    sink(k, score, start, last);
    // After the swaps, the previous buffers hold this row. The current buffers hold stale values,
    // and every state rewrites them on the next frame.
    std::swap(score, previousScore);
    std::swap(start, previousStart);
    std::swap(last, previousLast);
  }
}

// Of symbol i's state and the blank after it, the better one (the symbol on ties).
inline std::size_t columnState(const std::vector<float>& scores, std::size_t i) {
  // State 2i-1 is symbol i and state 2i the blank after it; for i = 1 that compares states 1 and
  // 2.
  return scores[2 * i - 1] >= scores[2 * i] ? 2 * i - 1 : 2 * i;
}

}  // namespace

CtcDPAlgorithm::Tables CtcDPAlgorithm::fillDPTable(const LogProbs& logProbs,
                                                   std::span<const std::int64_t> keywordTokens,
                                                   std::int64_t blankId) {
  const std::size_t rows = logProbs.size() + 1;
  const std::size_t columns = keywordTokens.size() + 1;
  std::vector<float> initialScores(columns, unreachable);
  initialScores[0] = 0.0f;
  // Every row starts as 0 followed by unreachable cells, so with no tokens the tables stay in this
  // initial state.
  Tables tables{std::vector<std::vector<float>>(rows, initialScores),
                std::vector<std::vector<std::int64_t>>(rows, std::vector<std::int64_t>(columns, 0)),
                std::vector<std::vector<std::int64_t>>(rows, std::vector<std::int64_t>(columns, 0))};
  if (keywordTokens.empty()) return tables;

  runAlignment(logProbs, keywordTokens, blankId,
               [&](std::size_t t, const std::vector<float>& scores, const std::vector<std::int64_t>& starts,
                   const std::vector<std::int64_t>& lasts) {
                 // Column i takes the better of symbol i and its trailing blank, so a match counts
                 // both on the symbol's last frame and during the blank after it.
                 for (std::size_t i = 1; i < columns; ++i) {
                   const std::size_t s = columnState(scores, i);
                   tables.dp[t][i] = scores[s];
                   tables.backtrack[t][i] = starts[s];
                   tables.lastMatch[t][i] = lasts[s];
                 }
               });
  return tables;
}

CtcDPAlgorithm::LastColumn CtcDPAlgorithm::fillLastColumn(std::span<const std::vector<float>> logProbs,
                                                          std::span<const std::int64_t> keywordTokens,
                                                          std::int64_t blankId) {
  const std::size_t rows = logProbs.size() + 1;
  // An empty keyword matches everywhere at 0. Otherwise the prefill is replaced, because
  // runAlignment delivers every row 0…T.
  LastColumn column{std::vector<float>(rows, keywordTokens.empty() ? 0.0f : unreachable),
                    std::vector<std::int64_t>(rows, 0), std::vector<std::int64_t>(rows, 0)};
  if (keywordTokens.empty()) return column;
  const std::size_t n = keywordTokens.size();
  runAlignment(logProbs, keywordTokens, blankId,
               [&](std::size_t t, const std::vector<float>& scores, const std::vector<std::int64_t>& starts,
                   const std::vector<std::int64_t>& lasts) {
                 const std::size_t s = columnState(scores, n);
                 column.dp[t] = scores[s];
                 column.backtrack[t] = starts[s];
                 column.lastMatch[t] = lasts[s];
               });
  return column;
}

std::int64_t CtcDPAlgorithm::nonWildcardCount(std::span<const std::int64_t> tokens) {
  return std::count_if(tokens.begin(), tokens.end(),
                       [](std::int64_t id) { return id != ContextBiasingConstants::wildcardTokenId; });
}

std::vector<CtcDPAlgorithm::Detection> CtcDPAlgorithm::ctcWordSpotMultiple(
    const LogProbs& logProbs, std::span<const std::int64_t> keywordTokens, float minScore, bool mergeOverlap,
    std::int64_t blankId) {
  const auto n = static_cast<std::int64_t>(keywordTokens.size());
  const auto frames = static_cast<std::int64_t>(logProbs.size());
  // Each token or wildcard needs at least one frame, so fewer frames than tokens cannot match.
  if (n == 0 || frames == 0 || frames < n) return {};
  const LastColumn column = fillLastColumn(logProbs, keywordTokens, blankId);
  const std::int64_t counted = nonWildcardCount(keywordTokens);
  // A keyword made only of wildcards is normalised as one token.
  const auto divisor = static_cast<float>(counted > 0 ? counted : 1);
  auto normalised = [&](std::int64_t row) { return column.dp[static_cast<std::size_t>(row)] / divisor; };
  auto detectionAt = [&](std::int64_t row, float score) {
    return Detection{score, column.backtrack[static_cast<std::size_t>(row)],
                     column.lastMatch[static_cast<std::size_t>(row)]};
  };

  std::vector<Detection> occurrences;
  // Rows before n cannot have taken all n symbols, so the scan starts at row n. At the edges, the
  // missing neighbour counts as unreachable.
  for (std::int64_t i = n; i <= frames; ++i) {
    const float current = normalised(i);
    const float previous = i > n ? normalised(i - 1) : unreachable;
    const float next = i < frames ? normalised(i + 1) : unreachable;
    // A peak may equal the row before it but must beat the row after it, so on a plateau such as
    // -1, -1, -2 only the plateau's last row qualifies.
    if (previous <= current && next < current && current >= minScore) occurrences.push_back(detectionAt(i, current));
  }
  if (occurrences.empty()) {
    // This fallback keeps the first row holding the highest score, and accepts it only at or above
    // minScore.
    std::int64_t bestRow = n;
    for (std::int64_t i = n + 1; i <= frames; ++i)
      if (normalised(i) > normalised(bestRow)) bestRow = i;
    const float best = normalised(bestRow);
    if (best >= minScore) occurrences.push_back(detectionAt(bestRow, best));
  }
  if (!mergeOverlap) return occurrences;

  // A stable sort keeps the scan order among equal start frames.
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const Detection& a, const Detection& b) { return a.startFrame < b.startFrame; });
  std::vector<Detection> merged;
  for (const Detection& occurrence : occurrences) {
    // End frames are exclusive, so a span ending where the next begins is merged as well. Kept
    // [10, 20) at -1.0 and then [18, 30) at -0.8 become [18, 30) at -0.8: the start comes from the
    // better detection, the end is the later one.
    if (!merged.empty() && merged.back().endFrame >= occurrence.startFrame) {
      Detection& kept = merged.back();
      if (occurrence.score > kept.score) kept.startFrame = occurrence.startFrame;
      kept.score = std::max(kept.score, occurrence.score);
      kept.endFrame = std::max(kept.endFrame, occurrence.endFrame);
    } else {
      merged.push_back(occurrence);
    }
  }
  return merged;
}

}  // namespace tessaro
