#include "textnorm/src/tn/fr/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::fr::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  static const WhitelistTable table{
      {"M.", "monsieur"},
      {"M", "monsieur"},
      {"Mme", "madame"},
      {"Mme.", "madame"},
      {"Mlle", "mademoiselle"},
      {"Mlle.", "mademoiselle"},
      {"Dr", "docteur"},
      {"Dr.", "docteur"},
      {"Prof.", "professeur"},
      {"St", "saint"},
      {"St.", "saint"},
      {"Jr.", "junior"},
      {"Sr.", "senior"},
      {"c.-\u00e0-d.", "c'est-a-dire"},
      {"c-\u00e0-d", "c'est-a-dire"},
      {"etc.", "et cetera"},
      {"p.ex.", "par exemple"},
      {"Av.", "avenue"},
      {"Bd.", "boulevard"},
      {"Cie", "compagnie"},
      {"Ste", "societe"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::fr::whitelist
