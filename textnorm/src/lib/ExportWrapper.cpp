/*
 * Checks the texts C callers pass in and copies results out with malloc, the two steps
 * exportString runs on either side of its entry.
 */
#include "textnorm/src/lib/ExportWrapper.h"

#include "textnorm/src/unicode/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace textnorm::lib {

std::optional<std::string_view> acceptText(const char* text) {
  if (text == nullptr) return std::nullopt;
  // Scanning at most one byte past the limit tells an oversized text from one that fits, without
  // reading the oversized text to its end.
  std::size_t length = strnlen(text, kMaxTextBytes + 1);
  if (length > kMaxTextBytes) return std::nullopt;
  std::string_view view(text, length);
  if (!unicode::isValidUtf8(view)) return std::nullopt;
  return view;
}

char* copyResult(std::string_view result) {
  if (result.find('\0') != std::string_view::npos) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(result.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, result.data(), result.size());
  copy[result.size()] = '\0';
  return copy;
}

}  // namespace textnorm::lib
