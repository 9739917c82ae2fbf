/*
 * These tests cover load_gz, which turns a gzip member holding an OpenFst binary into a
 * GrammarLoad: either a Grammar or an error text. Fixtures are built as OpenFst VectorFsts and
 * written with tools::fstBinary or Write. They are then wrapped with testing::memberOf or
 * tools::gzipMember. Some binaries have one field overwritten at a computed byte offset before
 * wrapping. Compression faults are reported after "bundled grammar is valid gzip: ", and
 * transducer faults after "bundled grammar is valid OpenFST binary: ".
 */
#include "textnorm/src/fst/LoadGz.h"

#include "tests/textnorm/support/FixtureFst.h"
#include "tools/tn_grammars/GrammarMember.h"

#include <fst/const-fst.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

namespace textnorm::fst {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;

// Minus this value is a weight that is not a cost.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Two states, start 1: state 1 has three arcs (two with input epsilon, one
// with output epsilon), state 0 is final at -0.5.
StdVectorFst smallGrammar() {
  StdVectorFst grammar;
  grammar.AddState();
  grammar.AddState();
  grammar.SetStart(1);
  grammar.SetFinal(0, -0.5f);
  // The input labels go 0, 0, 'a', which is ascending, so the loader marks the grammar as
  // input-label sorted. The second and third arcs have output label 0, which gives two output
  // epsilons.
  grammar.AddArc(1, StdArc(0, 'x', 0.25f, 0));
  grammar.AddArc(1, StdArc(0, 0, 1.0f, 1));
  grammar.AddArc(1, StdArc('a', 0, 100.0f, 0));
  return grammar;
}

// The OpenFst binary of `grammar` with bytes [offset, offset + 4) replaced.
std::string patchedBinary(const StdVectorFst& grammar, size_t offset, int32_t value) {
  std::string binary = tools::fstBinary(grammar);
  // The value is written in native byte order into the uncompressed binary, before it is gzipped.
  std::memcpy(binary.data() + offset, &value, sizeof value);
  return binary;
}

// errorOf is for members that must fail: it records a failure if a grammar came back.
std::string errorOf(const std::string& member) {
  GrammarLoad load = load_gz(member);
  EXPECT_FALSE(load.grammar.has_value());
  return load.error;
}

TEST(LoadGz, ReadsStatesArcsAndEpsilonCounts) {
  GrammarLoad load = load_gz(testing::memberOf(smallGrammar()));
  ASSERT_TRUE(load.grammar) << load.error;
  const Grammar& grammar = *load.grammar;
  EXPECT_EQ(grammar.start, 1);
  ASSERT_EQ(grammar.states.size(), 2u);
  EXPECT_EQ(grammar.finalWeight(0), -0.5f);
  EXPECT_FALSE(grammar.finalWeight(1).has_value());
  EXPECT_EQ(grammar.states[1].arcCount, 3u);
  EXPECT_EQ(grammar.states[1].inputEpsilons, 2u);
  EXPECT_EQ(grammar.states[1].outputEpsilons, 2u);
  const GrammarArc* arcs = grammar.arcsOf(1);
  EXPECT_EQ(arcs[0].olabel, 'x');
  EXPECT_EQ(arcs[0].weight, 0.25f);
  EXPECT_EQ(arcs[2].ilabel, 'a');
  EXPECT_EQ(arcs[2].nextstate, 0);
  EXPECT_TRUE(grammar.inputLabelSorted);
  // The stored properties are the fixture's copyable properties plus kExpanded and kMutable.
  EXPECT_EQ(grammar.properties, smallGrammar().Properties(::fst::kCopyProperties, false) | ::fst::kExpanded |
                                    ::fst::kMutable);
}

TEST(LoadGz, NotesArcsOutOfInputLabelOrder) {
  StdVectorFst grammar = smallGrammar();
  // '0' is 48 and 'a' is 97, so this arc breaks ascending input order.
  grammar.AddArc(1, StdArc('0', '0', 0, 0));  // '0' after 'a'
  GrammarLoad load = load_gz(testing::memberOf(grammar));
  ASSERT_TRUE(load.grammar);
  EXPECT_FALSE(load.grammar->inputLabelSorted);
}

// The symbol tables written into the binary must be stepped over; the arcs and weights after them
// still load.
TEST(LoadGz, StepsOverSymbolTables) {
  StdVectorFst grammar = smallGrammar();
  ::fst::SymbolTable symbols("bytes");
  symbols.AddSymbol("<eps>", 0);
  symbols.AddSymbol("a", 'a');
  grammar.SetInputSymbols(&symbols);
  grammar.SetOutputSymbols(&symbols);
  std::ostringstream binary;
  ASSERT_TRUE(grammar.Write(binary, ::fst::FstWriteOptions("with symbols")));
  GrammarLoad load = load_gz(tools::gzipMember(binary.str(), "symbols.fst"));
  ASSERT_TRUE(load.grammar) << load.error;
  EXPECT_EQ(load.grammar->states[1].arcCount, 3u);
  EXPECT_EQ(load.grammar->finalWeight(0), -0.5f);
}

TEST(LoadGz, EmptyGrammarHasNoStart) {
  GrammarLoad load = load_gz(testing::memberOf(StdVectorFst()));
  ASSERT_TRUE(load.grammar) << load.error;
  // A grammar with no states has start kNoState.
  EXPECT_EQ(load.grammar->start, Grammar::kNoState);
  EXPECT_TRUE(load.grammar->states.empty());
}

TEST(LoadGz, DamagedCompressionIsAGzipError) {
  const std::string member = testing::memberOf(smallGrammar());
  const std::string gzip = "bundled grammar is valid gzip: ";

  std::string flipped = member;
  // A flipped byte in the middle lands in the compressed data, so only the message prefix is
  // compared.
  flipped[member.size() / 2] ^= 0x5A;  // inside the deflate data
  EXPECT_EQ(errorOf(flipped).rfind(gzip, 0), 0u);

  std::string badCrc = member;
  // A gzip trailer is a CRC-32 and then a 4-byte length. Offset size − 6 is therefore inside the
  // CRC, which is bytes size − 8 to size − 5.
  badCrc[member.size() - 6] ^= 0x01;  // the CRC-32 of the trailer
  EXPECT_EQ(errorOf(badCrc), gzip + "incorrect data check");

  // Dropping the last 4 bytes removes the length field of the trailer.
  EXPECT_EQ(errorOf(member.substr(0, member.size() - 4)), gzip + "unexpected end of compressed data");
  EXPECT_EQ(errorOf(member + "x"), gzip + "data after the end of the gzip member");
  EXPECT_EQ(errorOf("plain text, not gzip"), gzip + "incorrect header check");
  EXPECT_EQ(errorOf(""), gzip + "unexpected end of compressed data");
}

TEST(LoadGz, TransducersOfAnotherKindAreBinaryErrors) {
  const std::string binary = "bundled grammar is valid OpenFST binary: ";
  std::ostringstream constFst;
  ::fst::StdConstFst(smallGrammar()).Write(constFst, ::fst::FstWriteOptions("const"));
  EXPECT_EQ(errorOf(tools::gzipMember(constFst.str(), "const.fst")),
            binary + "transducer type \"const\" is not \"vector\"");

  ::fst::VectorFst<::fst::LogArc> logGrammar;
  logGrammar.SetStart(logGrammar.AddState());
  std::ostringstream logBinary;
  logGrammar.Write(logBinary, ::fst::FstWriteOptions("log"));
  EXPECT_EQ(errorOf(tools::gzipMember(logBinary.str(), "log.fst")), binary + "arc type \"log\" is not \"standard\"");

  EXPECT_EQ(errorOf(tools::gzipMember("not a transducer", "text.fst")).rfind(binary + "bad magic number", 0), 0u);
}

TEST(LoadGz, GrammarsThatLoopSilentlyAtANegativeCostAreRefused) {
  // Applying one would never finish: the least cost of the loop has no bound.
  StdVectorFst grammar = smallGrammar();
  // A self-loop on state 0 that reads and writes nothing at −0.25 lowers the path cost without
  // limit.
  grammar.AddArc(0, StdArc(0, 0, -0.25f, 0));
  EXPECT_EQ(errorOf(testing::memberOf(grammar)),
            "bundled grammar is valid OpenFST binary: a cycle of arcs that read and write nothing has a negative cost");
}

TEST(LoadGz, MalformedBodiesAreBinaryErrors) {
  const std::string binary = "bundled grammar is valid OpenFST binary: ";
  const StdVectorFst grammar = smallGrammar();
  const std::string whole = tools::fstBinary(grammar);
  // Header: magic, "vector" (4 + 6), "standard" (4 + 8), version, flags,
  // properties (8), start, states, arcs (8 each) = 66 bytes.
  constexpr size_t kVersionAt = 4 + 10 + 12;
  constexpr size_t kFlagsAt = kVersionAt + 4;
  constexpr size_t kBodyAt = 66;
  // State 0: final weight, arc count 0; state 1: final weight, arc count 3,
  // then its arcs of 16 bytes (next state last).
  constexpr size_t kFirstArcNextStateAt = kBodyAt + 12 + 12 + 12;
  constexpr size_t kFirstArcWeightAt = kFirstArcNextStateAt - 4;
  const auto bitsOf = [](float weight) {
    int32_t bits = 0;
    std::memcpy(&bits, &weight, sizeof bits);
    return bits;
  };
  const int32_t notANumber = bitsOf(std::numeric_limits<float>::quiet_NaN());

  struct Case {
    const char* label;
    std::string data;
    std::string error;
  };
  // Offset 102 − 12 = 90 is the first arc's input label. Offset 98 + 32 = 130 is the third arc's
  // weight, since arcs are 16 bytes apart.
  const Case cases[] = {
      {"cut inside the body", whole.substr(0, whole.size() - 3), binary + "data ends early"},
      {"cut inside the header", whole.substr(0, 20), binary + "data ends early"},
      {"version 1", patchedBinary(grammar, kVersionAt, 1), binary + "file version 1 is below 2"},
      {"flags 8", patchedBinary(grammar, kFlagsAt, 8), binary + "header flags 8 are not below 8"},
      {"next state beyond the states", patchedBinary(grammar, kFirstArcNextStateAt, 7),
       binary + "state 1 has an arc to state 7 outside the 2 states"},
      {"negative label", patchedBinary(grammar, kFirstArcNextStateAt - 12, -1),
       binary + "state 1 has an arc with a negative label"},
      {"final weight not a number", patchedBinary(grammar, kBodyAt, notANumber),
       binary + "state 0 has a final weight that is not a cost"},
      {"final weight minus infinity", patchedBinary(grammar, kBodyAt, bitsOf(-kInfinity)),
       binary + "state 0 has a final weight that is not a cost"},
      {"arc weight not a number", patchedBinary(grammar, kFirstArcWeightAt + 32, notANumber),
       binary + "state 1 has an arc whose weight is not a cost"},
      {"arc weight minus infinity", patchedBinary(grammar, kFirstArcWeightAt, bitsOf(-kInfinity)),
       binary + "state 1 has an arc whose weight is not a cost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(errorOf(tools::gzipMember(c.data, "damaged.fst")), c.error);
  }
}

}  // namespace
}  // namespace textnorm::fst
