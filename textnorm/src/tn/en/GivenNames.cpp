#include "textnorm/src/tn/en/GivenNames.h"

#include <algorithm>
#include <vector>

namespace textnorm::tn::en {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Split once on first use; a function-local static is initialised exactly
// once even when several threads arrive together.
const std::vector<std::string_view>& names() {
  static const std::vector<std::string_view> list = linesOf(kGivenNames);
  return list;
}

}  // namespace

bool is_given_name(std::string_view word) { return std::binary_search(names().begin(), names().end(), word); }

}  // namespace textnorm::tn::en
