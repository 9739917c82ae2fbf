/*
 * Tests the SentencePiece protobuf reader by building model bytes with the test writer's helpers
 * (keys, varints, length-delimited fields, whole piece entries) and parsing them. Each test then
 * checks either the list of pieces that comes back or the ParseError carried by the thrown
 * ParseFailure. Together they fix which fields become pieces, how other fields are skipped by wire
 * type, how ten-byte varints are handled, and which error each kind of damaged input gives.
 */
#include "TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceProto.h"
#include "tests/TessaroAudio/TTS/PocketTTS/Tokenizer/SentencePieceModelWriter.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaro {
namespace {

using SentencePieceProto::ParseError;
using SentencePieceProto::Piece;
using test::Bytes;
using test::operator+;
using test::keyBytes;
using test::lengthDelimited;
using test::pieceEntry;
using test::scoreField;
using test::textBytes;
using test::varintBytes;

// Returns the error inside the ParseFailure that parse throws, or nullopt when the bytes parse.
// Any other exception escapes and fails the calling test.
std::optional<ParseError> parseErrorOf(const Bytes& bytes) {
  try {
    SentencePieceProto::parse(bytes);
  } catch (const SentencePieceProto::ParseFailure& failure) {
    return failure.error();
  }
  return std::nullopt;
}

// The data mixes entries with a nested field 2, a fixed-64 field (wire type 1), a fixed-32 field
// (wire type 5), and field 1 under non-length-delimited wire types. Only length-delimited field-1
// records become pieces, kept in file order. The last entry carries field 4 with bytes that are
// not UTF-8, so inside an entry only the text field is decoded.
TEST(SentencePieceProtoTest, ReadsEntriesInFileOrderAndSkipsEverythingElseByWireType) {
  const Bytes trainerSpec = lengthDelimited(2, lengthDelimited(1, textBytes("input.txt")) + keyBytes(3, 0) + varintBytes(8000));
  const Bytes bytes = pieceEntry("<unk>", 0.0f, 2) + trainerSpec + pieceEntry("\xE2\x96\x81the", -3.25f) +
                      keyBytes(7, 1) + Bytes(8, 0xFF) +     // fixed 8 bytes
                      keyBytes(8, 5) + Bytes(4, 0xEE) +     // fixed 4 bytes
                      keyBytes(1, 0) + varintBytes(300) +   // field 1 but not an entry
                      keyBytes(1, 5) + Bytes(4, 0) +        // likewise
                      lengthDelimited(1, keyBytes(4, 2) + varintBytes(2) + Bytes{0xFF, 0xFE} +  // never decoded
                                             scoreField(-0.5f) + lengthDelimited(1, textBytes("x")) +
                                             keyBytes(9, 1) + Bytes(8, 0));
  const auto pieces = SentencePieceProto::parse(bytes);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], (Piece{"<unk>", 0.0f}));
  EXPECT_EQ(pieces[1], (Piece{"\xE2\x96\x81the", -3.25f}));
  EXPECT_EQ(pieces[2], (Piece{"x", -0.5f}));
}

// An entry that has only a score gets the empty text, and a zero-length entry gets the empty text
// and score 0.
TEST(SentencePieceProtoTest, EmptyDataIsAnEmptyVocabularyAndAnEntryWithoutTextHasTheEmptyText) {
  EXPECT_TRUE(SentencePieceProto::parse({}).empty());
  const auto pieces = SentencePieceProto::parse(lengthDelimited(1, scoreField(2.0f)) + lengthDelimited(1, {}));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (Piece{"", 2.0f}));
  EXPECT_EQ(pieces[1], (Piece{"", 0.0f}));
}

