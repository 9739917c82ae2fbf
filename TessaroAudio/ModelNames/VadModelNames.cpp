/*
 * Builds each voice-activity model set once, on first call, and returns that same cached set on
 * every later call.
 */
#include "TessaroAudio/ModelNames/VadModelNames.h"

#include <string>

namespace tessaro::ModelNames {

const ModelFileSet& VAD::requiredModels() {
  static const ModelFileSet set{std::string(sileroVadFile)};
  return set;
}

const ModelFileSet& FsmnVad::requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(scorerFile)};
  return set;
}

}  // namespace tessaro::ModelNames
