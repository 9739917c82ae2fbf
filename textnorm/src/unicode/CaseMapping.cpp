#include "textnorm/src/unicode/CaseMapping.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace textnorm::unicode {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

std::runtime_error caseMappingError(UErrorCode status) {
  return std::runtime_error(std::string("lower-casing failed: ") + u_errorName(status));
}

}  // namespace

std::string toLowerFull(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name is the root locale: no Turkish or Lithuanian rules.
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  if (U_FAILURE(status)) throw caseMappingError(status);
  std::string out(text.size(), '\0');
  for (;;) {
    status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) throw caseMappingError(status);
    out.resize(static_cast<size_t>(length));
    return out;
  }
}

bool isUpperCase(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_UPPERCASE_LETTER; }

bool startsWithUpperCase(std::string_view text) {
  if (text.empty()) return false;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  return c >= 0 && isUpperCase(static_cast<char32_t>(c));
}

}  // namespace textnorm::unicode
