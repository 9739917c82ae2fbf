#pragma once
// A metric tree over the lower-cased texts of vocabulary terms under the edit
// distance of user-perceived characters, for finding every term within a
// small distance of a word without measuring the distance to all of them.
//
// Immutable after construction; searches may run on any number of threads.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

class BKTree {
public:
  struct SearchResult {
    CustomVocabularyTerm term;
    // The term's textLowercased().
    std::string normalizedText;
    // Edit distance between the lower-cased query and normalizedText.
    std::int64_t distance = 0;
  };

  // Inserts the terms in the given order; the same text twice sits under key 0.
  explicit BKTree(const std::vector<CustomVocabularyTerm>& terms);

  bool isEmpty() const { return nodes_.empty(); }
  std::int64_t termCount() const { return termCount_; }

  // Every term whose lower-cased text lies within `maxDistance` of the
  // lower-cased query, in no meaningful order. Nodes whose distance cannot
  // reach the radius are pruned by the triangle inequality; the walk keeps
  // its own stack, so a deep tree never deepens the call stack.
  std::vector<SearchResult> search(std::string_view query, std::int64_t maxDistance) const;

  // The same, also counting the nodes whose distance was measured.
  std::vector<SearchResult> search(std::string_view query, std::int64_t maxDistance, std::size_t& nodesVisited) const;

private:
  // Characters are compared as small integers: a single code point stands
  // for itself, every longer (canonically composed) character gets an id of
  // its own above the code point range.
  using Symbols = std::vector<std::uint32_t>;

  struct Node {
    CustomVocabularyTerm term;
    std::string normalizedText;
    Symbols symbols;
    // (distance, node index), sorted by distance.
    std::vector<std::pair<std::int64_t, std::size_t>> children;
  };

  // Stored texts give their long characters ids; a query's unknown ones match nothing.
  Symbols internedSymbols(std::string_view text);
  Symbols querySymbols(std::string_view text) const;

  std::vector<Node> nodes_;
  std::vector<std::string> longCharacters_;
  std::int64_t termCount_ = 0;
};

}  // namespace tessaro
