#pragma once
// File names of the diarization and speaker-embedding model sets (the
// streaming Sortformer diarizer has its own file).

#include "TessaroAudio/ModelNames/ModelFileSet.h"
#include "TessaroAudio/ModelNames/Repo.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::ModelNames {

// Segmentation and speaker-embedding models of the diarizer repository.
namespace Diarizer {
inline constexpr std::string_view segmentation = "pyannote_segmentation";
inline constexpr std::string_view embedding = "wespeaker_v2";
inline constexpr std::string_view segmentationFile = "pyannote_segmentation.mlmodelc";
inline constexpr std::string_view embeddingFile = "wespeaker_v2.mlmodelc";
const ModelFileSet& requiredModels();
}  // namespace Diarizer

namespace OfflineDiarizer {
inline constexpr std::string_view segmentation = "Segmentation";
inline constexpr std::string_view fbank = "FBank";
inline constexpr std::string_view embedding = "Embedding";
inline constexpr std::string_view pldaRho = "PldaRho";
inline constexpr std::string_view segmentationFile = "Segmentation.mlmodelc";
inline constexpr std::string_view segmentationPath = segmentationFile;
inline constexpr std::string_view fbankFile = "FBank.mlmodelc";
inline constexpr std::string_view fbankPath = fbankFile;
inline constexpr std::string_view embeddingFile = "Embedding.mlmodelc";
inline constexpr std::string_view embeddingPath = embeddingFile;
inline constexpr std::string_view pldaRhoFile = "PldaRho.mlmodelc";
inline constexpr std::string_view pldaRhoPath = pldaRhoFile;
inline constexpr std::string_view pldaParameters = "plda-parameters.json";
const ModelFileSet& requiredModels();
}  // namespace OfflineDiarizer

namespace CampPlus {
inline constexpr std::string_view preprocessor = "CamPlusPreprocessor";
inline constexpr std::string_view model = "CamPlusPlus";
inline constexpr std::string_view preprocessorFile = "CamPlusPreprocessor.mlmodelc";
inline constexpr std::string_view modelFile = "CamPlusPlus.mlmodelc";
const ModelFileSet& requiredModels();
}  // namespace CampPlus

// LS-EEND diarizer: one model per training corpus and step size.
namespace LSEEND {
enum class Variant { ami, callhome, dihard2, dihard3 };
inline constexpr std::array<Variant, 4> allVariants{Variant::ami, Variant::callhome, Variant::dihard2,
                                                    Variant::dihard3};

// Raw values 1…5.
enum class StepSize : int { step100ms = 1, step200ms = 2, step300ms = 3, step400ms = 4, step500ms = 5 };
inline constexpr std::array<StepSize, 5> allStepSizes{StepSize::step100ms, StepSize::step200ms, StepSize::step300ms,
                                                      StepSize::step400ms, StepSize::step500ms};
std::optional<StepSize> stepSizeFromRawValue(int raw);
std::string_view description(StepSize step);  // "100ms" … "500ms"

std::string_view name(Variant variant);  // "ls_eend_ami", "ls_eend_ch", "ls_eend_dih2", "ls_eend_dih3"
std::string_view description(Variant variant);  // the same as name
Repo repo(Variant variant);
std::string name(Variant variant, StepSize step);      // "ls_eend_ami_300ms"
std::string fileName(Variant variant, StepSize step);  // "300ms/ls_eend_ami_300ms.mlmodelc"

inline constexpr Variant defaultVariant = Variant::dihard3;
inline constexpr StepSize defaultStep = StepSize::step100ms;
std::vector<std::string> bundle(Variant variant, StepSize step);
std::vector<std::string> defaultBundle();
// Every variant at every step size: 20 entries.
const ModelFileSet& requiredModels();
}  // namespace LSEEND

}  // namespace tessaro::ModelNames
