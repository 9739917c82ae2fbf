// The direct composition of a text with a grammar: it declines what needs the
// general composition's epsilon removal, and otherwise gives the machine whose
// best path is the general composition's.

#include "textnorm/src/fst/engine/LinearComposition.h"

#include "textnorm/src/fst/LanguageGrammars.h"
#include "textnorm/src/fst/engine/Apply.h"
#include "textnorm/src/fst/engine/BestPath.h"
#include "tests/textnorm/support/FixtureFst.h"

#include <fst/vector-fst.h>

#include <gtest/gtest.h>

#include <string>

namespace textnorm::fst::engine {
namespace {

using ::fst::StdArc;
using ::fst::StdVectorFst;
using Status = facility::Composition::Status;

TEST(LinearComposition, LeavesToTheGeneralCompositionWhatNeedsEpsilonRemoval) {
  StdVectorFst silent;
  silent.AddState();
  silent.AddState();
  silent.SetStart(0);
  // An arc from the start state reading and writing nothing, which the direct composition
  // declines.
  silent.AddArc(0, StdArc(0, 0, 0, 1));
  silent.AddArc(1, StdArc('a', 'b', 0, 1));
  silent.SetFinal(1, 0);
  EXPECT_FALSE(composeLinear(testing::loadedGrammar(silent), "a", 100).has_value()) << "an arc reading and writing nothing";

  const Grammar words = testing::rewriteGrammar({{"a", "x"}});
  // The text's byte 0 would compose as label 0, which is epsilon.
  EXPECT_FALSE(composeLinear(words, std::string("a\0", 2), 100).has_value()) << "a text byte 0 reads as epsilon";
  const std::optional<facility::Composition> plain = composeLinear(words, "a", 100);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->status, Status::composed);
  EXPECT_EQ(bestPathOutput(plain->machine), "x");
  // A text the grammar cannot read composes with status `noPath` rather than being declined.
  EXPECT_EQ(composeLinear(words, "b", 100)->status, Status::noPath);
}

TEST(LinearComposition, StopsPastTheStateBudget) {
  const Grammar& classifier = en::CLASSIFY.get();
  const std::string text = "I paid $5 on Jan 3, 2020 and left at 3:30 pm.";
  const std::optional<facility::Composition> whole = composeLinear(classifier, text, kComposedStateBudget);
  ASSERT_TRUE(whole.has_value());
  ASSERT_EQ(whole->status, Status::composed);
  // One state under the count actually expanded is over budget, and exactly that count composes,
  // so the budget is inclusive.
  EXPECT_EQ(composeLinear(classifier, text, whole->expandedStates - 1)->status, Status::overBudget);
  EXPECT_EQ(composeLinear(classifier, text, whole->expandedStates)->status, Status::composed);
}

// The English grammars keep competing analyses apart by their costs, so both
// compositions have one best path, and it must be the same.
TEST(LinearComposition, AgreesWithTheGeneralCompositionOnTheEnglishGrammars) {
  const std::string texts[] = {
      "I paid $5 on Jan 3, 2020.",
      "Call (555) 123-4567 or mail jane.doe@example.com by 01/05/2020.",
      "The 1990s saw -5 degrees, 2.5 km and $1.5 billion at 123 N Main St, Springfield, IL 62704.",
      "Nothing to spell here.",
      "",
  };
  // Each text is checked against both the classifier and the post-processing grammar.
  for (const Grammar* grammar : {&en::CLASSIFY.get(), &en::POST.get()}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      const std::optional<facility::Composition> direct = composeLinear(*grammar, text, kComposedStateBudget);
      const facility::Composition general = facility::composeTrimmed(*grammar, text, kComposedStateBudget);
      ASSERT_TRUE(direct.has_value());
      // Both compositions must reach the same status. When composed, their machines must have the
      // same state count and the same best-path output.
      ASSERT_EQ(direct->status, general.status);
      if (general.status != Status::composed) continue;
      EXPECT_EQ(direct->machine.stateCount(), general.machine.stateCount());
      EXPECT_EQ(bestPathOutput(direct->machine), bestPathOutput(general.machine));
    }
  }
}

}  // namespace
}  // namespace textnorm::fst::engine
