/*
 * Converts between stock voices, their names and the paths of their style files.
 */
#include "TessaroAudio/TTS/Supertonic3/Supertonic3Voice.h"

namespace tessaro::Supertonic3Voices {

std::string_view rawValue(Supertonic3Voice voice) {
  static constexpr std::array<std::string_view, 10> names{"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};
  // Indexes by the enumerator's position, so the name list must follow the enum's order.
  return names[static_cast<std::size_t>(voice)];
}

std::optional<Supertonic3Voice> fromRawValue(std::string_view raw) {
  for (auto voice : allCases) {
    if (rawValue(voice) == raw) return voice;
  }
  return std::nullopt;
}

std::optional<Supertonic3Voice> fromName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    // ASCII-only upper-casing; all other bytes pass through unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return fromRawValue(upper);
}

// Example: m2 gives "voice_styles/M2.json".
std::string fileName(Supertonic3Voice voice) { return "voice_styles/" + std::string(rawValue(voice)) + ".json"; }

}  // namespace tessaro::Supertonic3Voices
