// The jieba HMM tables ("jieba_hmm_start.bin", "jieba_hmm_trans.bin",
// "jieba_hmm_emit.bin"): the input is split at the first two "|" into the
// three files. Any bytes give tables or MandarinJiebaHmmTables::LoadError;
// tables that load also encode and decode again to equal tables, and the
// search over the input's text gives words that rejoin to it.

#include <cmath>
#include <cstdlib>

#include "TessaroAudio/TTS/VoridiRiz/G2P/Mandarin/MandarinJiebaHmm.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Tables = tessaro::MandarinJiebaHmmTables;
  const std::string_view text = tolvane::fuzz::asText(data, size);
  const auto pieces = tolvane::fuzz::split(text, "|");
  const std::string_view start = pieces[0];
  const std::string_view trans = pieces.size() > 1 ? pieces[1] : std::string_view();
  std::string emit;
  for (std::size_t i = 2; i < pieces.size(); ++i) {
    if (i > 2) emit += '|';
    emit += pieces[i];
  }
  try {
    const Tables tables = Tables::decode(start, trans, emit);
    const auto encoded = tables.encoded();
    const Tables again = Tables::decode(encoded.start, encoded.trans, encoded.emit);
    if (again.emit().size() != tables.emit().size()) std::abort();
    for (const auto& [character, row] : tables.emit()) {
      const auto& other = again.emit().at(character);
      for (std::size_t s = 0; s < 4; ++s) {
        if (!sameValue(row[s], other[s])) std::abort();
      }
    }
    const tessaro::MandarinJiebaHmm hmm(tables);
    std::string joined;
    for (const auto& word : hmm.segment(text)) {
      if (word.empty()) std::abort();
      joined += word;
    }
    if (joined != text) std::abort();
  } catch (const Tables::LoadError&) {
  }
  return 0;
}
