#pragma once
// A voice-style file ("voice_styles/M1.json") and the loaded voice the
// synthesizer reads: {"style_ttl": {"data", "dims", "type"}, "style_dp": {...}},
// each "data" nested three deep, outermost dimension first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro {

struct Supertonic3VoiceStyleData {
  struct Component {
    std::vector<std::vector<std::vector<float>>> data;
    std::vector<int64_t> dims;
    std::string type;  // kept, never interpreted
  };
  Component styleTtl;
  Component styleDp;

  // Throws std::invalid_argument describing the first member that is missing
  // or of the wrong kind.
  static Supertonic3VoiceStyleData fromJSON(const std::string& text);
};

struct Supertonic3VoiceStyle {
  std::string name;                // the file's name without folder and extension
  std::vector<float> ttlValues;    // "style_ttl", row-major
  std::vector<int64_t> ttlDims;    // [1, 50, 256]
  std::vector<float> dpValues;     // "style_dp", row-major
  std::vector<int64_t> dpDims;     // [1, 8, 16]

  // Reads and checks a style file. The number of values is not compared
  // with the dims here; the synthesizer's tensors catch a short or long
  // "data". Throws Supertonic3Error: voiceStyleLoadFailed for an unreadable
  // file or malformed JSON (the detail then starts with "decode: "),
  // voiceStyleShapeMismatch for other dims ("style_ttl" checked first).
  static Supertonic3VoiceStyle load(const std::filesystem::path& file);
};

}  // namespace tessaro