// In a ten-byte varint, the first nine bytes give 63 bits and the tenth may only add bit 63. For
// example, 0x83, eight 0x80 and then 0x00 decode to 3, while 0x01 in the tenth place gives 2^63 +
// 3.
TEST(SentencePieceProtoTest, TenByteVarintsGiveBitSixtyThreeOrAreRefused) {
  const Bytes nineContinuations(9, 0x80);
  // A non-canonical ten-byte length of 3 reads three bytes.
  const Bytes three = Bytes{0x83} + Bytes(8, 0x80) + Bytes{0x00};
  auto pieces = SentencePieceProto::parse(keyBytes(1, 2) + three + lengthDelimited(1, textBytes("a")));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].piece, "a");
  // The same length with a tenth byte 0x01 is 2^63 + 3: far past the data.
  EXPECT_EQ(parseErrorOf(keyBytes(1, 2) + Bytes{0x83} + Bytes(8, 0x80) + Bytes{0x01} + lengthDelimited(1, textBytes("a"))),
            ParseError::unexpectedEnd);
  // A key of exactly 2^63 (wire type 0) is read and its field skipped.
  pieces = SentencePieceProto::parse(nineContinuations + Bytes{0x01} + varintBytes(5) + pieceEntry("b", 1.0f));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].piece, "b");
  // A tenth byte of 0x81 still has its continuation bit set, so it is refused as invalidData, both
  // at top level and inside an entry.
  EXPECT_EQ(parseErrorOf(nineContinuations + Bytes{0x81} + Bytes{0x00}), ParseError::invalidData);
  EXPECT_EQ(parseErrorOf(lengthDelimited(1, nineContinuations + Bytes{0x81, 0x00})), ParseError::invalidData);
  // Eleven bytes never happen: the tenth must end the number.
  EXPECT_EQ(parseErrorOf(Bytes(10, 0x80) + Bytes{0x00}), ParseError::invalidData);
}

// Each case has one broken spot and expects one error. A truncated field gives unexpectedEnd, an
// unknown wire type gives invalidData, and bad text gives invalidUtf8.
TEST(SentencePieceProtoTest, RefusesEachDamagedFieldWithItsError) {
  struct Case {
    const char* name;
    Bytes bytes;
    ParseError error;
  };
  // A valid entry placed after an overrunning field makes the check depend on the enclosing
  // entry's bounds rather than on the end of the whole buffer. For example, an entry of length 4
  // holds a key byte, a length byte of 3 and only two text bytes, so the text needs one byte more
  // than its entry has.
  const Bytes entryThenMore = pieceEntry("z", 1.0f);
  const Case cases[] = {
      {"top-level wire type 3", keyBytes(5, 3), ParseError::invalidData},
      {"top-level wire type 4", keyBytes(5, 4), ParseError::invalidData},
      {"top-level wire type 6", keyBytes(5, 6), ParseError::invalidData},
      {"top-level wire type 7", keyBytes(5, 7), ParseError::invalidData},
      {"entry wire type 6", lengthDelimited(1, keyBytes(1, 6)), ParseError::invalidData},
      {"key cut short", Bytes{0x80}, ParseError::unexpectedEnd},
      {"varint value cut short", keyBytes(4, 0) + Bytes{0xFF}, ParseError::unexpectedEnd},
      {"fixed 8 cut short", keyBytes(4, 1) + Bytes(7, 0), ParseError::unexpectedEnd},
      {"fixed 4 cut short", keyBytes(4, 5) + Bytes(3, 0), ParseError::unexpectedEnd},
      {"entry longer than the data", keyBytes(1, 2) + varintBytes(10) + textBytes("abc"), ParseError::unexpectedEnd},
      {"text runs one byte past its entry",
       keyBytes(1, 2) + varintBytes(4) + keyBytes(1, 2) + varintBytes(3) + textBytes("ab") + entryThenMore,
       ParseError::unexpectedEnd},
      {"score runs past its entry", keyBytes(1, 2) + varintBytes(3) + keyBytes(2, 5) + Bytes{0, 0} + entryThenMore,
       ParseError::unexpectedEnd},
      {"varint runs past its entry", keyBytes(1, 2) + varintBytes(2) + keyBytes(3, 0) + Bytes{0x80} + entryThenMore,
       ParseError::unexpectedEnd},
      {"declared length of 2^63", keyBytes(1, 2) + varintBytes(uint64_t(1) << 63), ParseError::unexpectedEnd},
      {"declared length of 2^64 - 1", keyBytes(4, 2) + varintBytes(~uint64_t(0)), ParseError::unexpectedEnd},
      {"text not UTF-8", lengthDelimited(1, lengthDelimited(1, Bytes{'a', 0xC3})), ParseError::invalidUtf8},
      {"text an encoded surrogate", lengthDelimited(1, lengthDelimited(1, Bytes{0xED, 0xA0, 0x80})),
       ParseError::invalidUtf8},
      {"text overlong", lengthDelimited(1, lengthDelimited(1, Bytes{0xC0, 0xAF})), ParseError::invalidUtf8},
  };
  // The declared lengths of 2^63 and 2^64 - 1 must come out as unexpectedEnd, which requires the
  // length check to survive overflow when the length is added to the current position.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseErrorOf(c.bytes), c.error);
  }
}

}  // namespace
}  // namespace tessaro
