#pragma once
// Replaces the spoken triggers of the user's voice macros by their expansions.

#include "app/Refinement/VoiceMacro.h"

#include <string>
#include <vector>

namespace tolvane::VoiceMacros {

// Applies the macros whose trigger is not blank, longest trigger first (in
// user-perceived characters, as stored; equal lengths keep list order). Each
// replaces every occurrence of its trigger as whole words (both ends on
// Unicode word boundaries, so "cat" leaves "concatenate" alone), matched
// case-insensitively, scanning the text the earlier macros produced and never
// re-scanning its own insertions. The result is sanitized
// like recognized text, so a line break in an expansion cannot reach the
// focused application as an Enter press.
std::string apply(const std::vector<VoiceMacro>& macros, const std::string& text);

}  // namespace tolvane::VoiceMacros
