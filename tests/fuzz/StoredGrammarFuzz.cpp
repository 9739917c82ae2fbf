// A stored grammar: any bytes give a grammar or the loader's error, never a
// crash or another exception, and a grammar that loads applies to a few short
// texts within a small state budget.
//
// The input's first byte chooses what the rest is: 'z' a gzip member as it is
// stored; anything else the transducer's bytes, compressed here, so that the
// mutations reach the reader behind the decompressor.

#include "textnorm/src/fst/LoadGz.h"
#include "textnorm/src/fst/engine/Apply.h"
#include "tests/fuzz/FuzzSupport.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string gzipped(std::string_view bytes) {
  z_stream stream{};
  // 16 + 15: a gzip wrapper with a 32 KiB window, as the stored members have.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fst = textnorm::fst;
  const std::string_view input = tolvane::fuzz::asText(data, size);
  if (input.empty()) return 0;
  const std::string_view rest = input.substr(1);
  const fst::GrammarLoad load = input.front() == 'z' ? fst::load_gz(rest) : fst::load_gz(gzipped(rest));
  if (load.grammar.has_value() == !load.error.empty()) std::abort();
  if (!load.grammar) return 0;
  const auto isCost = [](float weight) { return weight == weight && weight != -HUGE_VALF; };
  for (const fst::GrammarState& state : load.grammar->states)
    if (!isCost(state.finalWeight)) std::abort();
  for (const fst::GrammarArc& arc : load.grammar->arcs)
    if (!isCost(arc.weight)) std::abort();
  for (const std::string_view text : {"", "a", "12", "ab c", "\xC3\xA9"}) {
    try {
      fst::engine::apply(*load.grammar, text, 4096);
    } catch (const fst::engine::StateBudgetExceeded&) {
    }
  }
  return 0;
}
