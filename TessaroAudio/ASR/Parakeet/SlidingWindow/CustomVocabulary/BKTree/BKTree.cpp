#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/BKTree/BKTree.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <limits>

namespace tessaro {

namespace {

constexpr std::uint32_t firstLongCharacterId = 0x110000;
// A query character no stored text holds.
constexpr std::uint32_t unknownCharacterId = 0xFFFFFFFF;

// The edit distance of a and b with unit costs, or cap + 1 as soon as it is
// certain to exceed `cap`. Two rows of counts in `rows` (reused between
// calls) instead of the full table: the search measures hundreds of nodes
// per query and this is where its time goes.
std::int64_t boundedDistance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                             std::int64_t cap, std::vector<std::int64_t>& rows) {
  const auto m = static_cast<std::int64_t>(a.size());
  const auto n = static_cast<std::int64_t>(b.size());
  if (std::abs(m - n) > cap) return cap + 1;
  rows.resize(2 * static_cast<std::size_t>(n + 1));
  std::int64_t* previous = rows.data();
  std::int64_t* current = rows.data() + n + 1;
  for (std::int64_t j = 0; j <= n; ++j) previous[j] = j;
  for (std::int64_t i = 1; i <= m; ++i) {
    current[0] = i;
    std::int64_t rowMinimum = i;
    for (std::int64_t j = 1; j <= n; ++j) {
      const std::int64_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    // Counts never decrease down a column's path, so no later row gets below this.
    if (rowMinimum > cap) return cap + 1;
    std::swap(previous, current);
  }
  return previous[n];
}

}  // namespace

namespace {

// Each user-perceived character in canonical composed form.
std::vector<std::string> composedCharacters(std::string_view text) {
  std::vector<std::string> result;
  for (std::string_view character : UnicodeText::characters(text))
    result.push_back(character.size() == 1 ? std::string(character) : UnicodeText::nfc(character));
  return result;
}

// The code point of a one-code-point character.
std::optional<std::uint32_t> singleCodePoint(const std::string& character) {
  const auto scalars = UnicodeText::codePoints(character);
  if (scalars.size() != 1) return std::nullopt;
  return static_cast<std::uint32_t>(scalars.front());
}

}  // namespace

BKTree::Symbols BKTree::internedSymbols(std::string_view text) {
  Symbols symbols;
  for (const std::string& character : composedCharacters(text)) {
    if (auto single = singleCodePoint(character)) {
      symbols.push_back(*single);
      continue;
    }
    auto known = std::find(longCharacters_.begin(), longCharacters_.end(), character);
    if (known == longCharacters_.end()) known = longCharacters_.insert(longCharacters_.end(), character);
    symbols.push_back(firstLongCharacterId + static_cast<std::uint32_t>(known - longCharacters_.begin()));
  }
  return symbols;
}

BKTree::Symbols BKTree::querySymbols(std::string_view text) const {
  Symbols symbols;
  for (const std::string& character : composedCharacters(text)) {
    if (auto single = singleCodePoint(character)) {
      symbols.push_back(*single);
      continue;
    }
    const auto known = std::find(longCharacters_.begin(), longCharacters_.end(), character);
    symbols.push_back(known == longCharacters_.end()
                          ? unknownCharacterId
                          : firstLongCharacterId + static_cast<std::uint32_t>(known - longCharacters_.begin()));
  }
  return symbols;
}

BKTree::BKTree(const std::vector<CustomVocabularyTerm>& terms) : termCount_(static_cast<std::int64_t>(terms.size())) {
  nodes_.reserve(terms.size());
  std::vector<std::int64_t> rows;
  constexpr std::int64_t exact = std::numeric_limits<std::int64_t>::max() - 1;
  for (const auto& term : terms) {
    Node node{term, term.textLowercased(), internedSymbols(term.textLowercased()), {}};
    const std::size_t index = nodes_.size();
    if (index == 0) {
      nodes_.push_back(std::move(node));
      continue;
    }
    // Walk down by distance until no child holds this distance.
    std::size_t at = 0;
    for (;;) {
      const std::int64_t key = boundedDistance(node.symbols, nodes_[at].symbols, exact, rows);
      auto& children = nodes_[at].children;
      const auto child = std::lower_bound(children.begin(), children.end(), std::make_pair(key, std::size_t{0}));
      if (child != children.end() && child->first == key) {
        at = child->second;
        continue;
      }
      children.insert(child, {key, index});
      break;
    }
    nodes_.push_back(std::move(node));
  }
}

std::vector<BKTree::SearchResult> BKTree::search(std::string_view query, std::int64_t maxDistance) const {
  std::size_t visited = 0;
  return search(query, maxDistance, visited);
}

std::vector<BKTree::SearchResult> BKTree::search(std::string_view query, std::int64_t maxDistance,
                                                 std::size_t& nodesVisited) const {
  nodesVisited = 0;
  std::vector<SearchResult> results;
  if (nodes_.empty()) return results;
  const Symbols symbols = querySymbols(UnicodeText::lowercased(query));
  std::vector<std::size_t> stack{0};
  std::vector<std::int64_t> rows;
  while (!stack.empty()) {
    const Node& node = nodes_[stack.back()];
    stack.pop_back();
    ++nodesVisited;
    // Beyond this distance the node is no result and no child's key is in
    // reach, so the exact value no longer matters.
    const std::int64_t cap = maxDistance + (node.children.empty() ? 0 : node.children.back().first);
    const std::int64_t d = boundedDistance(symbols, node.symbols, cap, rows);
    if (d <= maxDistance) results.push_back({node.term, node.normalizedText, d});
    const std::int64_t low = std::max<std::int64_t>(0, d - maxDistance);
    const std::int64_t high = d + maxDistance;
    for (const auto& [key, child] : node.children)
      if (key >= low && key <= high) stack.push_back(child);
  }
  return results;
}

}  // namespace tessaro
