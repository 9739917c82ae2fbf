#include "textnorm/src/lib/SentencePieces.h"

#include "textnorm/src/lib/SentenceEnds.h"
#include "textnorm/src/unicode/WhiteSpace.h"

#include <algorithm>
#include <array>

namespace textnorm::lib {

namespace {

// Sentence marks of scripts written without spaces after them.
constexpr std::array<std::string_view, 4> kUnspacedEnds{"\u3002", "\uFF01", "\uFF1F", "\u0964"};

struct Word {
  std::size_t begin;
  std::size_t end;
};

std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t length = unicode::whiteSpaceLengthAt(text, at);
    if (length == 0) break;
    at += length;
  }
  return at;
}

std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  return std::min<std::size_t>(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, text.size() - at);
}

// The word that starts at `begin` (not white space), read no farther than
// the first character that reaches `stop`: a word longer than a piece is
// only known to pass `stop`, so a text without white space is read once,
// not once for every piece cut from it.
Word wordAt(std::string_view text, std::size_t begin, std::size_t stop) {
  std::size_t end = begin;
  while (end < text.size() && end < stop && unicode::whiteSpaceLengthAt(text, end) == 0) {
    end += characterLength(text, end);
  }
  return {begin, end};
}

// A number with its point: an ordinal in German and elsewhere ("am 3. März",
// "(5. Platz)").
bool isNumberWithPoint(std::string_view word) {
  std::string_view w = without_closing_marks(word);
  while (w.starts_with('(') || w.starts_with('[')) w.remove_prefix(1);
  while (w.ends_with('.')) w.remove_suffix(1);
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the piece that starts at `begin` (not white space) ends: after its
// first sentence end, else the whole rest, when it fits; else the last cut
// that fits.
std::size_t pieceEnd(std::string_view text, std::size_t begin, std::size_t max_bytes) {
  const std::size_t limit = begin + max_bytes;
  // Past this, a word no longer fits the piece.
  const std::size_t stop = limit + 1;
  std::size_t spaceCut = 0;
  for (Word word = wordAt(text, begin, stop); word.begin < text.size();) {
    const std::string_view w = text.substr(word.begin, word.end - word.begin);
    std::size_t inner = word.end;
    for (std::string_view mark : kUnspacedEnds) {
      const std::size_t at = w.find(mark);
      if (at != std::string_view::npos) inner = std::min(inner, word.begin + at + mark.size());
    }
    if (inner < word.end && inner <= limit) return inner;
    if (word.end > limit) break;
    if (word.end >= text.size()) return word.end;
    const std::size_t next = skipWhiteSpace(text, word.end);
    const Word following = wordAt(text, next, stop);
    const std::string_view nextWord = text.substr(following.begin, following.end - following.begin);
    const bool unspacedEnd = std::any_of(kUnspacedEnds.begin(), kUnspacedEnds.end(),
                                         [&](std::string_view mark) { return w.ends_with(mark); });
    if (unspacedEnd || (closes_sentence(w, nextWord) && !isNumberWithPoint(w))) return word.end;
    spaceCut = word.end;
    word = following;
  }
  if (spaceCut > begin) return spaceCut;
  // One word longer than a piece: cut it at a character boundary.
  std::size_t cut = limit;
  while (cut > begin + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::vector<Piece> sentence_pieces(std::string_view text, std::size_t max_bytes) {
  max_bytes = std::max<std::size_t>(max_bytes, 1);
  std::vector<Piece> pieces;
  std::size_t gapBegin = 0;
  std::size_t begin = skipWhiteSpace(text, 0);
  while (begin < text.size()) {
    const std::size_t end = pieceEnd(text, begin, max_bytes);
    pieces.push_back({text.substr(gapBegin, begin - gapBegin), text.substr(begin, end - begin)});
    gapBegin = end;
    begin = skipWhiteSpace(text, end);
  }
  return pieces;
}

std::string normalize_in_pieces(std::string_view text, Joining joining,
                                const std::function<std::string(std::string_view)>& normalize) {
  const std::vector<Piece> pieces = sentence_pieces(text, kPieceBytes);
  if (pieces.size() <= 1) return normalize(text);
  std::string out;
  for (const Piece& piece : pieces) {
    const std::string spoken = normalize(piece.text);
    if (joining == Joining::asWritten) {
      out += piece.gap;
    } else if (!out.empty() && !piece.gap.empty() && !spoken.empty()) {
      out += ' ';
    }
    out += spoken;
  }
  if (joining == Joining::asWritten) {
    const std::string_view last = pieces.back().text;
    out += text.substr(static_cast<std::size_t>(last.data() + last.size() - text.data()));
  }
  return out;
}

}  // namespace textnorm::lib
