#include "app/Engines/LoopRetry.h"

#include "app/Engines/RepetitionGuard.h"
#include "app/Engines/UnicodeTrim.h"
#include "app/Engines/WhisperError.h"

namespace tolvane {

std::string settleLoopingText(std::string first, const std::function<std::string()>& retry) {
  if (!RepetitionGuard::hasLoop(first)) return first;
  std::string second;
  try {
    second = retry();
  } catch (const WhisperError&) {
    return first;
  }
  // A retry that hears nothing would turn a transcript into "no speech".
  if (trimmedWhitespace(second).empty()) return first;
  return RepetitionGuard::hasLoop(second) ? first : second;
}

}  // namespace tolvane
