#pragma once

// Names that English writes only with a capital (Henry, Elizabeth, Louis),
// derived at build time from Debian's American English word list. A word the
// list also holds in small letters (May, Will, Mark) is not among them.

#include <string_view>

namespace textnorm::tn::en {

// One name a line, sorted; generated.
extern const std::string_view kProperNames;

// Whether `word`, exactly as written, is one of those names.
bool is_proper_name(std::string_view word);

}  // namespace textnorm::tn::en
