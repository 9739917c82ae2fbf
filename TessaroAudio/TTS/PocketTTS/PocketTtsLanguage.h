#pragma once
// The ten PocketTTS language packs. A pack whose raw value ends in "_24l" has
// 24 transformer layers (and so 24 key/value caches); the others have 6.
// French exists only as a 24-layer pack.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

enum class PocketTtsLanguage {
  english,
  french24L,
  german,
  german24L,
  italian,
  italian24L,
  portuguese,
  portuguese24L,
  spanish,
  spanish24L,
};

namespace PocketTtsLanguages {
// Every pack, in declaration order.
inline constexpr std::array<PocketTtsLanguage, 10> allCases = {
    PocketTtsLanguage::english,    PocketTtsLanguage::french24L,     PocketTtsLanguage::german,
    PocketTtsLanguage::german24L,  PocketTtsLanguage::italian,       PocketTtsLanguage::italian24L,
    PocketTtsLanguage::portuguese, PocketTtsLanguage::portuguese24L, PocketTtsLanguage::spanish,
    PocketTtsLanguage::spanish24L};
}  // namespace PocketTtsLanguages

// "english", "french_24l", … as in the pack folders.
std::string_view rawValue(PocketTtsLanguage language);
// The pack with exactly this raw value (letter case included), or nullopt.
std::optional<PocketTtsLanguage> pocketTtsLanguageFromRaw(std::string_view raw);
// "v2.1/" + raw value: the pack's folder in the model repository and its local copy.
std::string repoSubdirectory(PocketTtsLanguage language);
int transformerLayers(PocketTtsLanguage language);

}  // namespace tessaro
