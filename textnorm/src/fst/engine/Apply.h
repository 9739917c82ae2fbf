#pragma once

// Applying one grammar to one text: the output of the grammar's least-cost
// path whose input spells exactly the bytes of the text.

#include "textnorm/src/fst/Grammar.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace textnorm::fst::engine {

// The most states the composition of one text with one grammar may reach
// before the application is refused. The grammar benchmark measures about
// 165 bytes per expanded state and 3.6 states per input byte on a dictionary
// grammar of 20,000 states: the budget holds texts of a few hundred KB there
// and stops a runaway composition near 170 MB instead of exhausting memory.
constexpr std::size_t kComposedStateBudget = std::size_t{1} << 20;

// Thrown by `apply` when the composition passes kComposedStateBudget.
class StateBudgetExceeded : public std::runtime_error {
 public:
  StateBudgetExceeded() : std::runtime_error("text too large for the grammar's state budget") {}
};

// The best path's output as UTF-8 (ill-formed bytes become U+FFFD); nothing
// when no path reads the whole text, when the best path writes nothing, or
// when the transducer facility reports an error. Throws StateBudgetExceeded
// (see above) and std::bad_alloc. Reentrant: the grammar is only read.
std::optional<std::string> apply(const Grammar& grammar, std::string_view text);

// As above with another state budget.
std::optional<std::string> apply(const Grammar& grammar, std::string_view text, std::size_t stateBudget);

}  // namespace textnorm::fst::engine
