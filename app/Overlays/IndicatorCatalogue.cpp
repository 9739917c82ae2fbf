/*
 * Holds the fixed table of indicator designs, indexed by each IndicatorKind's underlying value,
 * and answers lookups on it.
 */
#include "app/Overlays/IndicatorCatalogue.h"

#include <algorithm>
#include <utility>

namespace tolvane {
namespace {

constexpr IndicatorSequence kPixelListening{12, 8, IndicatorPlayback::loop};
constexpr IndicatorSequence kPixelTranscribing{8, 10, IndicatorPlayback::loop};

// Pixel designs share the listening and processing sequences, have aspect 1, and give no
// rectangle.
IndicatorMetadata pixelDesign(std::string name, std::string folder, std::string symbol) {
  return {std::move(name), IndicatorRendering::pixelSprite, std::move(folder), kPixelListening,
          kPixelTranscribing, std::move(symbol), std::nullopt, 1.0};
}

// The entries must stay in the same order as the IndicatorKind values, because metadata indexes by
// casting the kind.
const std::array<IndicatorMetadata, 6>& catalogue() {
  static const std::array<IndicatorMetadata, 6> designs{{
      {"White Wave", IndicatorRendering::proceduralWave, std::nullopt, std::nullopt, std::nullopt, "waveform",
       std::nullopt, 4.2},
      pixelDesign("Retro Fox", "RetroFox", "pawprint.fill"),
      pixelDesign("Retro Dog", "RetroDog", "pawprint.circle.fill"),
      {"Real Revolver", IndicatorRendering::smoothSprite, "RealRevolver",
       IndicatorSequence{30, 15, IndicatorPlayback::loop}, IndicatorSequence{40, 24, IndicatorPlayback::onceThenHold},
       "scope", platform::Rect{0, 12, 128, 104}, 1.0},
      pixelDesign("Piano Keys", "PianoKeys", "pianokeys"),
      {"Copper Pan", IndicatorRendering::smoothSprite, "CopperPan",
       IndicatorSequence{24, 24, IndicatorPlayback::loop}, IndicatorSequence{36, 24, IndicatorPlayback::onceThenHold},
       "frying.pan.fill", platform::Rect{3, 14, 121, 102}, 1.0},
  }};
  return designs;
}

}  // namespace

// A kind whose value lies outside the six entries would index past the end of the table.
const IndicatorMetadata& metadata(IndicatorKind kind) { return catalogue()[static_cast<std::size_t>(kind)]; }

std::optional<IndicatorSequence> sequence(IndicatorKind kind, HUDMode mode) {
  const auto& design = metadata(kind);
  // Processing uses the transcribing sequence and listening uses the listening one; the procedural
  // wave has neither.
  return mode == HUDMode::processing ? design.transcribing : design.listening;
}

bool isLegacy(IndicatorKind kind) {
  // Any kind that is not among those publicKinds offers counts as legacy.
  constexpr auto offered = publicKinds();
  return std::find(offered.begin(), offered.end(), kind) == offered.end();
}

}  // namespace tolvane
