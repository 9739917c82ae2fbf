// Merging overlapping chunk transcripts: agreed tokens (a run, else a common
// subsequence) decide where to cut, cuts fall on word boundaries, a time
// midpoint serves when nothing agrees, and seam words doubled in two
// capitalisations are collapsed.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessor.h"
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/TDT/ChunkProcessorText.h"
#include "TessaroAudio/ASR/Parakeet/TokenDeduplication/SequenceMatcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace tessaro {
namespace {

namespace text = ChunkProcessorText;
// Timestamps are frame indices; multiplying by this gives seconds.
constexpr double frameSeconds = ChunkProcessor::secondsPerFrame;

// Keeps each overlap token's position in its full transcript so matches found in the overlap
// windows map back to cut points; start and end span one frame.
struct IndexedToken {
  std::size_t index;  // position in its chunk transcript
  ChunkToken token;
  double start;
  double end;
};

// With no splice-safe set, no token counts as a word start.
bool isSafe(const std::optional<SpliceSafeTokenIds>& safe, const ChunkToken& token) {
  return safe && safe->contains(token.token);
}

// An empty or reversed range appends nothing.
void append(ChunkTranscript& output, const ChunkTranscript& source, std::size_t from, std::size_t to) {
  if (from < to) output.insert(output.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                               source.begin() + static_cast<std::ptrdiff_t>(to));
}

// Scans backward from endingAt, inclusive and clamped to the size, for the nearest splice-safe
// token, which is where the word holding endingAt begins. For [A(safe), b, c] and endingAt 2 it
// returns 0.
std::optional<std::size_t> wordInitialIndex(const ChunkTranscript& tokens, std::size_t endingAt,
                                            const std::optional<SpliceSafeTokenIds>& safe) {
  if (!safe || safe->empty()) return std::nullopt;
  for (std::size_t i = std::min(endingAt + 1, tokens.size()); i > 0; --i)
    if (safe->contains(tokens[i - 1].token)) return i - 1;
  return std::nullopt;
}

// Drops the last word: truncates at the last splice-safe token. [X(safe), y, Z(safe), w] becomes
// [X, y]. Returns false and leaves tokens unchanged when no such token exists.
bool popSeamWord(ChunkTranscript& tokens, const std::optional<SpliceSafeTokenIds>& safe) {
  if (!safe || safe->empty()) return false;
  for (std::size_t i = tokens.size(); i > 0; --i) {
    if (safe->contains(tokens[i - 1].token)) {
      tokens.resize(i - 1);
      return true;
    }
  }
  return false;
}

// Used when nothing agrees: left tokens before the midpoint of the overlap are kept, then right
// tokens from it on. With leftEnd 10.0 s and rightStart 8.0 s, the cut is at 9.0 s.
ChunkTranscript mergeByMidpoint(const ChunkTranscript& left, const ChunkTranscript& right, double leftEnd,
                                double rightStart, const std::optional<SpliceSafeTokenIds>& safe) {
  const double mid = (leftEnd + rightStart) / 2;
  auto firstAtOrAfter = [mid](const ChunkTranscript& tokens) {
    std::size_t i = 0;
    while (i < tokens.size() && static_cast<double>(tokens[i].timestamp) * frameSeconds < mid) ++i;
    return i;
  };
  std::size_t i = firstAtOrAfter(left);
  std::size_t j = firstAtOrAfter(right);
  // The left cut moves forward to the next word start so the word in progress at the midpoint
  // finishes from the left. It moves only when it falls strictly inside the transcript. The right
  // cut moves to its next word start only if one exists.
  if (safe) {
    if (i > 0 && i < left.size()) {
      while (i < left.size() && !safe->contains(left[i].token)) ++i;
    }
    if (j < right.size()) {
      std::size_t k = j;
      while (k < right.size() && !safe->contains(right[k].token)) ++k;
      if (k < right.size()) j = k;
    }
  }
  ChunkTranscript output;
  append(output, left, 0, i);
  append(output, right, j, right.size());
  return output;
}

// Pairs must be non-empty and ascending on both sides, since l[0] and r.back() are read unchecked.
// Between two consecutive matches the side with the longer gap supplies the tokens, with ties
// going to the left. A left gap of 1 and a right gap of 2 take the right's 2 tokens.
ChunkTranscript mergeUsingMatches(const ChunkTranscript& left, const ChunkTranscript& right,
                                  const std::vector<IndexedToken>& overlapLeft,
                                  const std::vector<IndexedToken>& overlapRight,
                                  const std::vector<SequenceMatch>& pairs,
                                  const std::optional<SpliceSafeTokenIds>& safe) {
  std::vector<std::size_t> l, r;
  for (const SequenceMatch& pair : pairs) {
    l.push_back(overlapLeft[static_cast<std::size_t>(pair.leftStartIndex)].index);
    r.push_back(overlapRight[static_cast<std::size_t>(pair.rightStartIndex)].index);
  }
  const std::size_t count = pairs.size();

  ChunkTranscript output;
  append(output, left, 0, l[0]);
  for (std::size_t m = 0; m < count; ++m) {
    output.push_back(left[l[m]]);  // an agreed token always comes from the left
    if (m + 1 == count) break;
    const std::size_t leftGap = l[m + 1] > l[m] + 1 ? l[m + 1] - l[m] - 1 : 0;
    const std::size_t rightGap = r[m + 1] > r[m] + 1 ? r[m + 1] - r[m] - 1 : 0;
    if (rightGap > leftGap)
      append(output, right, r[m] + 1, r[m + 1]);
    else
      append(output, left, l[m] + 1, l[m + 1]);
  }

  // a is the first right token after the last agreed one; the right transcript supplies everything
  // from here on.
  const std::size_t a = r.back() + 1;
  if (a >= right.size()) return output;
  // Without a splice-safe set, or when right[a] starts a word, the tail is appended as is.
  if (!safe || safe->contains(right[a].token)) {
    append(output, right, a, right.size());
    return output;
  }
  // right[a] continues a word: take the word that straddles the seam whole
  // from the right transcript when both sides can be cut at its start.
  if (auto d = wordInitialIndex(right, r.back(), safe); d && popSeamWord(output, safe)) {
    append(output, right, *d, right.size());
    return output;
  }
  // Fallback when the seam word cannot be swapped whole: the left word continues up to its next
  // word start, and the right resumes at its own next word start, or at a if it has none.
  std::size_t leftStop = l.back() + 1;
  while (leftStop < left.size() && !isSafe(safe, left[leftStop])) ++leftStop;
  append(output, left, l.back() + 1, leftStop);
  std::size_t rightFrom = a;
  while (rightFrom < right.size() && !isSafe(safe, right[rightFrom])) ++rightFrom;
  append(output, right, rightFrom < right.size() ? rightFrom : a, right.size());
  return output;
}

}  // namespace

