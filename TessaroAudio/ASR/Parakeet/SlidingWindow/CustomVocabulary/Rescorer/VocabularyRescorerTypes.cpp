/*
 * Maps the two rescoring enumerations to fixed names, the same ones listed in the header, for logs
 * and candidate evidence.
 */
#include "TessaroAudio/ASR/Parakeet/SlidingWindow/CustomVocabulary/Rescorer/VocabularyRescorerTypes.h"

namespace tessaro {

std::string_view VocabularyRescoring::rawValue(CandidateOrigin origin) {
  switch (origin) {
    case CandidateOrigin::wordCentric: return "wordCentric";
    case CandidateOrigin::termCentricSingleWord: return "termCentricSingleWord";
    case CandidateOrigin::termCentricMultiWord: return "termCentricMultiWord";
    case CandidateOrigin::spotterRescue: return "spotterRescue";
  }
  // Reached only for a value outside the enumerators, which yields an empty view.
  return {};
}

std::string_view VocabularyRescoring::rawValue(LegacyApplicationOutcome outcome) {
  switch (outcome) {
    case LegacyApplicationOutcome::applied: return "applied";
    case LegacyApplicationOutcome::rejectedByComparison: return "rejectedByComparison";
    case LegacyApplicationOutcome::unavailableEvidence: return "unavailableEvidence";
    case LegacyApplicationOutcome::supersededByOverlap: return "supersededByOverlap";
  }
  return {};
}

}  // namespace tessaro
