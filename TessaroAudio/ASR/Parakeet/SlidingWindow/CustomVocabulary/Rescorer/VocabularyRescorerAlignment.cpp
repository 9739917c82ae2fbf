// Positions in the original transcript: UTF-8 slicing and the alignment of the
// rescorer's words onto the text, accepted only when it is unambiguous.

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorer.h"

#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/UnicodeText.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace tessaro {

namespace {

// These are stripped from a word's front by lexicalUTF8Range. Each entry is compared for equality
// against one whole user-perceived character, so a quote carrying a combining mark does not match.
constexpr std::array<std::string_view, 6> leadingQuotationWrappers{"\"", "\u201C", "\u00AB", "\u2039", "\u300C", "\u300E"};
constexpr std::array<std::string_view, 6> trailingQuotationWrappers{"\"", "\u201D", "\u00BB", "\u203A", "\u300D", "\u300F"};
// These are stripped from a word's end together with the trailing wrappers, one character at a
// time, so a word ending in `."` loses both characters.
constexpr std::array<std::string_view, 7> trailingSentencePunctuation{".", ",", ";", "\u2026", "\u3002", "\u3001", "\uFF1B"};
// Besides letters and numbers, these may stand at either end of a word's range, so edges such as
// the "#" in "C#" survive.
constexpr std::array<std::string_view, 14> technicalPunctuation{"#", ".", "@", "%", "&", "*", "/",
                                                                 "\\", "_", "-", "`", "'", "\u2019", "^"};

// A linear scan, since each set holds at most 14 entries.
template <std::size_t N>
bool isIn(const std::array<std::string_view, N>& set, std::string_view character) {
  return std::find(set.begin(), set.end(), character) != set.end();
}

bool isLetterOrNumber(std::string_view character) {
  const char32_t first = UnicodeText::firstCodePoint(character);
  return UnicodeText::isLetter(first) || UnicodeText::isNumber(first);
}

// A character of combining marks alone yields false, because sawSymbol stays unset. A character
// mixing a symbol with anything other than marks also yields false.
bool isSafeLexicalBoundary(std::string_view character) {
  if (isLetterOrNumber(character) || isIn(technicalPunctuation, character)) return true;
  bool sawSymbol = false;
  for (char32_t c : UnicodeText::codePoints(character)) {
    if (UnicodeText::isMark(c)) continue;
    if (!UnicodeText::isMathOrCurrencySymbol(c)) return false;
    sawSymbol = true;
  }
  return sawSymbol;
}

// A text with its character boundaries, for moving by whole characters.
class CharacterText {
public:
  explicit CharacterText(std::string_view text) : text_(text), boundaries_(UnicodeText::characterBoundaries(text)) {}

  std::string_view text() const { return text_; }
  // This relies on boundaries_ being sorted ascending, as every binary search here does.
  bool isBoundary(std::size_t offset) const {
    return std::binary_search(boundaries_.begin(), boundaries_.end(), offset);
  }
  // The boundary after the character that begins at or contains `offset`.
  std::size_t next(std::size_t offset) const {
    // Callers only pass offsets below the text's end, because upper_bound's result is
    // dereferenced.
    return *std::upper_bound(boundaries_.begin(), boundaries_.end(), offset);
  }
  // The boundary before `offset` (a boundary greater than 0).
  std::size_t previous(std::size_t offset) const {
    return *(std::lower_bound(boundaries_.begin(), boundaries_.end(), offset) - 1);
  }
  std::string_view characterAt(std::size_t offset) const { return text_.substr(offset, next(offset) - offset); }
  // This is true when a character starting in [from, to) is a letter or number. The search uses it
  // to forbid skipping content between words or after the last word.
  bool holdsLetterOrNumber(std::size_t from, std::size_t to) const {
    auto at = std::lower_bound(boundaries_.begin(), boundaries_.end(), from);
    for (; at != boundaries_.end() && *at < to; ++at)
      if (isLetterOrNumber(text_.substr(*at, *(at + 1) - *at))) return true;
    return false;
  }

private:
  std::string_view text_;
  std::vector<std::size_t> boundaries_;
};

// The raw match of a word is trimmed here. For example, a word spelled `"Hello,"` keeps only
// `Hello`. The result is nullopt when trimming empties the range or a remaining end fails
// isSafeLexicalBoundary.
std::optional<VocabularyRescorer::Utf8Range> lexicalUTF8Range(VocabularyRescorer::Utf8Range range,
                                                              const CharacterText& text) {
  std::size_t lo = range.lower;
  std::size_t hi = range.upper;
  if (lo >= hi) return std::nullopt;
  while (isIn(leadingQuotationWrappers, text.characterAt(lo))) {
    lo = text.next(lo);
    if (lo >= hi) return std::nullopt;
  }
  for (;;) {
    const std::size_t last = text.previous(hi);
    const std::string_view character = text.characterAt(last);
    if (!isIn(trailingQuotationWrappers, character) && !isIn(trailingSentencePunctuation, character)) break;
    // When lo is at or past last, the only character left is itself a wrapper or punctuation, so
    // the word has no content.
    if (lo >= last) return std::nullopt;
    hi = last;
  }
  if (!isSafeLexicalBoundary(text.characterAt(lo)) || !isSafeLexicalBoundary(text.characterAt(text.previous(hi))))
    return std::nullopt;
  return VocabularyRescorer::Utf8Range{lo, hi};
}

// Depth-first search for alignments that stops at the second one. A state
// (word, cursor) that produced no alignment produces none when reached again
// by another path, so it is remembered and not searched twice: without this
// the search is exponential in the number of punctuation-only words.
class AlignmentSearch {
public:
  // Only references are held, so the text and the words must outlive the search.
  AlignmentSearch(const CharacterText& text, const std::vector<std::string>& words) : text_(text), words_(words) {}

