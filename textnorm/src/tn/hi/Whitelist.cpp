#include "textnorm/src/tn/hi/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::hi::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  static const WhitelistTable table{
      {"Dr.", "daaktor"},
      {"Dr", "daaktor"},
      {"Mr.", "shri"},
      {"Mr", "shri"},
      {"Mrs.", "shreemati"},
      {"Mrs", "shreemati"},
      {"Ms.", "sushri"},
      {"Ms", "sushri"},
      {"Shri", "shri"},
      {"Smt.", "shreemati"},
      {"Prof.", "pradhyaapak"},
      {"St.", "sant"},
      {"Jr.", "kanishth"},
      {"Sr.", "varishth"},
      {"etc.", "ityaadi"},
      {"vs.", "banam"},
      {"vs", "banam"},
      {"No.", "sankhya"},
      {"Km", "kilometre"},
      {"Rs.", "rupaye"},
      {"Rs", "rupaye"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::hi::whitelist
