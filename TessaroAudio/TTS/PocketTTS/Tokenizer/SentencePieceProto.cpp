/*
 * Reads the list of pieces from a serialized SentencePiece model with a minimal protobuf reader.
 * parse walks the top-level fields: each field 1 that is length-delimited is a piece and is handed
 * to parsePiece, and every other field is skipped by its wire type. Every read checks its bounds
 * against the end of the enclosing range and throws ParseFailure rather than reading past the
 * data. Piece texts must be valid UTF-8.
 */
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceProto.h"

#include <unicode/utf8.h>

#include <bit>
#include <cstring>

namespace tessaro::SentencePieceProto {
namespace {

// Protobuf wire types; the other values 3, 4, 6 and 7 are rejected in skipField.
enum WireType : uint64_t { varint = 0, fixed64 = 1, lengthDelimited = 2, fixed32 = 5 };

// Reads one varint of at most ten bytes from bytes[offset ..< count]. The
// tenth byte only supplies bit 63 and must end the number.
uint64_t readVarint(const uint8_t* bytes, std::size_t count, std::size_t& offset) {
  uint64_t value = 0;
  for (int index = 0; index < 10; ++index) {
    if (offset >= count) throw ParseFailure(ParseError::unexpectedEnd);
    const uint8_t byte = bytes[offset++];
    if (index == 9) {
      if (byte & 0x80) throw ParseFailure(ParseError::invalidData);
      return value | (uint64_t(byte & 0x01) << 63);
    }
    // Each byte adds seven bits, least significant group first: the bytes 0x96 0x01 give 0x16 | (1
    // << 7) = 150.
    value |= uint64_t(byte & 0x7F) << (7 * index);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

// Moves `offset` past `length` bytes that must lie within `end`.
void advance(std::size_t& offset, uint64_t length, std::size_t end) {
  // Written as end - offset so that a huge length cannot overflow when added to offset.
  if (length > end - offset) throw ParseFailure(ParseError::unexpectedEnd);
  offset += std::size_t(length);
}

// The byte length of a length-delimited field. A length that does not fit a
// signed 64-bit position can never lie inside the data.
uint64_t readLength(const uint8_t* bytes, std::size_t end, std::size_t& offset) {
  const uint64_t length = readVarint(bytes, end, offset);
  if (length >= (uint64_t(1) << 63) || length > end - offset) throw ParseFailure(ParseError::unexpectedEnd);
  return length;
}

void skipField(const uint8_t* bytes, std::size_t end, std::size_t& offset, uint64_t wireType) {
  switch (wireType) {
    case varint: readVarint(bytes, end, offset); return;
    case fixed64: advance(offset, 8, end); return;
    case lengthDelimited: advance(offset, readLength(bytes, end, offset), end); return;
    case fixed32: advance(offset, 4, end); return;
    default: throw ParseFailure(ParseError::invalidData);
  }
}

bool isValidUtf8(const uint8_t* bytes, std::size_t length) {
  int32_t index = 0;
  const auto total = int32_t(length);
  while (index < total) {
    UChar32 scalar;
    U8_NEXT(bytes, index, total, scalar);
    // U8_NEXT sets the scalar negative on an ill-formed or truncated sequence.
    if (scalar < 0) return false;
  }
  return true;
}

Piece parsePiece(const uint8_t* bytes, std::size_t start, std::size_t end) {
  Piece piece;
  std::size_t offset = start;
  // Only the range [start, end) of this piece's message is read, so a field cannot run into the
  // next piece.
  while (offset < end) {
    const uint64_t key = readVarint(bytes, end, offset);
    const uint64_t field = key >> 3;
    const uint64_t wireType = key & 7;
    if (field == 1 && wireType == lengthDelimited) {
      const uint64_t length = readLength(bytes, end, offset);
      // Piece texts are short; a length past int32 cannot be checked as UTF-8 in one call and is no piece.
      if (length > uint64_t(INT32_MAX) || !isValidUtf8(bytes + offset, std::size_t(length))) {
        throw ParseFailure(ParseError::invalidUtf8);
      }
      // If field 1 appears more than once, the last occurrence wins; the same holds for the score.
      piece.piece.assign(reinterpret_cast<const char*>(bytes + offset), std::size_t(length));
      offset += std::size_t(length);
    } else if (field == 2 && wireType == fixed32) {
      if (end - offset < 4) throw ParseFailure(ParseError::unexpectedEnd);
      uint32_t raw = 0;
      // The score's four bytes are read as a little-endian float, independent of host byte order.
      for (int i = 0; i < 4; ++i) raw |= uint32_t(bytes[offset + i]) << (8 * i);
      piece.score = std::bit_cast<float>(raw);
      offset += 4;
    } else {
      skipField(bytes, end, offset, wireType);
    }
  }
  return piece;
}

}  // namespace

std::string_view describe(ParseError error) {
  switch (error) {
    case ParseError::invalidData: return "the SentencePiece model holds data that is not a valid model";
    case ParseError::unexpectedEnd: return "the SentencePiece model ends in the middle of a field";
    case ParseError::invalidUtf8: return "a SentencePiece piece is not valid UTF-8";
  }
  // Reached only for a value outside the three declared errors.
  return "the SentencePiece model cannot be read";
}

std::vector<Piece> parse(std::span<const uint8_t> data) {
  std::vector<Piece> pieces;
  const uint8_t* bytes = data.data();
  const std::size_t end = data.size();
  std::size_t offset = 0;
  while (offset < end) {
    const uint64_t key = readVarint(bytes, end, offset);
    const uint64_t wireType = key & 7;
    if ((key >> 3) == 1 && wireType == lengthDelimited) {
      const uint64_t length = readLength(bytes, end, offset);
      // readLength has already checked that offset + length lies within the data, so the piece's
      // range is in bounds.
      pieces.push_back(parsePiece(bytes, offset, offset + std::size_t(length)));
      offset += std::size_t(length);
    } else {
      skipField(bytes, end, offset, wireType);
    }
  }
  return pieces;
}

}  // namespace tessaro::SentencePieceProto
