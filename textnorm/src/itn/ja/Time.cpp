#include "textnorm/src/itn/ja/PassText.h"
#include "textnorm/src/itn/ja/Passes.h"
#include "textnorm/src/unicode/Utf8.h"

namespace textnorm::itn::ja::time {

// Hours and minutes keep their words and are not padded ("3時5分"); a 分
// before の is a fraction the fraction pass left alone.
std::string process(std::string_view text) {
  const std::u32string hours = convertBefore(unicode::toCodePoints(text), U"時");
  return unicode::toUtf8(convertBefore(hours, U"分", U"の"));
}

}  // namespace textnorm::itn::ja::time
