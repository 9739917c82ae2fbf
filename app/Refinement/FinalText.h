#pragma once
// Text the refinement steps hand on for typing goes through the same
// sanitizing as recognized text: a line break from the model's answer or a
// macro's expansion would otherwise reach the focused application as an
// Enter press.

#include <string>

namespace tolvane {

std::string sanitizedForInsertion(const std::string& text);

}  // namespace tolvane
