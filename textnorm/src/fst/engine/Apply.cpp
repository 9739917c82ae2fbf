/*
 * Runs one grammar over one text. The linear composition is tried first, and the trimmed facility
 * composition is used when it gives nothing. The composition's status then decides whether to
 * throw, return nothing, or read the least-cost path's output bytes and decode them.
 */
#include "textnorm/src/fst/engine/Apply.h"

#include "textnorm/src/fst/engine/BestPath.h"
#include "textnorm/src/fst/engine/LinearComposition.h"
#include "textnorm/src/fst/openfst/Composition.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::fst::engine {

std::optional<std::string> apply(const Grammar& grammar, std::string_view text) {
  return apply(grammar, text, kComposedStateBudget);
}

std::optional<std::string> apply(const Grammar& grammar, std::string_view text, std::size_t stateBudget) {
  std::optional<facility::Composition> direct = composeLinear(grammar, text, stateBudget);
  facility::Composition composition =
      direct ? std::move(*direct) : facility::composeTrimmed(grammar, text, stateBudget);
  switch (composition.status) {
    case facility::Composition::Status::composed:
      break;
    case facility::Composition::Status::overBudget:
      // Over budget throws instead of returning nothing, so a caller can tell a text that is too
      // large from one the grammar rejects.
      throw StateBudgetExceeded();
    case facility::Composition::Status::noPath:
    case facility::Composition::Status::failed:
      return std::nullopt;
  }
  std::optional<std::string> bytes = bestPathOutput(composition.machine);
  if (!bytes) return std::nullopt;
  std::string decoded = unicode::decodeLossy(*bytes);
  // A best path that writes nothing counts as no result, the same as no path at all.
  if (decoded.empty()) return std::nullopt;
  return decoded;
}

}  // namespace textnorm::fst::engine
