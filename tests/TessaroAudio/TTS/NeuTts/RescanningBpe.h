#pragma once
// Byte-pair merging written the plain way, as an oracle for the tokenizer's
// queue and the peer of its benchmark: scan every neighbouring pair, merge
// the lowest-ranked one (the leftmost among equal ranks), scan again.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro::test {

inline std::vector<std::string> rescanningBpe(std::vector<std::string> symbols,
                                              const std::unordered_map<std::string, int64_t>& ranks) {
  while (symbols.size() >= 2) {
    std::optional<int64_t> bestRank;
    std::size_t bestAt = 0;
    for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
      const auto found = ranks.find(symbols[i] + " " + symbols[i + 1]);
      if (found == ranks.end()) continue;
      if (!bestRank || found->second < *bestRank) {
        bestRank = found->second;
        bestAt = i;
      }
    }
    if (!bestRank) break;
    symbols[bestAt] += symbols[bestAt + 1];
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(bestAt) + 1);
  }
  return symbols;
}

}  // namespace tessaro::test
