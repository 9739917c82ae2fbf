// Cohere token ids to text, and the joining of the token streams of
// overlapping windows.

#include "TessaroAudio/ASR/Cohere/CoherePipeline.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"
#include "TessaroAudio/ASR/Shared/WordBoundaryText.h"

#include <algorithm>

namespace tessaro {

namespace {

// Ids 0…4 are the unknown, no-speech, padding, end and start tokens.
constexpr int64_t lastControlToken = 4;

// Accepts both cases of the hex digits a to f.
std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The pending bytes as UTF-8, every ill-formed sequence as U+FFFD.
void flush(std::string& text, std::string& bytes) {
  // Pending bytes are decoded as one run, so a character whose bytes arrive in separate pieces is
  // reassembled.
  for (char32_t c : UnicodeText::codePoints(bytes)) UnicodeText::appendUtf8(text, c);
  bytes.clear();
}

}  // namespace

// Exactly six characters: "<0x", two hex digits, ">". For example "<0x41>" gives 65. The "x"
// itself must be lowercase.
std::optional<uint8_t> CoherePipeline::parseByteFallback(std::string_view piece) {
  if (piece.size() != 6 || piece.substr(0, 3) != "<0x" || piece.back() != '>') return std::nullopt;
  const auto high = hexDigit(piece[3]);
  const auto low = hexDigit(piece[4]);
  if (!high || !low) return std::nullopt;
  return static_cast<uint8_t>(*high * 16 + *low);
}

std::string CoherePipeline::convertTokensToText(const std::vector<int64_t>& tokens, const Vocabulary& vocabulary) {
  std::string text;
  std::string pending;
  for (int64_t id : tokens) {
    // Control ids are skipped before the vocabulary lookup, even when the vocabulary has text for
    // them.
    if (id >= 0 && id <= lastControlToken) continue;
    const auto entry = vocabulary.find(id);
    if (entry == vocabulary.end()) continue;
    const std::string& piece = entry->second;
    // Pieces starting with "<|" are special markers and add no text.
    if (piece.empty() || piece.starts_with("<|")) continue;
    // Byte pieces are collected rather than appended, because a single byte may be only part of a
    // UTF-8 sequence.
    if (const auto byte = parseByteFallback(piece)) {
      pending.push_back(static_cast<char>(*byte));
      continue;
    }
    // Bytes collected so far are flushed before an ordinary piece, which keeps the text in token
    // order.
    flush(text, pending);
    text += piece;
  }
  flush(text, pending);
  // Word-boundary handling and trimming run once, on the fully joined and decoded text.
  return std::string(UnicodeText::trimmedSpacesAndTabs(boundariesAsSpaces(text)));
}

// Example with window 32 and minMatch 4: prefix [1, 2, 3, 4, 5, 6] and suffix [3, 4, 5, 6, 7, 8]
// share [3, 4, 5, 6], ending at head position 4. The first 4 suffix tokens are skipped, giving
// [1…8]. With minMatch 5 the two are concatenated whole.
std::vector<int64_t> CoherePipeline::mergeTokenStreams(const std::vector<int64_t>& prefix,
                                                       const std::vector<int64_t>& suffix, int64_t windowTokens,
                                                       int64_t minMatch) {
  if (prefix.empty()) return suffix;
  if (suffix.empty()) return prefix;
  // A negative window becomes 0. That leaves tail and head empty, so the streams are concatenated.
  const auto window = static_cast<std::size_t>(std::max<int64_t>(windowTokens, 0));
  const std::vector<int64_t> tail(prefix.end() - static_cast<std::ptrdiff_t>(std::min(window, prefix.size())), prefix.end());
  const std::vector<int64_t> head(suffix.begin(), suffix.begin() + static_cast<std::ptrdiff_t>(std::min(window, suffix.size())));
  std::vector<int64_t> joined = prefix;
  if (tail.empty() || head.empty()) {
    joined.insert(joined.end(), suffix.begin(), suffix.end());
    return joined;
  }

  // Longest common run: runs[i][j] is the run ending at tail[i-1] and head[j-1].
  std::vector<std::vector<int64_t>> runs(tail.size() + 1, std::vector<int64_t>(head.size() + 1, 0));
  int64_t bestLength = 0;
  std::size_t bestHeadEnd = 0;
  for (std::size_t i = 1; i <= tail.size(); ++i)
    for (std::size_t j = 1; j <= head.size(); ++j) {
      if (tail[i - 1] != head[j - 1]) continue;
      runs[i][j] = runs[i - 1][j - 1] + 1;
      // The strict comparison keeps the first run found when two runs tie for the longest.
      if (runs[i][j] > bestLength) {
        bestLength = runs[i][j];
        bestHeadEnd = j;
      }
    }
  // The skip is counted from the start of the suffix. Suffix tokens before the matched run are
  // dropped along with it.
  const auto skip = bestLength < minMatch ? std::size_t{0} : bestHeadEnd;
  joined.insert(joined.end(), suffix.begin() + static_cast<std::ptrdiff_t>(skip), suffix.end());
  return joined;
}

}  // namespace tessaro
