/*
 * Reads day-first numeric dates into day, month and year fields, with one alternative per
 * separator, so both separators of a date must match.
 */
#include "textnorm/grammars/common/NumericDate.h"

#include "textnorm/grammars/en/TaggedText.h"

namespace textnorm::grammars {

Fst monthByNumber(const std::vector<std::string>& names) {
  StringPairs pairs;
  for (std::size_t m = 1; m <= 12; ++m) {
    pairs.emplace_back(std::to_string(m), names[m - 1]);
    // "3" and "03" both map to names[2], so `names` needs twelve entries.
    if (m < 10) pairs.emplace_back("0" + std::to_string(m), names[m - 1]);
  }
  return table(pairs);
}

Fst numericDate(const Fst& day, const Fst& month, const Fst& year, const std::vector<std::string>& separators) {
  std::vector<Fst> forms;
  // The same separator is used twice, so "13.12/2026" is not read.
  for (const std::string& separator : separators) {
    forms.push_back(sequence({en::field("day", day), erase(separator), en::field("month", month), erase(separator),
                              en::field("year", year), en::preserveOrder()}));
  }
  return unite(std::move(forms));
}

}  // namespace textnorm::grammars