  // The result is 0, 1 or 2, where 2 means at least two alignments. alignment() holds a full path
  // only when the result is 1.
  std::size_t run() {
    visit(0, 0);
    return found_;
  }
  const std::vector<VocabularyRescorer::Utf8Range>& alignment() const { return alignment_; }

private:
  void visit(std::size_t word, std::size_t cursor) {
    if (found_ >= 2) return;
    const std::string_view source = text_.text();
    if (word == words_.size()) {
      // Text after the last word may hold no letter or number; otherwise this path is not an
      // alignment.
      if (text_.holdsLetterOrNumber(cursor, source.size())) return;
      ++found_;
      if (found_ == 1) alignment_ = path_;
      return;
    }
    // The word index is packed into the high 32 bits and the cursor into the low 32 bits. The
    // cursor fits because texts of 2^32 bytes or more are rejected before the search.
    const std::uint64_t key = (static_cast<std::uint64_t>(word) << 32) | cursor;
    if (failed_.count(key)) return;
    const std::size_t before = found_;
    std::size_t from = cursor;
    for (;;) {
      // Every occurrence of the word at or after `from` is tried. For example, with "a" and "b" in
      // "a, b", the cursor after "a" is 1 and "b" is found at 3. The gap ", " holds no letter or
      // number, so "b" is taken.
      const std::size_t at = source.find(words_[word], from);
      if (at == std::string_view::npos) break;
      if (!text_.holdsLetterOrNumber(cursor, at)) {
        path_.push_back({at, at + words_[word].size()});
        visit(word + 1, at + words_[word].size());
        path_.pop_back();
      }
      // The search stops as soon as ambiguity is known. Otherwise it moves one whole character
      // forward, so that overlapping occurrences are still tried.
      if (found_ >= 2 || at >= source.size()) break;
      from = text_.next(at);
    }
    // Only states that added no alignment are remembered. Reaching a successful state again by
    // another path is a second alignment, and counting it is how ambiguity is detected.
    if (found_ == before) failed_.insert(key);
  }

  const CharacterText& text_;
  const std::vector<std::string>& words_;
  std::vector<VocabularyRescorer::Utf8Range> path_;
  std::vector<VocabularyRescorer::Utf8Range> alignment_;
  std::unordered_set<std::uint64_t> failed_;
  std::size_t found_ = 0;
};

}  // namespace

// Offsets are checked before any cast. A slice never splits a character, and equal offsets on a
// boundary give an empty view.
std::optional<std::string_view> VocabularyRescorer::substring(std::string_view text, std::int64_t lower,
                                                              std::int64_t upper) {
  if (lower < 0 || lower > upper || static_cast<std::uint64_t>(upper) > text.size()) return std::nullopt;
  const CharacterText characters(text);
  if (!characters.isBoundary(static_cast<std::size_t>(lower)) || !characters.isBoundary(static_cast<std::size_t>(upper)))
    return std::nullopt;
  return text.substr(static_cast<std::size_t>(lower), static_cast<std::size_t>(upper - lower));
}

std::vector<std::optional<VocabularyRescorer::Utf8Range>> VocabularyRescorer::alignBaseWordsToUTF8Ranges(
    std::string_view baseText, const std::vector<std::string>& baseWords) {
  // Every entry starts as nullopt, so each early return means "no alignment".
  std::vector<std::optional<Utf8Range>> result(baseWords.size());
  if (baseWords.empty()) return result;
  // An empty word would match at every offset.
  for (const auto& word : baseWords)
    if (word.empty()) return result;
  // Offsets are kept in 32 bits inside the search.
  if (baseText.size() >= (std::size_t{1} << 32)) return result;
  const CharacterText text(baseText);
  AlignmentSearch search(text, baseWords);
  // Zero alignments, or two or more, leave every entry nullopt.
  if (search.run() != 1) return result;
  for (std::size_t i = 0; i < baseWords.size(); ++i) result[i] = lexicalUTF8Range(search.alignment()[i], text);
  return result;
}

}  // namespace tessaro
