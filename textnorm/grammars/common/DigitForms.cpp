#include "textnorm/grammars/common/DigitForms.h"

#include <map>
#include <string>
#include <utility>

namespace textnorm::grammars {

namespace {

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// Every byte as it is, and each written form of `forms` (several bytes,
// one ASCII byte) as its ASCII form. A written form also passes byte by
// byte, but no class reads those bytes where it reads the ASCII form, so a
// composition keeps only the reading as ASCII.
Fst asAscii(const StringPairs& forms) {
  Fst machine;
  const StateId text = machine.AddState();
  machine.SetStart(text);
  machine.SetFinal(text, Arc::Weight::One());
  for (int byte = 1; byte <= 255; ++byte) machine.AddArc(text, Arc(byte, byte, Arc::Weight::One(), text));
  // A trie of the written forms: they share their leading bytes.
  std::map<std::pair<StateId, int>, StateId> inner;
  for (const auto& [written, ascii] : forms) {
    StateId state = text;
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
      const int byte = static_cast<unsigned char>(written[i]);
      auto [at, added] = inner.try_emplace({state, byte}, 0);
      if (added) {
        at->second = machine.AddState();
        machine.AddArc(state, Arc(byte, 0, Arc::Weight::One(), at->second));
      }
      state = at->second;
    }
    // The ASCII form is written on the last byte.
    machine.AddArc(state, Arc(static_cast<unsigned char>(written.back()), static_cast<unsigned char>(ascii.front()),
                              Arc::Weight::One(), text));
  }
  return machine;
}

StringPairs digitsFrom(char32_t zero) {
  StringPairs pairs;
  for (char32_t d = 0; d < 10; ++d) {
    const char32_t c = zero + d;
    // Both blocks are three-byte UTF-8.
    std::string written{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
    pairs.emplace_back(std::move(written), std::string(1, static_cast<char>('0' + d)));
  }
  return pairs;
}

}  // namespace

const StringPairs& fullWidthForms() {
  static const StringPairs forms = [] {
    StringPairs pairs = digitsFrom(U'\uFF10');
    for (auto [written, ascii] : {std::pair{"：", ":"}, std::pair{"，", ","}, std::pair{"．", "."},
                                  std::pair{"／", "/"}, std::pair{"－", "-"}}) {
      pairs.emplace_back(written, ascii);
    }
    return pairs;
  }();
  return forms;
}

const StringPairs& devanagariDigits() {
  static const StringPairs digits = digitsFrom(U'\u0966');
  return digits;
}

std::vector<Fst> readingForms(std::vector<Fst> parts, const StringPairs& forms) {
  const Fst folding = asAscii(forms);
  for (Fst& part : parts) part = compose(folding, part);
  return parts;
}

}  // namespace textnorm::grammars
