/*
 * Decides whether repeated word runs form a list by aligning each later copy with the first
 * through an edit-distance table, then collecting, for each word of the first copy, the words
 * lined up with it across all other copies. A place is a slot when every copy has a word there and
 * all words in that column, the first's included, differ.
 */
#include "app/Engines/ParallelList.h"

#include <algorithm>
#include <unordered_set>

namespace tolvane::RepetitionGuard {

namespace {

// For each word of `first`, the word of `copy` it lines up with in a
// least-edit alignment (equal or substituted), or nothing where the copy
// deletes it. Ties prefer lining words up over deleting or inserting.
std::vector<const std::string*> alignedWords(const std::vector<std::string>& first,
                                             const std::vector<std::string>& copy) {
  const std::size_t m = first.size();
  const std::size_t n = copy.size();
  // cost[i][j] is the fewest edits turning the first i words of first into the first j of copy;
  // deleting, inserting or substituting a word each cost 1.
  std::vector<std::vector<std::size_t>> cost(m + 1, std::vector<std::size_t>(n + 1));
  for (std::size_t i = 0; i <= m; ++i) cost[i][0] = i;
  for (std::size_t j = 0; j <= n; ++j) cost[0][j] = j;
  for (std::size_t i = 1; i <= m; ++i)
    for (std::size_t j = 1; j <= n; ++j)
      cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                             cost[i - 1][j - 1] + (first[i - 1] == copy[j - 1] ? 0 : 1)});

  std::vector<const std::string*> aligned(m, nullptr);
  std::size_t i = m;
  std::size_t j = n;
  while (i > 0 && j > 0) {
    // The trace back from the bottom-right corner tries the diagonal first, so ties line words up.
    // "a b" against "a c" costs 1 by substitution, lining "b" up with "c".
    if (cost[i][j] == cost[i - 1][j - 1] + (first[i - 1] == copy[j - 1] ? 0 : 1)) {
      aligned[i - 1] = &copy[j - 1];
      --i;
      --j;
    } else if (cost[i][j] == cost[i - 1][j] + 1) {
      --i;
    } else {
      --j;
    }
  }
  return aligned;
}

}  // namespace

bool isParallelList(const std::vector<std::vector<std::string>>& copies) {
  if (copies.size() < 2) return false;
  const std::vector<std::string>& first = copies.front();
  std::vector<std::vector<const std::string*>> columns(first.size());
  for (std::size_t k = 1; k < copies.size(); ++k) {
    const std::vector<const std::string*> aligned = alignedWords(first, copies[k]);
    for (std::size_t place = 0; place < first.size(); ++place) columns[place].push_back(aligned[place]);
  }
  for (std::size_t place = 0; place < first.size(); ++place) {
    // The first copy's own word is seeded in, so a copy that repeats it breaks the slot.
    std::unordered_set<std::string> seen{first[place]};
    const bool slot = std::all_of(columns[place].begin(), columns[place].end(),
                                  [&](const std::string* word) { return word && seen.insert(*word).second; });
    // A single slot is enough to call the copies a list.
    if (slot) return true;
  }
  return false;
}

}  // namespace tolvane::RepetitionGuard
