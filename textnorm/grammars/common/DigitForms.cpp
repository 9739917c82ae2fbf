#include "textnorm/grammars/common/DigitForms.h"

#include <map>
#include <string>
#include <utility>

namespace textnorm::grammars {

namespace {

using Arc = ::fst::StdArc;
using StateId = Arc::StateId;

// `part` reading, beside each arc that reads the ASCII form of one of
// `forms`, that written form: a chain of its bytes from the same state, the
// arc's output, cost and next state on the last byte. The chains of one state
// share their leading bytes.
Fst alsoReading(const Fst& part, const StringPairs& forms) {
  std::map<int, std::string> writtenOf;
  for (const auto& [written, ascii] : forms) writtenOf[static_cast<unsigned char>(ascii.front())] = written;
  Fst machine = part;
  const StateId states = part.NumStates();
  for (StateId state = 0; state < states; ++state) {
    std::map<std::pair<StateId, int>, StateId> inner;
    for (::fst::ArcIterator<Fst> arcs(part, state); !arcs.Done(); arcs.Next()) {
      const Arc& arc = arcs.Value();
      const auto written = writtenOf.find(arc.ilabel);
      if (written == writtenOf.end()) continue;
      StateId at = state;
      const std::string& bytes = written->second;
      for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const int byte = static_cast<unsigned char>(bytes[i]);
        auto [next, added] = inner.try_emplace({at, byte}, 0);
        if (added) {
          next->second = machine.AddState();
          machine.AddArc(at, Arc(byte, 0, Arc::Weight::One(), next->second));
        }
        at = next->second;
      }
      machine.AddArc(at, Arc(static_cast<unsigned char>(bytes.back()), arc.olabel, arc.weight, arc.nextstate));
    }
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
  for (Fst& part : parts) part = alsoReading(part, forms);
  return parts;
}

}  // namespace textnorm::grammars
