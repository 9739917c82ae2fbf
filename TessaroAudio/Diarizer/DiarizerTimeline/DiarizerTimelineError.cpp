/*
 * Builds the error's message once, at construction, so what() points into a string the object
 * owns; only the finalized kind reads "finalized", and any other kind reads "tentative".
 */
#include "TessaroAudio/Diarizer/DiarizerTimeline/DiarizerTimelineError.h"

namespace tessaro {

DiarizerTimelineError::DiarizerTimelineError(Kind kind, int64_t count, int64_t speakers)
    : kind_(kind), count_(count), speakers_(speakers) {
  const char* part = kind == Kind::misalignedFinalizedPredictions ? "finalized" : "tentative";
  message_ = std::string("The number of ") + part + " predictions (" + std::to_string(count) +
             ") isn't a multiple of the speaker count (" + std::to_string(speakers) + ").";
}

}  // namespace tessaro