bool ChunkProcessor::isSpliceSafePiece(std::string_view piece) { return text::isPunctuationOrSymbolOnly(piece); }

// Splice-safe ids are those whose non-empty piece starts a word or is only punctuation or symbols;
// an empty vocabulary gives nullopt rather than an empty set.
std::optional<SpliceSafeTokenIds> ChunkProcessor::spliceSafeTokenIds(const TokenVocabulary& vocabulary) {
  if (vocabulary.empty()) return std::nullopt;
  SpliceSafeTokenIds ids;
  for (const auto& [id, piece] : vocabulary)
    if (!piece.empty() && (text::startsWord(piece) || isSpliceSafePiece(piece))) ids.insert(id);
  return ids;
}

std::optional<CaseVariantCanonicalIds> ChunkProcessor::caseVariantCanonicalIds(const TokenVocabulary& vocabulary) {
  if (vocabulary.empty()) return std::nullopt;
  // Ordered ids, so that the canonical choice does not depend on hashing.
  std::map<std::string, std::vector<int64_t>> groups;
  // Within each lowercase group, the canonical id is the one whose piece is already lowercase,
  // else the lowest id. With ids 7 "The" and 12 "the", both map to 12. Pieces without a case twin
  // get no entry, and nullopt means no group has two members.
  std::map<int64_t, const std::string*> ordered;
  for (const auto& [id, piece] : vocabulary) ordered.emplace(id, &piece);
  for (const auto& [id, piece] : ordered) groups[text::lowercased(*piece)].push_back(id);

  CaseVariantCanonicalIds map;
  for (const auto& [lower, ids] : groups) {
    if (ids.size() < 2) continue;
    int64_t canonical = ids.front();
    for (int64_t id : ids) {
      if (*ordered.at(id) == lower) {
        canonical = id;
        break;
      }
    }
    for (int64_t id : ids) map[id] = canonical;
  }
  if (map.empty()) return std::nullopt;
  return map;
}

