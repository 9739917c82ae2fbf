/*
 * Builds and runs the multilingual custom-vocabulary bias. make turns each usable surface of a
 * term into a piece form and indexes the vocabulary pieces by their normalised text. It then
 * inserts every piece form into a trie whose nodes list the entries that pass through them, and
 * stores the boosts available when nothing has been emitted. During decoding, observe appends the
 * normalised piece of each emitted token to a tail capped at the longest piece form. candidates
 * then walks the trie from each suffix of that tail, boosts the pieces that would continue a
 * partly emitted term, and caches the result until the next emission.
 */
#include "TessaroAudio/ASR/Parakeet/Streaming/Nemotron/NemotronVocabularyBias.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>

namespace tessaro {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
  // ICU takes an int32_t length, so the view's size is narrowed here.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Lower-cased by the root locale's default mapping, then composed.
icu::UnicodeString lowerComposed(std::string_view text) {
  icu::UnicodeString lowered = fromUtf8(text);
  lowered.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // If normalisation fails, the lowered text is returned uncomposed, so building and matching
  // still go ahead.
  if (U_FAILURE(status)) return lowered;
  icu::UnicodeString composed = nfc->normalize(lowered, status);
  return U_FAILURE(status) ? lowered : composed;
}

// begin and end are UTF-16 offsets. U16_LENGTH steps over both units of a supplementary code
// point, so each scalar is pushed once.
std::u32string scalars(const icu::UnicodeString& text, int32_t begin, int32_t end) {
  std::u32string result;
  for (int32_t i = begin; i < end;) {
    const UChar32 scalar = text.char32At(i);
    result.push_back(static_cast<char32_t>(scalar));
    i += U16_LENGTH(scalar);
  }
  return result;
}

// Calls `visit(begin, end)` for each user-perceived character of `text`.
template <typename Visit>
void forEachCharacter(const icu::UnicodeString& text, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator, each code point counts as one character, so combining marks are
  // visited on their own.
  if (U_FAILURE(status)) {
    for (int32_t i = 0; i < text.length();) {
      const int32_t next = i + U16_LENGTH(text.char32At(i));
      visit(i, next);
      i = next;
    }
    return;
  }
  clusters->setText(text);
  int32_t begin = clusters->first();
  // Consecutive boundaries form each character's range. For empty text, first() is 0 and next() is
  // DONE, so visit is never called.
  for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; begin = end, end = clusters->next())
    visit(begin, end);
}

bool isWhiteSpaceCharacter(const icu::UnicodeString& text, int32_t begin) {
  return u_isUWhiteSpace(text.char32At(begin)) != 0;
}

// Pieces written as "<...>" never enter the matching tables, so they can never be boosted or
// extend the tail.
bool isSpecialPiece(std::string_view piece) { return piece.starts_with("<") && piece.ends_with(">"); }

}  // namespace

std::string NemotronVocabularyBias::flipLine(std::string_view from, float fromLogit, std::string_view to,
                                             float toLogit) {
  const auto number = [](float value) {
    std::array<char, 64> buffer{};
    // to_chars without a precision gives the shortest text that reads back as the same float.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
  };
  return "bias-flip: '" + std::string(from) + "'(" + number(fromLogit) + ") -> '" + std::string(to) + "'(" +
         number(toLogit) + ")\n";
}

bool NemotronVocabularyBias::flipLogEnabled(const std::optional<std::string>& value) {
  if (!value || value->empty()) return false;
  std::string lowered = *value;
  // Only ASCII letters are lowered, so "FALSE" disables the log while any other text, such as
  // "no", enables it.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return lowered != "0" && lowered != "false";
}

bool NemotronVocabularyBias::isEastAsian(char32_t scalar) {
  return (scalar >= 0x3040 && scalar <= 0x30FF) || (scalar >= 0x3400 && scalar <= 0x4DBF) ||
         (scalar >= 0x4E00 && scalar <= 0x9FFF) || (scalar >= 0xAC00 && scalar <= 0xD7AF) ||
         (scalar >= 0xF900 && scalar <= 0xFAFF);
}

