/*
 * Maps each processing stage to its text name and its compiled model bundle name, and maps a text
 * name back to a stage. fromRawValue walks allCases through rawValue, so a new stage needs an
 * entry in allCases and a case in both switches. The bundle names come from the shared model-name
 * table, which the model store uses to locate each bundle.
 */
#include "TessaroAudio/TTS/VoridiRiz/Pipeline/VoridiRizStage.h"

#include "TessaroAudio/ModelNames/G2PModelNames.h"

namespace tessaro::VoridiRizStages {

std::string_view rawValue(VoridiRizStage stage) {
  switch (stage) {
    case VoridiRizStage::albert: return "albert";
    case VoridiRizStage::postAlbert: return "postAlbert";
    case VoridiRizStage::alignment: return "alignment";
    case VoridiRizStage::prosody: return "prosody";
    case VoridiRizStage::noise: return "noise";
    case VoridiRizStage::vocoder: return "vocoder";
    case VoridiRizStage::tail: return "tail";
  }
  // Reached only for a value outside the enum; it returns the first stage so every path returns a
  // value.
  return "albert";
}

std::optional<VoridiRizStage> fromRawValue(std::string_view raw) {
  for (const VoridiRizStage stage : allCases) {
    if (rawValue(stage) == raw) return stage;
  }
  return std::nullopt;
}

std::string_view bundleName(VoridiRizStage stage) {
  switch (stage) {
    case VoridiRizStage::albert: return ModelNames::VoridiRiz::albert;
    case VoridiRizStage::postAlbert: return ModelNames::VoridiRiz::postAlbert;
    case VoridiRizStage::alignment: return ModelNames::VoridiRiz::alignment;
    case VoridiRizStage::prosody: return ModelNames::VoridiRiz::prosody;
    case VoridiRizStage::noise: return ModelNames::VoridiRiz::noise;
    case VoridiRizStage::vocoder: return ModelNames::VoridiRiz::vocoder;
    case VoridiRizStage::tail: return ModelNames::VoridiRiz::tail;
  }
  // Same out-of-range fallback as rawValue, giving the first stage's bundle.
  return ModelNames::VoridiRiz::albert;
}

}  // namespace tessaro::VoridiRizStages
