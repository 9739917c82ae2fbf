// The text-normalization library's C interface, fed any text: every call
// returns NULL or a new NUL-terminated UTF-8 string, never crashes, aborts or
// lets an exception out, and a refused text (not UTF-8) gives NULL.
//
// The input's first byte chooses the entry (and the grammars' language), its
// second the sentence's longest span (0 to 32 words); the rest, up to its
// first NUL, is the text.

#include "textnorm/dive.h"
#include "textnorm/src/unicode/Utf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A sentence is read span by span, each span up to the longest tried from
// every word on, so an input costs about words × longest span × span length.
// Long texts and spans only make each input slower (a 1 KiB text with spans
// of up to 255 words took 16 s under the address sanitizer): a hundred words
// and spans of twice the library's default of 16 still reach every rule.
constexpr std::size_t maxTextBytes = 512;
constexpr unsigned maxSpan = 32;

// A result is UTF-8, and only a text that is UTF-8 gets one.
void check(char* result, const std::string& text) {
  if (result != nullptr && (!textnorm::unicode::isValidUtf8(std::string_view(result, std::strlen(result))) ||
                            !textnorm::unicode::isValidUtf8(text)))
    std::abort();
  dive_free_string(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const languages[] = {"en", "de", "es", "fr", "hi", "ja", "zh", "xx"};
  if (size < 2) return 0;
  const std::uint8_t route = data[0];
  const unsigned span = data[1] % (maxSpan + 1);
  std::string text(tolvane::fuzz::asText(data + 2, size - 2));
  text = text.substr(0, std::min(text.find('\0'), maxTextBytes));
  switch ((route >> 3) % 4) {
    case 0:
      check(dive_tn_normalize_sentence_with_max_span(text.c_str(), span), text);
      break;
    case 3:
      check(dive_tn_normalize_sentence(text.c_str()), text);
      break;
    case 1:
      check(dive_tn_fst(text.c_str(), languages[route & 7]), text);
      break;
    case 2:
      check(dive_tn_normalize(text.c_str()), text);
      break;
  }
  return 0;
}
