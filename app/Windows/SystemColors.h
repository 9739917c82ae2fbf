#pragma once
// The desktop-neutral colours the windows use where a design names a system
// colour (dark-appearance values: the windows' glass is dark).

#include "platform/graphics/Color.h"

namespace tolvane::SystemColors {

inline constexpr platform::Color gray = platform::Color::rgb(0.557, 0.557, 0.576);
inline constexpr platform::Color green = platform::Color::rgb(0.188, 0.820, 0.345);
inline constexpr platform::Color cyan = platform::Color::rgb(0.392, 0.824, 1.0);
inline constexpr platform::Color red = platform::Color::rgb(1.0, 0.271, 0.227);
inline constexpr platform::Color orange = platform::Color::rgb(1.0, 0.624, 0.039);

}  // namespace tolvane::SystemColors
