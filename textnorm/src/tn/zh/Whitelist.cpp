#include "textnorm/src/tn/zh/Taggers.h"
#include "textnorm/src/tn/WhitelistTable.h"

namespace textnorm::tn::zh::whitelist {

namespace {

// Built on first use; a function-local static is initialised exactly once
// even when several threads arrive together.
const WhitelistTable& WHITELIST() {
  static const WhitelistTable table{
      {"Dr.", "boshi"},
      {"Dr", "boshi"},
      {"Mr.", "xiansheng"},
      {"Mr", "xiansheng"},
      {"Mrs.", "taitai"},
      {"Mrs", "taitai"},
      {"Ms.", "nvshi"},
      {"Ms", "nvshi"},
      {"Prof.", "jiaoshou"},
      {"St.", "sheng"},
      {"Jr.", "xiao"},
      {"Sr.", "lao"},
      {"etc.", "deng deng"},
      {"vs.", "dui"},
      {"vs", "dui"},
      {"No.", "hao"},
      {"Inc.", "gongsi"},
      {"Ltd.", "youxian gongsi"},
      {"Co.", "gongsi"},
  };
  return table;
}

}  // namespace

std::optional<std::string> parse(std::string_view text) { return look_up_whole(WHITELIST(), text); }

}  // namespace textnorm::tn::zh::whitelist
