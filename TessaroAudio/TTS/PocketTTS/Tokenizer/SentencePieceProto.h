#pragma once
// A reader of the SentencePiece model file that keeps only what segmentation
// needs: every vocabulary entry's text and score, in file order. The
// protocol-buffer wire encoding is read by hand, each read bounded by the end
// of the message it belongs to, so a damaged or hostile file gives a
// ParseFailure and never a read past its bytes.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::SentencePieceProto {

struct Piece {
  // The surface text; U+2581 "▁" stands for a space. Empty when the entry has none.
  std::string piece;
  float score = 0.0f;

  bool operator==(const Piece&) const = default;
};

enum class ParseError { invalidData, unexpectedEnd, invalidUtf8 };

// A short sentence naming the fault, for the loader's message.
std::string_view describe(ParseError error);

class ParseFailure : public std::runtime_error {
public:
  explicit ParseFailure(ParseError error) : std::runtime_error(std::string(describe(error))), error_(error) {}
  ParseError error() const { return error_; }

private:
  ParseError error_;
};

// The entries of a model file (field 1 of the top-level message), in file
// order. Empty data is an empty vocabulary. Throws ParseFailure: invalidData
// for a wire type other than 0, 1, 2 or 5 or a varint whose tenth byte has its
// top bit set; unexpectedEnd for anything running past the data or past its
// entry (a declared length of 2^63 or more included); invalidUtf8 for a piece
// text that is not UTF-8.
std::vector<Piece> parse(std::span<const uint8_t> data);

}  // namespace tessaro::SentencePieceProto
