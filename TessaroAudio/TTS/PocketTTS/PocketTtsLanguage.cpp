/*
 * Maps language packs to and from their folder names and derives each pack's repository path and
 * layer count from that name.
 */
#include "TessaroAudio/TTS/PocketTTS/PocketTtsLanguage.h"

namespace tessaro {

std::string_view rawValue(PocketTtsLanguage language) {
  switch (language) {
    case PocketTtsLanguage::english: return "english";
    case PocketTtsLanguage::french24L: return "french_24l";
    case PocketTtsLanguage::german: return "german";
    case PocketTtsLanguage::german24L: return "german_24l";
    case PocketTtsLanguage::italian: return "italian";
    case PocketTtsLanguage::italian24L: return "italian_24l";
    case PocketTtsLanguage::portuguese: return "portuguese";
    case PocketTtsLanguage::portuguese24L: return "portuguese_24l";
    case PocketTtsLanguage::spanish: return "spanish";
    case PocketTtsLanguage::spanish24L: return "spanish_24l";
  }
  // Reached only for a value outside the ten declared cases, such as one cast from an integer.
  return "english";
}

std::optional<PocketTtsLanguage> pocketTtsLanguageFromRaw(std::string_view raw) {
  // A linear search over all ten packs, comparing exact bytes.
  for (auto language : PocketTtsLanguages::allCases) {
    if (rawValue(language) == raw) return language;
  }
  return std::nullopt;
}

std::string repoSubdirectory(PocketTtsLanguage language) { return "v2.1/" + std::string(rawValue(language)); }

// For example, "german_24l" ends in "_24l" and gives 24 layers, while "german" gives 6.
int transformerLayers(PocketTtsLanguage language) { return rawValue(language).ends_with("_24l") ? 24 : 6; }

}  // namespace tessaro
