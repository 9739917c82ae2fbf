// Spoken-to-written by language, fed any well-formed UTF-8 text: the German,
// Spanish and French chains and the Hindi, Japanese and Chinese passes answer a well-formed text,
// never crash, hang or let an exception out. Ill-formed text is not tried:
// the library's entries refuse it before it reaches a language.
//
// The input's first byte chooses the language; the rest is the text.

#include "textnorm/src/lib/LanguageItn.h"
#include "textnorm/src/unicode/Utf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Long texts only make each input slower: the readers walk spans of words,
// and a thousand bytes hold plenty of them.
constexpr std::size_t maxTextBytes = 1024;

constexpr std::array<std::string_view, 6> codes{"de", "es", "fr", "hi", "ja", "zh"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view code = codes[data[0] % codes.size()];
  const std::string text(tolvane::fuzz::asText(data + 1, size - 1).substr(0, maxTextBytes));
  if (!textnorm::unicode::isValidUtf8(text)) return 0;
  const std::string written = textnorm::lib::normalize_with_lang(text, code);
  if (!textnorm::unicode::isValidUtf8(written)) std::abort();
  return 0;
}
