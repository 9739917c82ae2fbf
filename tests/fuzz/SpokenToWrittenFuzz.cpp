// The text-normalization library's spoken-to-written C entries and its custom
// rules, fed any text: every call returns NULL or a new NUL-terminated UTF-8
// string, never crashes, aborts or lets an exception out, and a refused text
// (not UTF-8) gives NULL.
//
// The input's first byte chooses the entry and its options, its second the
// sentence's longest span. The rest is the text up to its first NUL; after
// that NUL may follow a custom rule, spoken and written form split by a
// second NUL, which is added before the call and cleared after it.

#include "textnorm/dive.h"
#include "textnorm/src/unicode/Utf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Long texts only make each input slower: the readers walk spans of words,
// and a thousand bytes hold plenty of them.
constexpr std::size_t maxTextBytes = 1024;

void check(char* result, const std::string& text) {
  if (result != nullptr && (!textnorm::unicode::isValidUtf8(std::string_view(result, std::strlen(result))) ||
                            !textnorm::unicode::isValidUtf8(text)))
    std::abort();
  dive_free_string(result);
}

std::string bounded(std::string_view piece) { return std::string(piece.substr(0, maxTextBytes)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t route = data[0];
  const unsigned span = data[1];
  const std::vector<std::string_view> parts =
      tolvane::fuzz::split(tolvane::fuzz::asText(data + 2, size - 2), std::string_view("\0", 1));
  const std::string text = bounded(parts[0]);
  const int digitByDigit = route & 1;
  const int keepSecond = (route >> 1) & 1;

  const bool withRule = parts.size() >= 3;
  const std::string spoken = withRule ? bounded(parts[1]) : std::string();
  const std::string written = withRule ? bounded(parts[2]) : std::string();
  const bool accepted = withRule && textnorm::unicode::isValidUtf8(spoken) && textnorm::unicode::isValidUtf8(written);
  if (withRule) dive_add_rule(spoken.c_str(), written.c_str());
  if (dive_rule_count() != (accepted ? 1u : 0u)) std::abort();
  switch ((route >> 2) % 4) {
    case 0:
      check(dive_normalize(text.c_str()), text);
      break;
    case 1:
      check(dive_normalize_with_options(text.c_str(), digitByDigit, keepSecond), text);
      break;
    case 2:
      check(dive_normalize_sentence(text.c_str()), text);
      break;
    case 3:
      check(dive_normalize_sentence_with_options(text.c_str(), digitByDigit, span, keepSecond), text);
      break;
  }
  // The rule goes again, and with it the whole list.
  if (withRule && dive_remove_rule(spoken.c_str()) != (accepted ? 1 : 0)) std::abort();
  if (dive_rule_count() != 0) std::abort();
  return 0;
}
