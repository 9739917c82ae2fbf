// CTC prefix beam search. Prefixes are nodes of a trie built as the search
// goes, so extending a prefix and finding equal prefixes are single hash
// lookups instead of copies and comparisons of whole token lists.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CTC/CtcDecoding.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace tessaro {

namespace {

constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
constexpr std::string_view wordBoundary = "\u2581";

class PrefixTrie {
public:
  static constexpr std::size_t root = 0;

  PrefixTrie() { nodes_.push_back({root, -1}); }

  std::size_t child(std::size_t parent, std::int64_t token) {
    const auto [entry, added] = children_.try_emplace(Key{parent, token}, nodes_.size());
    if (added) nodes_.push_back({parent, token});
    return entry->second;
  }
  // The prefix's last token, -1 for the empty prefix.
  std::int64_t lastToken(std::size_t node) const { return nodes_[node].token; }

  std::vector<std::int64_t> tokens(std::size_t node) const {
    std::vector<std::int64_t> ids;
    for (; node != root; node = nodes_[node].parent) ids.push_back(nodes_[node].token);
    std::reverse(ids.begin(), ids.end());
    return ids;
  }

private:
  struct Node {
    std::size_t parent;
    std::int64_t token;
  };
  struct Key {
    std::size_t parent;
    std::int64_t token;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::size_t>{}(key.parent * 0x9E3779B97F4A7C15ull ^ static_cast<std::size_t>(key.token));
    }
  };
  std::vector<Node> nodes_;
  std::unordered_map<Key, std::size_t, KeyHash> children_;
};

struct Beam {
  std::size_t prefix = PrefixTrie::root;
  float pBlank = minusInfinity;
  float pNonBlank = minusInfinity;
  float lmScore = 0;               // accumulated, weighted language-model bonus
  std::string pendingWord;         // pieces of the word being spelled, joined
  std::optional<std::string> prevWord;

  float totalAcoustic() const { return logAddExp(pBlank, pNonBlank); }
  float total() const { return totalAcoustic() + lmScore; }
};

// The next frame's beams in the order they were first reached.
class NextBeams {
public:
  // The beam of `prefix`; a new one gets the language-model state given and
  // both probabilities −∞. The reference is valid until the next call.
  Beam& entry(std::size_t prefix, float lmScore, const std::string& pendingWord,
              const std::optional<std::string>& prevWord) {
    const auto [index, added] = index_.try_emplace(prefix, beams_.size());
    if (added) beams_.push_back(Beam{prefix, minusInfinity, minusInfinity, lmScore, pendingWord, prevWord});
    return beams_[index->second];
  }
  std::vector<Beam>& beams() { return beams_; }
  // Empties the beams, keeping the memory for the next frame.
  void clear() {
    beams_.clear();
    index_.clear();
  }

private:
  std::vector<Beam> beams_;
  std::unordered_map<std::size_t, std::size_t> index_;
};

struct Candidate {
  float logProb;
  std::int64_t id;
};

// Higher first, then the lower id, which is the order a stable sort by
// log-probability gives.
bool before(const Candidate& a, const Candidate& b) {
  return a.logProb > b.logProb || (a.logProb == b.logProb && a.id < b.id);
}

// The `count` best ids of the frame's first `width` entries, blank excluded.
void selectCandidates(const std::vector<float>& frame, std::int64_t width, std::int64_t blankId, std::size_t count,
                      std::vector<Candidate>& chosen) {
  chosen.clear();
  if (count == 0) return;
  if (count * 8 >= static_cast<std::size_t>(width)) {
    for (std::int64_t id = 0; id < width; ++id)
      if (id != blankId) chosen.push_back({frame[static_cast<std::size_t>(id)], id});
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Candidate& a, const Candidate& b) { return a.logProb > b.logProb; });
    if (chosen.size() > count) chosen.resize(count);
    return;
  }
  // A short sorted list: most entries fall below its last one at once.
  for (std::int64_t id = 0; id < width; ++id) {
    if (id == blankId) continue;
    const Candidate candidate{frame[static_cast<std::size_t>(id)], id};
    if (chosen.size() == count) {
      if (!before(candidate, chosen.back())) continue;
      chosen.pop_back();
    }
    auto place = chosen.end();
    while (place != chosen.begin() && before(candidate, *(place - 1))) --place;
    chosen.insert(place, candidate);
  }
}

}  // namespace

