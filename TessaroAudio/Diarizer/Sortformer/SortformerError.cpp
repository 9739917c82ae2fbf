/*
 * Builds the text that SortformerError stores at construction and what() returns. Each kind has
 * one fixed English prefix, followed by the detail for the kinds that carry one.
 */
#include "TessaroAudio/Diarizer/Sortformer/SortformerError.h"

namespace tessaro {

namespace {

std::string describe(SortformerError::Kind kind, const std::string& message) {
  using Kind = SortformerError::Kind;
  switch (kind) {
    case Kind::modelLoadFailed: return "Failed to load Sortformer model: " + message;
    case Kind::preprocessorFailed: return "Preprocessor failed: " + message;
    case Kind::inferenceFailed: return "Inference failed: " + message;
    case Kind::invalidState: return "Invalid state: " + message;
    case Kind::configurationError: return "Configuration error: " + message;
    case Kind::insufficientChunkLength: return "Insufficient chunk length: " + message;
    case Kind::insufficientPredsLength: return "Insufficient preds length: " + message;
    case Kind::notInitialized: return "Sortformer diarizer not initialized. Call initialize() first.";
    case Kind::invalidAudioData: return "Invalid audio data provided.";
  }
  // Reached only by a Kind value outside the enumerators, such as one made by a cast; the bare
  // detail is returned then.
  return message;
}

}  // namespace

// description_ is declared after kind_ and message_, so it is built from those members, which are
// already set. The parameter has been moved from by then.
SortformerError::SortformerError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)), description_(describe(kind_, message_)) {}

}  // namespace tessaro
