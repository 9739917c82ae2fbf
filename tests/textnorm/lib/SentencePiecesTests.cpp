/*
 * Checks sentence_pieces, which cuts text into pieces of at most a byte limit, one per sentence. A
 * longer sentence is split at its last fitting white space, and a longer word at UTF-8 character
 * boundaries. Also checks normalize_in_pieces, which passes each piece to a callback and joins the
 * results in the way asked.
 */
#include "textnorm/src/lib/SentencePieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using textnorm::lib::Joining;
using textnorm::lib::normalize_in_pieces;
using textnorm::lib::Piece;
using textnorm::lib::sentence_pieces;

namespace {

std::vector<std::string> texts(const std::vector<Piece>& pieces) {
  std::vector<std::string> out;
  for (const Piece& piece : pieces) out.emplace_back(piece.text);
  return out;
}

}  // namespace

TEST(SentencePieces, EachSentenceIsAPiece) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases{
      {"One two. Three four. Five six.", 100, {"One two.", "Three four.", "Five six."}},
      {"Is it? Yes! \"Go.\" Then", 100, {"Is it?", "Yes!", "\"Go.\"", "Then"}},
      // Points of initials, titles, numbers and before small letters end
      // no sentence; an amount's closing point does.
      {"Dr. Smith and J. Doe met. Then", 100, {"Dr. Smith and J. Doe met.", "Then"}},
      {"It costs $10.50. Then am 3. M\u00e4rz kam er. Dann", 100, {"It costs $10.50.", "Then am 3. M\u00e4rz kam er.", "Dann"}},
      {"etc. and so on. Then", 100, {"etc. and so on.", "Then"}},
      // Scripts without spaces are cut after their own marks.
      {"\u4eca\u5929\u3002\u660e\u5929\uFF01\u597d", 100, {"\u4eca\u5929\u3002", "\u660e\u5929\uFF01", "\u597d"}},
      // A sentence longer than a piece: at the last white space that fits,
      // and one word longer than a piece at character boundaries.
      {"one two three four five", 10, {"one two", "three four", "five"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"\u00e9\u00e9\u00e9", 3, {"\u00e9", "\u00e9", "\u00e9"}},
      {"  lead and trail  ", 100, {"lead and trail"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(sentence_pieces(c.text, c.max_bytes)), c.pieces) << c.text;
}

// Runs of 300 x exceed the 256-byte limit and force cuts inside a word.
TEST(SentencePieces, PiecesNeverPassTheLimitAndLoseNoText) {
  std::string text;
  for (int i = 0; text.size() < 50000; ++i) {
    text += "Sentence " + std::to_string(i) + " has words, marks and \u00e9 letters";
    text += i % 7 == 0 ? "? " : i % 5 == 0 ? "\n\n" : ". ";
    if (i % 97 == 0) text += std::string(300, 'x') + " ";
  }
  std::string joined;
  for (const Piece& piece : sentence_pieces(text, 256)) {
    EXPECT_LE(piece.text.size(), 256U);
    EXPECT_FALSE(piece.text.empty());
    joined += piece.text;
  }
  std::string expected;
  // Comparing both texts with spaces and newlines removed shows that pieces drop only white space,
  // never another byte.
  for (char c : text) {
    if (c != ' ' && c != '\n') expected += c;
  }
  std::string actual;
  for (char c : joined) {
    if (c != ' ' && c != '\n') actual += c;
  }
  EXPECT_EQ(actual, expected);
}

TEST(SentencePieces, NormalizesEachPieceAndJoinsThemAsAsked) {
  // Brackets around each piece show where pieces begin and end.
  const auto mark = [](std::string_view piece) { return "<" + std::string(piece) + ">"; };
  // A text of one piece goes whole, white space and all.
  EXPECT_EQ(normalize_in_pieces("  one sentence only ", Joining::oneSpace, mark), "<  one sentence only >");
  // With oneSpace the pieces are trimmed and joined by one space; asWritten keeps the white space
  // between and around them.
  EXPECT_EQ(normalize_in_pieces(" Go on.\n\nCome in. ", Joining::oneSpace, mark), "<Go on.> <Come in.>");
  EXPECT_EQ(normalize_in_pieces(" Go on.\n\nCome in. ", Joining::asWritten, mark), " <Go on.>\n\n<Come in.> ");
  // Pieces of a script without spaces join with no space.
  EXPECT_EQ(normalize_in_pieces("\u4eca\u3002\u660e\u3002", Joining::oneSpace, mark),
            "<\u4eca\u3002><\u660e\u3002>");
  // A sentence just over kPieceBytes must be cut, so its pieces meet as "word> <word" with no
  // doubled space.
  std::string longSentence;
  while (longSentence.size() <= textnorm::lib::kPieceBytes) longSentence += "word ";
  const std::string spoken = normalize_in_pieces(longSentence, Joining::oneSpace, mark);
  EXPECT_NE(spoken.find("word> <word"), std::string::npos);
  EXPECT_EQ(spoken.find("  "), std::string::npos);
}
