#pragma once
// The font of a text run or a measurement: a size in points and a weight, in
// the desktop's rounded design when one is installed.

#include <cstdint>

namespace platform {

struct Font {
  enum class Weight : std::uint8_t { regular, medium, semibold, bold };

  double pointSize = 13;
  Weight weight = Weight::regular;

  bool operator==(const Font&) const = default;
};

}  // namespace platform
