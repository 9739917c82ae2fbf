/*
 * Builds small OpenFst grammars for the tests and sends them through the library's own path:
 * OpenFst binary, gzip member, then load_gz. rewriteFst lays one byte-labelled chain per rewrite
 * from a shared start state. memberOf packs any FST as a named member, and loadedGrammar loads
 * that member or throws. rewriteGrammar and identityGrammar are these steps put together.
 */
#include "tests/textnorm/support/FixtureFst.h"

#include "textnorm/src/fst/LoadGz.h"
#include "tools/tn_grammars/GrammarMember.h"

#include <fst/arcsort.h>

#include <algorithm>
#include <stdexcept>

namespace textnorm::testing {

using ::fst::StdArc;
using ::fst::StdVectorFst;

StdVectorFst rewriteFst(const std::vector<Rewrite>& rewrites) {
  StdVectorFst grammar;
  const auto start = grammar.AddState();
  grammar.SetStart(start);
  for (const Rewrite& rewrite : rewrites) {
    auto state = start;
    // The longer side sets the chain length, e.g. input "ab" and output "xyz" give three arcs a:x,
    // b:y, 0:z, where label 0 is OpenFst's epsilon.
    const size_t length = std::max(rewrite.input.size(), rewrite.output.size());
    for (size_t i = 0; i < length; ++i) {
      // Casting through unsigned char turns bytes above 127 into labels 128 to 255 instead of
      // negative labels.
      int ilabel = i < rewrite.input.size() ? static_cast<unsigned char>(rewrite.input[i]) : 0;
      int olabel = i < rewrite.output.size() ? static_cast<unsigned char>(rewrite.output[i]) : 0;
      auto next = grammar.AddState();
      grammar.AddArc(state, StdArc(ilabel, olabel, StdArc::Weight::One(), next));
      state = next;
    }
    // An empty rewrite makes the start itself final.
    grammar.SetFinal(state, ::fst::Plus(grammar.Final(state), StdArc::Weight(rewrite.weight)));
  }
  ::fst::ArcSort(&grammar, ::fst::ILabelCompare<StdArc>());
  return grammar;
}

std::string memberOf(const StdVectorFst& grammar, const std::string& fileName) {
  return tools::gzipMember(tools::fstBinary(grammar), fileName);
}

fst::Grammar loadedGrammar(const StdVectorFst& grammar) {
  fst::GrammarLoad load = fst::load_gz(memberOf(grammar));
  // A failed load carries no grammar; its error text becomes the exception message, so a malformed
  // fixture fails the test at once.
  if (!load.grammar) throw std::runtime_error(load.error);
  return std::move(*load.grammar);
}

fst::Grammar rewriteGrammar(const std::vector<Rewrite>& rewrites) { return loadedGrammar(rewriteFst(rewrites)); }

fst::Grammar identityGrammar() {
  StdVectorFst grammar;
  const auto state = grammar.AddState();
  grammar.SetStart(state);
  grammar.SetFinal(state, StdArc::Weight::One());
  // Byte 0 is left out because label 0 is epsilon; the one state is both start and final, so the
  // empty text and every string of nonzero bytes map to themselves at weight One.
  for (int byte = 1; byte <= 255; ++byte) grammar.AddArc(state, StdArc(byte, byte, StdArc::Weight::One(), state));
  return loadedGrammar(grammar);
}

}  // namespace textnorm::testing