float NemotronVocabularyBias::boostOf(const CustomVocabularyTerm& term, float defaultBoost) {
  const auto& weight = term.weight();
  // NaN weights and weights above weightCeiling fall back to the default. Negative weights pass
  // through, so usableSurfaces later drops the term. For example, a weight of 8 gives 4.5.
  if (weight && !std::isnan(*weight) && *weight <= weightCeiling) return *weight;
  return defaultBoost;
}

std::vector<std::string> NemotronVocabularyBias::usableSurfaces(const CustomVocabularyTerm& term,
                                                                float defaultBoost) {
  // The negated comparison also refuses a NaN default boost, since NaN > 0 is false.
  if (!(boostOf(term, defaultBoost) > 0)) return {};
  std::vector<std::string> surfaces{term.text()};
  if (term.aliases()) surfaces.insert(surfaces.end(), term.aliases()->begin(), term.aliases()->end());
  std::vector<std::string> usable;
  for (const std::string& surface : surfaces) {
    const icu::UnicodeString text = fromUtf8(surface);
    const std::u32string all = scalars(text, 0, text.length());
    // A single East Asian scalar anywhere lowers the threshold for the whole surface. "東京" (2
    // characters) and "abc" (3) are kept, while "a b" counts 2 non-space characters and is
    // dropped.
    const bool eastAsian = std::any_of(all.begin(), all.end(), isEastAsian);
    std::size_t characters = 0;
    forEachCharacter(text, [&](int32_t begin, int32_t) {
      if (!isWhiteSpaceCharacter(text, begin)) ++characters;
    });
    if (characters >= (eastAsian ? 2u : 3u)) usable.push_back(surface);
  }
  return usable;
}

std::u32string NemotronVocabularyBias::pieceForm(std::string_view surface) {
  const icu::UnicodeString text = lowerComposed(surface);
  // Only the first scalar decides, so "東京 tower" gets no word markers at all, not even before
  // "tower".
  const bool eastAsianStart = text.length() > 0 && isEastAsian(static_cast<char32_t>(text.char32At(0)));
  std::u32string form;
  bool atWordStart = true;
  forEachCharacter(text, [&](int32_t begin, int32_t end) {
    if (isWhiteSpaceCharacter(text, begin)) {
      atWordStart = true;
      return;
    }
    // For example, "New York" becomes "▁new▁york", with white space consumed only as a word
    // boundary.
    if (atWordStart && !eastAsianStart) form.push_back(wordMarker);
    atWordStart = false;
    form += scalars(text, begin, end);
  });
  return form;
}

std::u32string NemotronVocabularyBias::normalisedPiece(std::string_view piece) {
  const icu::UnicodeString text = lowerComposed(piece);
  return scalars(text, 0, text.length());
}

void NemotronVocabularyBias::accumulate(const Entry& entry, std::size_t offset, const IdsByPiece& idsByPiece,
                                        std::map<std::int64_t, float>& into) {
  const std::u32string& form = entry.pieceForm;
  // An offset at or past the end means the whole term is already in the tail, so there is nothing
  // left to boost.
  if (offset >= form.size()) return;
  const bool wordInitialStart = offset == 0 && form.front() == wordMarker;
  std::u32string prefix;
  std::size_t letters = 0;
  for (std::size_t i = offset; i < form.size(); ++i) {
    prefix.push_back(form[i]);
    if (form[i] != wordMarker) ++letters;
    if (prefix.size() == 1 && prefix.front() == wordMarker) continue;
    // Together with the check above, this makes the first lookup for "▁new" be "▁ne": "▁" alone is
    // skipped and "▁n" has only one letter. Starting mid-form or without a marker, a single scalar
    // piece is eligible.
    if (wordInitialStart && letters < 2) continue;
    const auto found = idsByPiece.find(prefix);
    if (found == idsByPiece.end()) continue;
    for (const std::int64_t id : found->second) {
      const auto [slot, inserted] = into.try_emplace(id, entry.boost);
      // An id reached by several entries keeps its largest boost, whatever order the entries come
      // in.
      if (!inserted && entry.boost > slot->second) slot->second = entry.boost;
    }
  }
}