ChunkTranscript ChunkProcessor::mergeChunks(const ChunkTranscript& left, const ChunkTranscript& right,
                                            const std::optional<SpliceSafeTokenIds>& safe,
                                            const std::optional<CaseVariantCanonicalIds>& caseMap) const {
  // An empty side contributes nothing, so the other side is returned whole.
  if (left.empty()) return right;
  if (right.empty()) return left;

  // leftEnd is the end of the last left token's frame; when the right starts at or after it, the
  // chunks do not overlap and are simply concatenated.
  const double leftEnd = static_cast<double>(left.back().timestamp) * frameSeconds + frameSeconds;
  const double rightStart = static_cast<double>(right.front().timestamp) * frameSeconds;
  if (leftEnd <= rightStart) {
    ChunkTranscript joined = left;
    joined.insert(joined.end(), right.begin(), right.end());
    return joined;
  }

  auto indexed = [](const ChunkTranscript& tokens, std::size_t i) {
    const double start = static_cast<double>(tokens[i].timestamp) * frameSeconds;
    return IndexedToken{i, tokens[i], start, start + frameSeconds};
  };
  // Left tokens ending after rightStart − overlapSeconds and right tokens starting before leftEnd
  // + overlapSeconds form the windows to match.
  std::vector<IndexedToken> overlapLeft, overlapRight;
  for (std::size_t i = 0; i < left.size(); ++i) {
    IndexedToken token = indexed(left, i);
    if (token.end > rightStart - overlapSeconds) overlapLeft.push_back(token);
  }
  for (std::size_t j = 0; j < right.size(); ++j) {
    IndexedToken token = indexed(right, j);
    if (token.start < leftEnd + overlapSeconds) overlapRight.push_back(token);
  }
  // One token per side is too few to anchor a match, so the midpoint cut is used.
  if (overlapLeft.size() < 2 || overlapRight.size() < 2) return mergeByMidpoint(left, right, leftEnd, rightStart, safe);

  const double tolerance = overlapSeconds * 0.5;
  const bool useCaseMap = caseMap && !caseMap->empty();
  // Tokens agree when they share an id, or a canonical case-variant id, and their start times
  // differ by less than half the overlap.
  auto agree = [&](const IndexedToken& a, const IndexedToken& b) {
    bool sameToken = a.token.token == b.token.token;
    if (!sameToken && useCaseMap) {
      auto ia = caseMap->find(a.token.token);
      auto ib = caseMap->find(b.token.token);
      sameToken = ia != caseMap->end() && ib != caseMap->end() && ia->second == ib->second;
    }
    return sameToken && std::abs(a.start - b.start) < tolerance;
  };

  // Brute-force search for the longest run of consecutive agreeing pairs over every starting pair;
  // the strict comparison keeps the earliest run on ties.
  std::vector<SequenceMatch> longest;
  for (std::size_t i = 0; i < overlapLeft.size(); ++i) {
    for (std::size_t j = 0; j < overlapRight.size(); ++j) {
      if (!agree(overlapLeft[i], overlapRight[j])) continue;
      std::vector<SequenceMatch> run;
      for (std::size_t d = 0; i + d < overlapLeft.size() && j + d < overlapRight.size() &&
                              agree(overlapLeft[i + d], overlapRight[j + d]);
           ++d)
        run.push_back({static_cast<int64_t>(i + d), static_cast<int64_t>(j + d), 1});
      if (run.size() > longest.size()) longest = std::move(run);
    }
  }
  // A run must cover half the left overlap, counted as at least 3: 3 or fewer left tokens need 1,
  // 10 need 5.
  const std::size_t needed = std::max<std::size_t>(overlapLeft.size(), 3) / 2;
  if (longest.size() >= needed) return mergeUsingMatches(left, right, overlapLeft, overlapRight, longest, safe);

  // A shorter run falls back to the longest common subsequence under the same agreement test, then
  // to the midpoint when even that is empty.
  const std::vector<SequenceMatch> common = SequenceMatcher::findLongestCommonSubsequence(
      std::span<const IndexedToken>(overlapLeft), std::span<const IndexedToken>(overlapRight), agree);
  if (!common.empty()) return mergeUsingMatches(left, right, overlapLeft, overlapRight, common, safe);
  return mergeByMidpoint(left, right, leftEnd, rightStart, safe);
}

