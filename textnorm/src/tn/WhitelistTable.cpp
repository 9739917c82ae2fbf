/*
 * Looks up the whole trimmed text in the table and returns the spoken form as an owned string, or
 * nothing when the text is absent.
 */
#include "textnorm/src/tn/WhitelistTable.h"

#include "textnorm/src/unicode/WhiteSpace.h"

namespace textnorm::tn {

std::optional<std::string> look_up_whole(const WhitelistTable& table, std::string_view text) {
  const auto found = table.find(unicode::trim(text));
  if (found == table.end()) return std::nullopt;
  return std::string(found->second);
}

}  // namespace textnorm::tn
