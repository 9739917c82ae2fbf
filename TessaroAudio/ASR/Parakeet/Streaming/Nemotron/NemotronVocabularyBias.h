#pragma once
// The multilingual recognizer's custom-vocabulary bias: every usable written
// form of a term becomes a normalised string over the piece alphabet (lower
// case, composed, "▁" before each word), kept in a character trie. The bias
// follows the text emitted so far and offers, at each decode step, the
// pieces that begin a term and the pieces that continue a term whose
// beginning the emitted text ends with, each with the term's boost.
//
// A value: the tables are immutable and shared between copies, the match
// state (the emitted tail and the cached candidates) belongs to each copy,
// so a chunk can follow its emissions on a copy and store it back whole.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/CustomVocabularyTerm.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

class NemotronVocabularyBias {
public:
  static constexpr float defaultBoost = 4.5f;
  // A weight above this is a CTC rescoring value, not a per-token logit bonus.
  static constexpr float weightCeiling = 6.0f;
  static constexpr char32_t wordMarker = U'\u2581';

  struct Entry {
    std::u32string pieceForm;
    float boost = 0;
  };

  struct Candidate {
    std::int64_t tokenId = 0;
    float boost = 0;
    bool operator==(const Candidate&) const = default;
  };

  using IdsByPiece = std::unordered_map<std::u32string, std::vector<std::int64_t>>;

  // The bias of `terms` over the vocabulary `pieces` (id → piece), or
  // nothing when no term has a usable surface.
  static std::optional<NemotronVocabularyBias> make(const std::vector<CustomVocabularyTerm>& terms,
                                                    const std::map<std::int64_t, std::string>& pieces,
                                                    float defaultBoost = NemotronVocabularyBias::defaultBoost);

  // Follows an emitted token; ids without a piece here (tags, special
  // tokens, ids outside the vocabulary) change nothing.
  void observe(std::int64_t tokenId);
  // Forgets what was emitted; the tables stay.
  void resetMatchState();
  // The candidates of the current match state, in ascending token id;
  // computed once per emission and reused until the next one.
  const std::vector<Candidate>& candidates();

  // The term's weight when present, a number and not above the ceiling;
  // otherwise the default.
  static float boostOf(const CustomVocabularyTerm& term, float defaultBoost);
  // The text and then the aliases that are long enough: at least 3
  // user-perceived characters without white space, or 2 when the surface
  // holds an East Asian scalar. Empty for a boost of 0 or below.
  static std::vector<std::string> usableSurfaces(const CustomVocabularyTerm& term, float defaultBoost);
  // Lower case (locale-independent), composed (NFC), white space dropped, "▁"
  // before each word unless the text begins with an East Asian scalar.
  static std::u32string pieceForm(std::string_view surface);
  // A vocabulary piece normalised for matching: lower case and composed.
  static std::u32string normalisedPiece(std::string_view piece);
  static bool isEastAsian(char32_t scalar);
  // Boosts, in `into`, every piece equal to a prefix of the entry's piece
  // form from `offset`; a word-initial piece at the entry's start must cover
  // two letters. The larger boost wins.
  static void accumulate(const Entry& entry, std::size_t offset, const IdsByPiece& idsByPiece,
                         std::map<std::int64_t, float>& into);

  // The boosted maximum: starting from the raw arg-max `argmax` (score
  // `best`), a candidate takes over only when its score plus its boost is
  // strictly greater than the best so far; ids at or past `count` are skipped.
  template <typename Read>
  static std::int64_t boostedChoice(std::int64_t argmax, float best, const std::vector<Candidate>& candidates,
                                    std::int64_t count, Read read) {
    // The strictly improving scan ends at the first candidate with the
    // largest boosted score, so the largest is found first (four
    // independent maxima, no index) and its first holder only on a flip.
    const auto boosted = [&](const Candidate& candidate) {
      return candidate.tokenId >= 0 && candidate.tokenId < count ? read(candidate.tokenId) + candidate.boost
                                                                 : -std::numeric_limits<float>::infinity();
    };
    const auto larger = [](float value, float maximum) { return value > maximum ? value : maximum; };
    float m0 = -std::numeric_limits<float>::infinity();
    float m1 = m0, m2 = m0, m3 = m0;
    const std::size_t n = candidates.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      m0 = larger(boosted(candidates[i]), m0);
      m1 = larger(boosted(candidates[i + 1]), m1);
      m2 = larger(boosted(candidates[i + 2]), m2);
      m3 = larger(boosted(candidates[i + 3]), m3);
    }
    for (; i < n; ++i) m0 = larger(boosted(candidates[i]), m0);
    const float maximum = larger(larger(m0, m1), larger(m2, m3));
    if (!(maximum > best)) return argmax;
    for (const Candidate& candidate : candidates)
      if (boosted(candidate) == maximum) return candidate.tokenId;
    return argmax;
  }

  // The diagnostic line of a flip, raw logits in their shortest exact form:
  // "bias-flip: '<from>'(7.25) -> '<to>'(-3.5)" and a line feed.
  static std::string flipLine(std::string_view from, float fromLogit, std::string_view to, float toLogit);
  // Whether flips are reported: TESSAROAUDIO_BIAS_LOG set to anything but
  // the empty text, "0" and "false" (any case).
  static bool flipLogEnabled(const std::optional<std::string>& value);

  const std::vector<Entry>& entries() const { return tables_->entries; }
  const std::u32string& tail() const { return tail_; }
  std::size_t tailCap() const { return tables_->tailCap; }
  const std::map<std::int64_t, float>& freshStartCandidates() const { return tables_->freshStart; }
  // The normalised piece of a token id, or null.
  const std::u32string* pieceOf(std::int64_t tokenId) const;

private:
  struct TrieNode {
    std::map<char32_t, std::size_t> children;
    std::vector<std::size_t> entryIndices;
  };

  struct Tables {
    std::vector<Entry> entries;
    std::vector<TrieNode> trie;  // the root first
    std::map<std::int64_t, float> freshStart;
    IdsByPiece idsByPiece;
    std::unordered_map<std::int64_t, std::u32string> pieceById;
    std::size_t tailCap = 0;
  };

  explicit NemotronVocabularyBias(std::shared_ptr<const Tables> tables) : tables_(std::move(tables)) {}

  std::shared_ptr<const Tables> tables_;
  std::u32string tail_;
  std::optional<std::vector<Candidate>> cached_;
};

}  // namespace tessaro
