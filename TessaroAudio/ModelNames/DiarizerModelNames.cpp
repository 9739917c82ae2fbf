/*
 * Turns the diarizer file-name constants into the sets each model folder must hold, and builds
 * LS-EEND names and paths from a variant and a step size. Each requiredModels builds its set once,
 * on first call, in a function-local static and hands back that same reference. The LS-EEND
 * helpers chain: name and description feed name(variant, step), then fileName, then bundle and
 * requiredModels.
 */
#include "TessaroAudio/ModelNames/DiarizerModelNames.h"

namespace tessaro::ModelNames {

const ModelFileSet& Diarizer::requiredModels() {
  static const ModelFileSet set{std::string(segmentationFile), std::string(embeddingFile)};
  return set;
}

const ModelFileSet& OfflineDiarizer::requiredModels() {
  // Five entries; the last is a JSON parameter file rather than a compiled model.
  static const ModelFileSet set{std::string(segmentationFile), std::string(fbankFile), std::string(embeddingFile),
                                std::string(pldaRhoFile), std::string(pldaParameters)};
  return set;
}

const ModelFileSet& CampPlus::requiredModels() {
  static const ModelFileSet set{std::string(preprocessorFile), std::string(modelFile)};
  return set;
}

namespace LSEEND {

std::optional<StepSize> stepSizeFromRawValue(int raw) {
  // 3 gives step300ms; 0 or 6 give nullopt.
  if (raw < 1 || raw > 5) return std::nullopt;
  return static_cast<StepSize>(raw);
}

std::string_view description(StepSize step) {
  switch (step) {
    case StepSize::step100ms: return "100ms";
    case StepSize::step200ms: return "200ms";
    case StepSize::step300ms: return "300ms";
    case StepSize::step400ms: return "400ms";
    case StepSize::step500ms: return "500ms";
  }
  return "100ms";
}

std::string_view name(Variant variant) {
  switch (variant) {
    case Variant::ami: return "ls_eend_ami";
    case Variant::callhome: return "ls_eend_ch";
    case Variant::dihard2: return "ls_eend_dih2";
    case Variant::dihard3: return "ls_eend_dih3";
  }
  return "ls_eend_ami";
}

std::string_view description(Variant variant) { return name(variant); }

// dihard2 has index 2, so it reads position lseendAmi + 2, which is lseendDihard2.
Repo repo(Variant variant) {
  // The LS-EEND repositories follow each other in the repository list,
  // in the variants' order.
  return allRepos()[static_cast<std::size_t>(Repo::lseendAmi) + static_cast<std::size_t>(variant)];
}

std::string name(Variant variant, StepSize step) {
  return std::string(name(variant)) + "_" + std::string(description(step));
}

// The step's description is also the subfolder: dihard3 at step100ms gives
// 100ms/ls_eend_dih3_100ms.mlmodelc, the single entry of defaultBundle().
std::string fileName(Variant variant, StepSize step) {
  return std::string(description(step)) + "/" + name(variant, step) + ".mlmodelc";
}

std::vector<std::string> bundle(Variant variant, StepSize step) { return {fileName(variant, step)}; }

std::vector<std::string> defaultBundle() { return bundle(defaultVariant, defaultStep); }

const ModelFileSet& requiredModels() {
  // Each file name carries both variant and step, so no two pairs collide in the set.
  static const ModelFileSet set = [] {
    ModelFileSet result;
    for (Variant variant : allVariants)
      for (StepSize step : allStepSizes) result.insert(fileName(variant, step));
    return result;
  }();
  return set;
}

}  // namespace LSEEND

}  // namespace tessaro::ModelNames