// Each timestamp is raised to at least its predecessor: 5, 3, 7 becomes 5, 5, 7.
ChunkTranscript ChunkProcessor::enforceMonotonicTimestamps(ChunkTranscript tokens) {
  for (std::size_t i = 1; i < tokens.size(); ++i)
    tokens[i].timestamp = std::max(tokens[i].timestamp, tokens[i - 1].timestamp);
  return tokens;
}

ChunkTranscript ChunkProcessor::collapseSeamWordDuplicates(const ChunkTranscript& tokens,
                                                           const TokenVocabulary& vocabulary) const {
  if (vocabulary.empty() || tokens.size() <= 1) return tokens;
  // Duplicates count only if their word starts are within one overlap length, converted to frames
  // and rounded.
  const auto gapLimit = static_cast<int64_t>(std::lround(overlapSeconds / frameSeconds));

  struct Word {
    ChunkTranscript tokens;
    std::string text;
    std::string core;
    int64_t startTimestamp = 0;
    bool endsSentence = false;
  };
  std::vector<Word> words;
  // A word begins at each word-start piece; the first token always opens one, so tokens before any
  // word start join the first word.
  for (const ChunkToken& token : tokens) {
    const auto found = vocabulary.find(static_cast<int>(token.token));
    const std::string_view piece = found == vocabulary.end() ? std::string_view() : std::string_view(found->second);
    if (words.empty() || text::startsWord(piece)) words.push_back(Word{{}, {}, {}, token.timestamp, false});
    words.back().tokens.push_back(token);
    words.back().text += text::withoutWordMarker(piece);
  }
  for (Word& word : words) {
    word.core = text::trimPunctuationAndWhitespace(word.text);
    // A word ending in one of . ? ! : blocks collapsing with the next word.
    word.endsSentence = !word.text.empty() && std::string_view(".?!:").find(word.text.back()) != std::string_view::npos;
  }

  std::vector<bool> kept(words.size(), true);
  std::size_t previous = 0;
  for (std::size_t current = 1; current < words.size(); ++current) {
    const Word& p = words[previous];
    const Word& c = words[current];
    const std::string lowerP = text::lowercased(p.core);
    const std::string lowerC = text::lowercased(c.core);
    // Two adjacent words are candidates only if their cores differ in case alone, the second
    // starts with a letter, the first ends no sentence, and they start close enough.
    const bool comparable = !p.core.empty() && !c.core.empty() && p.core != c.core && lowerP == lowerC &&
                            text::startsWithLetter(c.core) && !p.endsSentence &&
                            c.startTimestamp - p.startTimestamp <= gapLimit;
    if (!comparable) {
      previous = current;
      continue;
    }
    // The all-lowercase variant survives: "The the" drops "The" and makes "the" the new reference,
    // while "the The" drops the second word and keeps comparing against "the".
    if (c.core != lowerC) {
      kept[current] = false;  // the previous word stays the one to compare with
    } else if (p.core != lowerP) {
      kept[previous] = false;
      previous = current;
    } else {
      kept[current] = false;
    }
  }

  // Kept words are rebuilt in order with all their tokens, so punctuation attached to a dropped
  // word goes with it.
  ChunkTranscript output;
  for (std::size_t w = 0; w < words.size(); ++w)
    if (kept[w]) output.insert(output.end(), words[w].tokens.begin(), words[w].tokens.end());
  return output;
}

}  // namespace tessaro
