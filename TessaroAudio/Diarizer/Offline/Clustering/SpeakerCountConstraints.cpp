/*
 * Resolves speaker-count bounds in three steps. An exact count overrides both bounds. Each bound
 * is then clipped into [1, numEmbeddings]. Last, an inverted pair is repaired by lowering the
 * minimum. The exact count in the result comes from the final bounds, not straight from the
 * caller.
 */
#include "TessaroAudio/Diarizer/Offline/Clustering/SpeakerCountConstraints.h"

#include "TessaroAudio/Shared/AppLogger.h"

#include <string>

namespace tessaro {

namespace {

const AppLogger& constraintsLogger() {
  static const AppLogger instance("SpeakerCountConstraints");
  return instance;
}

}  // namespace

SpeakerCountConstraints SpeakerCountConstraints::resolve(int64_t numEmbeddings, std::optional<int64_t> numSpeakers,
                                                         std::optional<int64_t> minSpeakers,
                                                         std::optional<int64_t> maxSpeakers) {
  int64_t minimum = numSpeakers ? *numSpeakers : minSpeakers.value_or(1);
  int64_t maximum = numSpeakers ? *numSpeakers : maxSpeakers.value_or(numEmbeddings);
  // The upper clip comes first and the lower one last, so with numEmbeddings 0 a bound still ends
  // at 1. Example: numEmbeddings 4 with minSpeakers 6 and no maximum gives min 4 and max 4.
  auto bound = [numEmbeddings](int64_t value) {
    if (value > numEmbeddings) value = numEmbeddings;
    return value < 1 ? int64_t{1} : value;
  };
  minimum = bound(minimum);
  maximum = bound(maximum);
  if (maximum < minimum) {
    constraintsLogger().warning("minSpeakers (" + std::to_string(minimum) + ") > maxSpeakers (" + std::to_string(maximum) +
                     "); clamping minSpeakers to " + std::to_string(maximum));
    minimum = maximum;
  }
  // Bounds that meet become numSpeakers even if the caller gave none. In the other branch
  // numSpeakers is always absent, because a given exact count sets both bounds to the same value.
  SpeakerCountConstraints resolved{minimum == maximum ? std::optional<int64_t>(minimum) : numSpeakers, minimum,
                                   maximum};
  constraintsLogger().debug("Resolved constraints: numSpeakers=" +
                 (resolved.numSpeakers ? std::to_string(*resolved.numSpeakers) : std::string("nil")) +
                 ", min=" + std::to_string(minimum) + ", max=" + std::to_string(maximum));
  return resolved;
}

}  // namespace tessaro