std::string ctcBeamSearch(const CtcLogProbs& logProbs, const CtcVocabulary& vocabulary, const ARPALanguageModel* lm,
                          int beamWidth, float lmWeight, float wordBonus, std::int64_t blankId,
                          int tokenCandidates) {
  if (beamWidth < 0) throw std::invalid_argument("CTC beam search: the beam width must not be negative");
  if (tokenCandidates < 0)
    throw std::invalid_argument("CTC beam search: the number of token candidates must not be negative");
  if (logProbs.empty() || logProbs.front().empty()) return {};
  const auto width = static_cast<std::int64_t>(logProbs.front().size());
  for (std::size_t t = 0; t < logProbs.size(); ++t)
    if (static_cast<std::int64_t>(logProbs[t].size()) < width)
      throw std::invalid_argument("CTC beam search: frame " + std::to_string(t) + " has " +
                                  std::to_string(logProbs[t].size()) + " entries, fewer than the first frame's " +
                                  std::to_string(width));

  PrefixTrie trie;
  std::vector<Beam> beams{Beam{PrefixTrie::root, 0.0f, minusInfinity, 0.0f, {}, std::nullopt}};
  std::vector<Candidate> candidates;
  std::string pendingWord;
  NextBeams next;
  std::vector<std::size_t> order;
  for (const auto& frame : logProbs) {
    const float blankLogProb = blankId >= 0 && blankId < static_cast<std::int64_t>(frame.size())
                                   ? frame[static_cast<std::size_t>(blankId)]
                                   : minusInfinity;
    selectCandidates(frame, width, blankId, static_cast<std::size_t>(tokenCandidates), candidates);

    next.clear();
    for (const Beam& beam : beams) {
      const float acoustic = beam.totalAcoustic();
      Beam& same = next.entry(beam.prefix, beam.lmScore, beam.pendingWord, beam.prevWord);
      same.pBlank = logAddExp(same.pBlank, acoustic + blankLogProb);

      for (const Candidate& candidate : candidates) {
        const std::int64_t k = candidate.id;
        const float p = candidate.logProb;
        // The language-model step of extending the beam with k.
        float bonus = 0.0f;
        std::optional<std::string> prevWord = beam.prevWord;
        pendingWord = beam.pendingWord;
        if (lm) {
          const auto found = vocabulary.find(k);
          const std::string_view piece = found != vocabulary.end() ? std::string_view(found->second) : std::string_view();
          if (piece.starts_with(wordBoundary)) {
            if (!pendingWord.empty()) {
              bonus = wordBonus + lmWeight * lm->score(pendingWord, prevWord);
              prevWord = pendingWord;
            }
            pendingWord.assign(piece.substr(wordBoundary.size()));
          } else {
            pendingWord.append(piece);
          }
        }

        const std::size_t extended = trie.child(beam.prefix, k);
        float received;
        if (k == trie.lastToken(beam.prefix)) {
          // A repeat without a blank between stays the same prefix; only
          // paths ending in blank extend it.
          Beam& repeat = next.entry(beam.prefix, beam.lmScore, beam.pendingWord, beam.prevWord);
          repeat.pNonBlank = logAddExp(repeat.pNonBlank, beam.pNonBlank + p);
          received = beam.pBlank + p;
        } else {
          received = acoustic + p;
        }
        Beam& target = next.entry(extended, beam.lmScore + bonus, pendingWord, prevWord);
        target.pNonBlank = logAddExp(target.pNonBlank, received);
      }
    }

    // Prune: the best `beamWidth` by total, equal totals in the order reached.
    auto& reached = next.beams();
    std::vector<float> totals(reached.size());
    order.resize(reached.size());
    for (std::size_t i = 0; i < reached.size(); ++i) {
      order[i] = i;
      totals[i] = reached[i].total();
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return totals[a] > totals[b]; });
    order.resize(std::min(order.size(), static_cast<std::size_t>(beamWidth)));
    beams.clear();
    for (std::size_t i : order) beams.push_back(std::move(reached[i]));
  }

  const Beam* best = nullptr;
  float bestTotal = 0.0f;
  for (Beam& beam : beams) {
    if (lm && !beam.pendingWord.empty())
      beam.lmScore += wordBonus + lmWeight * lm->score(beam.pendingWord, beam.prevWord);
    if (!best || beam.total() > bestTotal) {
      best = &beam;
      bestTotal = beam.total();
    }
  }
  if (!best) return {};
  return decodeCtcTokenIds(trie.tokens(best->prefix), vocabulary);
}

std::string ctcBeamSearch(const platform::ml::MultiArray& logProbs, const CtcVocabulary& vocabulary,
                          const ARPALanguageModel* lm, int beamWidth, float lmWeight, float wordBonus,
                          std::int64_t blankId, int tokenCandidates) {
  return ctcBeamSearch(ctcLogProbsFromArray(logProbs), vocabulary, lm, beamWidth, lmWeight, wordBonus, blankId,
                       tokenCandidates);
}

}  // namespace tessaro
