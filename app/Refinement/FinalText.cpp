/*
 * Passes refined text to TextInjector::sanitize, as recognized text gets.
 */
#include "app/Refinement/FinalText.h"

#include "app/Core/TextInjector.h"

namespace tolvane {

std::string sanitizedForInsertion(const std::string& text) { return TextInjector::sanitize(text); }

}  // namespace tolvane
