#include "textnorm/src/tn/ja/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::ja::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  static const WhitelistTable table{
      {"Dr.", "dokutaa"},
      {"Dr", "dokutaa"},
      {"Mr.", "misutaa"},
      {"Mr", "misutaa"},
      {"Mrs.", "misizu"},
      {"Mrs", "misizu"},
      {"Ms.", "mizu"},
      {"Ms", "mizu"},
      {"Prof.", "kyouju"},
      {"St.", "seinto"},
      {"Jr.", "junia"},
      {"Sr.", "shinia"},
      {"etc.", "nado"},
      {"vs.", "tai"},
      {"vs", "tai"},
      {"No.", "bangou"},
      {"Inc.", "kabushiki gaisha"},
      {"Ltd.", "yuugen gaisha"},
      {"Co.", "gaisha"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::ja::whitelist