std::optional<NemotronVocabularyBias> NemotronVocabularyBias::make(const std::vector<CustomVocabularyTerm>& terms,
                                                                   const std::map<std::int64_t, std::string>& pieces,
                                                                   float defaultBoost) {
  auto tables = std::make_shared<Tables>();
  for (const CustomVocabularyTerm& term : terms) {
    const float boost = boostOf(term, defaultBoost);
    for (const std::string& surface : usableSurfaces(term, defaultBoost))
      tables->entries.push_back({pieceForm(surface), boost});
  }
  // No usable surface means no bias at all, so the caller gets nothing rather than an empty bias.
  if (tables->entries.empty()) return std::nullopt;
  // No piece form is longer than tailCap, so an older part of the tail can never begin a match.
  for (const Entry& entry : tables->entries) tables->tailCap = std::max(tables->tailCap, entry.pieceForm.size());

  for (const auto& [id, piece] : pieces) {
    if (isSpecialPiece(piece)) continue;
    std::u32string normalised = normalisedPiece(piece);
    // Different pieces that normalise to the same text share one key, so all their ids are boosted
    // together.
    tables->idsByPiece[normalised].push_back(id);
    tables->pieceById.emplace(id, std::move(normalised));
  }

  // Node 0 is the root. Children are stored as indices, and trie[node] is read again after each
  // emplace_back because growing the vector moves the nodes.
  tables->trie.emplace_back();
  for (std::size_t e = 0; e < tables->entries.size(); ++e) {
    std::size_t node = 0;
    for (const char32_t scalar : tables->entries[e].pieceForm) {
      auto found = tables->trie[node].children.find(scalar);
      if (found == tables->trie[node].children.end()) {
        tables->trie.emplace_back();
        found = tables->trie[node].children.emplace(scalar, tables->trie.size() - 1).first;
      }
      node = found->second;
      // Every node along the path records the entry, so a node lists all entries whose piece form
      // starts with the path to it.
      tables->trie[node].entryIndices.push_back(e);
    }
  }

  // Offset 0 for every entry gives the pieces that can begin any term, which candidates always
  // offers.
  for (const Entry& entry : tables->entries) accumulate(entry, 0, tables->idsByPiece, tables->freshStart);
  return NemotronVocabularyBias(std::move(tables));
}

const std::u32string* NemotronVocabularyBias::pieceOf(std::int64_t tokenId) const {
  const auto found = tables_->pieceById.find(tokenId);
  return found == tables_->pieceById.end() ? nullptr : &found->second;
}

void NemotronVocabularyBias::observe(std::int64_t tokenId) {
  const std::u32string* piece = pieceOf(tokenId);
  if (piece == nullptr) return;
  tail_ += *piece;
  // Only the last tailCap scalars are kept. For example, with a cap of 9, a tail of 12 scalars
  // loses its first 3.
  if (tail_.size() > tables_->tailCap) tail_.erase(0, tail_.size() - tables_->tailCap);
  // Ids without a piece returned above, so they leave the cached candidates valid.
  cached_.reset();
}

void NemotronVocabularyBias::resetMatchState() {
  tail_.clear();
  cached_.reset();
}

const std::vector<NemotronVocabularyBias::Candidate>& NemotronVocabularyBias::candidates() {
  if (cached_) return *cached_;
  // Starts from a copy of the fresh-start boosts, so a term's opening pieces are offered at every
  // step.
  std::map<std::int64_t, float> boosts = tables_->freshStart;
  const std::size_t t = tail_.size();
  // Each suffix tail_[i, t) is walked through the trie. With the tail ending "▁ne" and the entry
  // "▁new▁york", the suffix of length 3 matches, and accumulate from offset 3 boosts "w", "w▁" and
  // so on, if such pieces exist.
  for (std::size_t i = t - std::min(tables_->tailCap, t); i < t; ++i) {
    std::size_t node = 0;
    bool matched = true;
    for (std::size_t k = i; k < t && matched; ++k) {
      const auto& children = tables_->trie[node].children;
      const auto found = children.find(tail_[k]);
      matched = found != children.end();
      if (matched) node = found->second;
    }
    if (!matched) continue;
    for (const std::size_t e : tables_->trie[node].entryIndices)
      accumulate(tables_->entries[e], t - i, tables_->idsByPiece, boosts);
  }
  std::vector<Candidate> list;
  list.reserve(boosts.size());
  // std::map iterates in ascending id, which gives the order the header promises.
  for (const auto& [id, boost] : boosts) list.push_back({id, boost});
  cached_ = std::move(list);
  return *cached_;
}

}  // namespace tessaro
