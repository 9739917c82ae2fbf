#include "textnorm/src/itn/hi/Passes.h"

#include <array>

namespace textnorm::itn::hi {

namespace {

// U+0958 to U+095F are three bytes: E0 A5 98 to E0 A5 9F. Their base letters
// are U+0915, U+0916, U+0917, U+091C, U+0921, U+0922, U+092B, U+092F.
constexpr std::array<std::string_view, 8> kBaseLetters{"क", "ख", "ग", "ज", "ड", "ढ", "फ", "य"};
constexpr std::string_view kNukta = "\u093C";

}  // namespace

std::string decompose_nukta(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto third = static_cast<unsigned char>(i + 2 < text.size() ? text[i + 2] : 0);
    if (static_cast<unsigned char>(text[i]) == 0xE0 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0xA5 && third >= 0x98 && third <= 0x9F) {
      out += kBaseLetters[third - 0x98];
      out += kNukta;
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string run_passes(std::string_view text) {
  // Each number written must read back to the words it replaced.
  return keepWhatReadsBack(text, written_passes(text), spoken_forms());
}

std::string written_passes(std::string_view text) {
  using Pass = std::string (*)(std::string_view);
  constexpr Pass kPasses[] = {
      whitelist::process, money::process,   date::process,    time::process,      measure::process, fraction::process,
      ordinal::process,   decimal::process, cardinal::process, telephone::process, address::process,
  };
  std::string out(text);
  for (Pass pass : kPasses) out = pass(out);
  return out;
}

}  // namespace textnorm::itn::hi
