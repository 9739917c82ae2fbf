/*
 * Builds each CleanupError's message from its kind and adds the bridge's detail only for load and
 * generation failures.
 */
#include "app/Refinement/CleanupError.h"

namespace tolvane {
namespace {

std::string describe(CleanupError::Kind kind, const std::string& detail) {
  switch (kind) {
    case CleanupError::Kind::loadFailed: return "Clean-up model failed to load: " + detail;
    case CleanupError::Kind::generationFailed: return "Clean-up generation failed: " + detail;
    case CleanupError::Kind::modelMissing: return "Clean-up model is not installed.";
    case CleanupError::Kind::emptyOutput: return "Clean-up produced no text.";
  }
  // Reached only by a Kind value outside the four enumerators.
  return "Clean-up failed.";
}

}  // namespace

// The base is built first, so describe reads detail before it is moved into detail_.
CleanupError::CleanupError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

}  // namespace tolvane
