#include "textnorm/src/itn/zh/Passes.h"

namespace textnorm::itn::zh {

// Money and fractions go before the clock, so "三点五元" is an amount; the
// clock goes before decimals, so "三点十五分" is a time; the numerals no pass
// took are written last.
std::string run_passes(std::string_view text) {
  using Pass = std::string (*)(std::string_view);
  constexpr Pass kPasses[] = {
      whitelist::process, money::process, fraction::process, time::process,
      decimal::process,   date::process,  ordinal::process,  cardinal::replace_zh_numbers,
  };
  std::string out(text);
  for (Pass pass : kPasses) out = pass(out);
  return out;
}

}  // namespace textnorm::itn::zh
