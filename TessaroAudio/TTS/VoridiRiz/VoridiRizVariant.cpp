/*
 * Per-variant lookup table: text name, repository, default voice and whether packs sit in a voices
 * folder. Each switch covers all three variants, and fromRawValue tries allCases in order through
 * rawValue.
 */
#include "TessaroAudio/TTS/VoridiRiz/VoridiRizVariant.h"

#include "TessaroAudio/TTS/VoridiRiz/VoridiRizConstants.h"

namespace tessaro::VoridiRizVariants {

std::string_view rawValue(VoridiRizVariant variant) {
  switch (variant) {
    case VoridiRizVariant::english: return "english";
    case VoridiRizVariant::mandarin: return "mandarin";
    case VoridiRizVariant::japanese: return "japanese";
  }
  // Reached only for a value outside the enum; English is the fallback here, as in repo and
  // defaultVoice.
  return "english";
}

std::optional<VoridiRizVariant> fromRawValue(std::string_view raw) {
  for (const VoridiRizVariant variant : allCases) {
    if (rawValue(variant) == raw) return variant;
  }
  return std::nullopt;
}

Repo repo(VoridiRizVariant variant) {
  switch (variant) {
    case VoridiRizVariant::english: return Repo::voridiRiz;
    case VoridiRizVariant::mandarin: return Repo::voridiRizZh;
    case VoridiRizVariant::japanese: return Repo::voridiRizJa;
  }
  return Repo::voridiRiz;
}

// The model store loads the voice returned here at the end of loadIfNeeded.
std::string_view defaultVoice(VoridiRizVariant variant) {
  switch (variant) {
    case VoridiRizVariant::english: return VoridiRizConstants::defaultVoice;
    case VoridiRizVariant::mandarin: return VoridiRizConstants::defaultVoiceMandarin;
    case VoridiRizVariant::japanese: return VoridiRizConstants::defaultVoiceJapanese;
  }
  return VoridiRizConstants::defaultVoice;
}

// Only English returns false; Mandarin and Japanese return true.
bool useVoicesSubdir(VoridiRizVariant variant) { return variant != VoridiRizVariant::english; }

}  // namespace tessaro::VoridiRizVariants
