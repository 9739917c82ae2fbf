/*
 * These tests check the grammar members compiled into the library. The table kEmbeddedMembers must
 * hold exactly the sixteen names below. embeddedMember must find a member only by its full file
 * name. Every member must pass tools::checkMember and also load through load_gz, with the same
 * state count, arc count and start that the checker reports.
 */
#include "textnorm/src/fst/EmbeddedMembers.h"

#include "textnorm/src/fst/LoadGz.h"
#include "tools/tn_grammars/MemberChecker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace textnorm::fst {
namespace {

// Every language has classify and verbalize grammars, and only English and Hindi also have a
// postprocess grammar: 7 × 2 + 2 = 16.
const std::set<std::string> kStoredGrammars = {
    "en_classify.fst", "en_verbalize.fst", "en_postprocess.fst", "de_classify.fst",    "de_verbalize.fst",
    "es_classify.fst", "es_verbalize.fst", "fr_classify.fst",    "fr_verbalize.fst",   "hi_classify.fst",
    "hi_verbalize.fst", "hi_postprocess.fst", "ja_classify.fst", "ja_verbalize.fst",   "zh_classify.fst",
    "zh_verbalize.fst"};

TEST(EmbeddedMembers, HoldsTheSixteenGrammarsUnderTheirNames) {
  std::set<std::string> names;
  for (size_t i = 0; i < kEmbeddedMemberCount; ++i) names.insert(kEmbeddedMembers[i].fileName);
  EXPECT_EQ(kEmbeddedMemberCount, 16u);
  EXPECT_EQ(names, kStoredGrammars);
  EXPECT_FALSE(embeddedMember("en_classify.fst").empty());
  // Lookup needs the ".fst" ending, and a language with no member gives an empty result.
  EXPECT_TRUE(embeddedMember("en_classify").empty());
  EXPECT_TRUE(embeddedMember("pt_classify.fst").empty());
}

TEST(EmbeddedMembers, EveryMemberKeepsTheInvariantsAndLoads) {
  for (size_t i = 0; i < kEmbeddedMemberCount; ++i) {
    const EmbeddedMember& member = kEmbeddedMembers[i];
    SCOPED_TRACE(member.fileName);
    tools::MemberCheck check = tools::checkMember(member.bytes(), member.fileName);
    for (const std::string& problem : check.problems) ADD_FAILURE() << problem;
    GrammarLoad load = load_gz(member.bytes());
    ASSERT_TRUE(load.grammar) << load.error;
    // The checker and the loader read the same bytes separately, so equal counts check each
    // against the other.
    EXPECT_EQ(static_cast<int64_t>(load.grammar->states.size()), check.facts.states);
    EXPECT_EQ(static_cast<int64_t>(load.grammar->arcs.size()), check.facts.arcs);
    EXPECT_EQ(load.grammar->start, check.facts.start);
  }
}

}  // namespace
}  // namespace textnorm::fst
