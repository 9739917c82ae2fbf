#pragma once
// The built-in indicator designs: what each one draws, from which frames, at
// which rates and proportions.

#include "app/Core/IndicatorKind.h"
#include "app/Overlays/HUDMode.h"
#include "app/Overlays/IndicatorMetadata.h"
#include "platform/graphics/Color.h"

#include <array>
#include <optional>
#include <string_view>

namespace tolvane {

const IndicatorMetadata& metadata(IndicatorKind kind);

inline const std::string& displayName(IndicatorKind kind) { return metadata(kind).displayName; }

// Every design but the procedural wave plays frames.
inline bool isSprite(IndicatorKind kind) { return metadata(kind).rendering != IndicatorRendering::proceduralWave; }

// The frames played in a mode; none for the procedural wave.
std::optional<IndicatorSequence> sequence(IndicatorKind kind, HUDMode mode);

// The designs offered for selection, in this order.
constexpr std::array<IndicatorKind, 6> publicKinds() { return allCases<IndicatorKind>(); }

// A design kept only so old settings still read; none today.
bool isLegacy(IndicatorKind kind);

// The procedural wave's core and halo colours, the same for every design.
constexpr platform::Color waveCore() { return platform::Color::white(); }
constexpr platform::Color waveHalo() { return platform::Color::rgb(0.92, 0.95, 1.0, 1.0); }

}  // namespace tolvane
