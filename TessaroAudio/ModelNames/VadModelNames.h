#pragma once
// File names of the voice-activity model sets.

#include "TessaroAudio/ModelNames/ModelFileSet.h"

#include <string_view>

namespace tessaro::ModelNames {

// Silero voice-activity model.
namespace VAD {
inline constexpr std::string_view sileroVad = "silero-vad-unified-256ms-v6.2.1";
inline constexpr std::string_view sileroVadFile = "silero-vad-unified-256ms-v6.2.1.mlmodelc";
const ModelFileSet& requiredModels();
}  // namespace VAD

namespace FsmnVad {
inline constexpr std::string_view preprocessor = "FsmnVadPreprocessor";
inline constexpr std::string_view scorer = "FsmnVad";
inline constexpr std::string_view preprocessorFile = "FsmnVadPreprocessor.mlmodelc";
inline constexpr std::string_view scorerFile = "FsmnVad.mlmodelc";
const ModelFileSet& requiredModels();
}  // namespace FsmnVad

}  // namespace tessaro::ModelNames
