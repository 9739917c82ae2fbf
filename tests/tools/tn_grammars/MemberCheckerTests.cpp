/*
 * Tests the checker of one gzip member that holds a binary grammar: a well-formed member passes
 * and reports its file name, operating-system byte, size and grammar counts. Each broken case
 * starts from the same two-state grammar, changes one thing in it, in its binary form or in the
 * gzip bytes around it, and expects exactly one problem line. problemsOf joins the problems with
 * newlines, so a whole report is compared as one string.
 */
#include "tools/tn_grammars/MemberChecker.h"

#include "tools/tn_grammars/GrammarMember.h"

#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace textnorm::tools {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;

constexpr char kName[] = "xx_classify.fst";

// Two states, start 0 and final 1 with weight 0.5; the two arcs leave state 0 with input labels
// 'a' then 'c', in ascending order, every label within a byte.
StdVectorFst goodGrammar() {
  StdVectorFst grammar;
  grammar.AddState();
  grammar.AddState();
  grammar.SetStart(0);
  grammar.SetFinal(1, 0.5f);
  grammar.AddArc(0, StdArc('a', 'b', 0, 1));
  grammar.AddArc(0, StdArc('c', 0, -1, 1));
  return grammar;
}

// All problems, each ending in a newline, so an empty string means none was found.
std::string problemsOf(const std::string& member) {
  std::string all;
  for (const std::string& problem : checkMember(member, kName).problems) all += problem + "\n";
  return all;
}

TEST(MemberChecker, AcceptsAWellFormedMemberAndReportsItsFacts) {
  const std::string content = fstBinary(goodGrammar());
  MemberCheck check = checkMember(gzipMember(content, kName), kName);
  EXPECT_TRUE(check.ok()) << check.problems.front();
  EXPECT_EQ(check.facts.fileName, kName);
  EXPECT_EQ(check.facts.operatingSystem, 3);
  EXPECT_EQ(check.facts.decompressedBytes, content.size());
  EXPECT_EQ(check.facts.start, 0);
  EXPECT_EQ(check.facts.states, 2);
  EXPECT_EQ(check.facts.arcs, 2);
  EXPECT_EQ(check.facts.finalStates, 1);
}

TEST(MemberChecker, FindsEachBrokenInvariant) {
  StdVectorFst unsorted = goodGrammar();
  // A third arc labelled 'b' after 'c' breaks the ascending order at arc index 2.
  unsorted.AddArc(0, StdArc('b', 'b', 0, 1));
  StdVectorFst wideLabel = goodGrammar();
  // An output label of 300 does not fit in a byte.
  wideLabel.AddArc(0, StdArc('z', 300, 0, 1));
  StdVectorFst withSymbols = goodGrammar();
  ::fst::SymbolTable symbols("bytes");
  symbols.AddSymbol("<eps>", 0);
  withSymbols.SetInputSymbols(&symbols);
  std::ostringstream withSymbolsBinary;
  withSymbols.Write(withSymbolsBinary, ::fst::FstWriteOptions("symbols"));
  std::string version3 = fstBinary(goodGrammar());
  const int32_t three = 3;
  // Overwrites four bytes of the binary with the value 3, which the checker reports as version 3.
  std::memcpy(version3.data() + 26, &three, sizeof three);
  std::string otherSystem = gzipMember(fstBinary(goodGrammar()), kName);
  // Byte 9 of a gzip header is its operating-system field.
  otherSystem[9] = 11;
  std::string damaged = gzipMember(fstBinary(goodGrammar()), kName);
  // Flips a bit inside the CRC-32 of the gzip trailer, so decompression fails its data check.
  damaged[damaged.size() - 6] ^= 1;

  struct Case {
    const char* label;
    std::string member;
    std::string problems;
  };
  const Case cases[] = {
      {"unsorted", gzipMember(fstBinary(unsorted), kName), "state 0 arc 2: input labels out of order\n"},
      {"label above 255", gzipMember(fstBinary(wideLabel), kName), "state 0 arc 2: label outside 0..255\n"},
      {"symbol table", gzipMember(withSymbolsBinary.str(), kName), "flags 1, not 0\n"},
      {"version 3", gzipMember(version3, kName), "version 3, not 2\n"},
      {"trailing bytes", gzipMember(fstBinary(goodGrammar()) + "xyz", kName), "3 bytes after the last state\n"},
      {"other name", gzipMember(fstBinary(goodGrammar()), "en_classify.fst"),
       "named \"en_classify.fst\", not \"xx_classify.fst\"\n"},
      {"other operating system", otherSystem, "operating-system byte 11, not 3\n"},
      {"damaged", damaged, "not a valid gzip member: incorrect data check\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(problemsOf(c.member), c.problems);
  }
}

}  // namespace
}  // namespace textnorm::tools
