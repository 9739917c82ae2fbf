#pragma once

// English given names (Henry, Elizabeth, Peter), from the given-name lists,
// without the words a text capitalises only at a sentence's start and the
// verbs that come before "I" in a question (May, Will). Generated at build
// time by tools/gen_name_words.

#include <string_view>

namespace textnorm::tn::en {

// One name a line, sorted; generated.
extern const std::string_view kGivenNames;

// Whether `word`, exactly as written, is one of those names.
bool is_given_name(std::string_view word);

}  // namespace textnorm::tn::en
