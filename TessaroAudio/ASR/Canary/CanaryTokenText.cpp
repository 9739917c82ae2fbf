// The Canary recognizer's token streams: joining the streams of overlapping
// windows and turning tokens into text.

#include "TessaroAudio/ASR/Canary/CanaryManager.h"

#include <algorithm>
#include <regex>

namespace tessaro {

std::vector<std::int64_t> CanaryManager::mergeTokenStreams(std::span<const std::int64_t> prefix,
                                                          std::span<const std::int64_t> suffix,
                                                          std::size_t windowTokens, std::size_t minMatch) {
  if (prefix.empty()) return {suffix.begin(), suffix.end()};
  if (suffix.empty()) return {prefix.begin(), prefix.end()};
  const auto tail = prefix.last(std::min(windowTokens, prefix.size()));
  const auto head = suffix.first(std::min(windowTokens, suffix.size()));

  // Longest common run, one row of run lengths: runs[j + 1] is the length of
  // the run ending at tail[i] and head[j].
  std::vector<std::size_t> runs(head.size() + 1, 0);
  std::size_t bestLength = 0, bestEnd = 0;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    for (std::size_t j = head.size(); j > 0; --j) {
      runs[j] = tail[i] == head[j - 1] ? runs[j - 1] + 1 : 0;
    }
    for (std::size_t j = 1; j <= head.size(); ++j) {
      if (runs[j] > bestLength) {
        bestLength = runs[j];
        bestEnd = j;
      }
    }
  }

  std::vector<std::int64_t> merged(prefix.begin(), prefix.end());
  const std::size_t dropped = bestLength < minMatch ? 0 : bestEnd;
  merged.insert(merged.end(), suffix.begin() + static_cast<std::ptrdiff_t>(dropped), suffix.end());
  return merged;
}

std::string CanaryManager::detokenize(const Tokenizer& tokenizer, std::span<const std::int64_t> tokens) {
  static const std::regex specialToken(R"(<\|[^|]*\|>)");
  return Tokenizer::finishText(std::regex_replace(tokenizer.decode(tokens), specialToken, ""));
}

}  // namespace tessaro
