#include "textnorm/src/itn/ja/PassText.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja::ordinal {

// Both ordinal words stay: "3番目", "第2".
std::string process(std::string_view text) {
  const std::u32string counted = convertBefore(unicode::toCodePoints(text), U"番目");
  return unicode::toUtf8(convertAfter(counted, U"第"));
}

}  // namespace textnorm::itn::ja::ordinal
