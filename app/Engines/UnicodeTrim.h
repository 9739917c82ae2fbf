#pragma once
// Trimming by the Unicode White_Space property (spaces of every kind, tabs
// and line breaks), as done to dictionary terms and to the prompt text.

#include <string>
#include <string_view>

namespace tolvane {

// `utf8` without white space at either end. Malformed bytes are kept.
std::string trimmedWhitespace(std::string_view utf8);

}  // namespace tolvane
