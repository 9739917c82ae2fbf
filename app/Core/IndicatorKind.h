#pragma once
// The built-in animated indicators of the heads-up display. The settings
// record stores the selected one by its raw string, which is the case's name.

#include "app/Core/RawValueEnum.h"

namespace tolvane {

enum class IndicatorKind { whiteWave, retroFox, retroDog, realRevolver, pianoKeys, copperPan };

template <>
struct RawValueCases<IndicatorKind> {
  static constexpr std::array<RawValueCase<IndicatorKind>, 6> table{{
      {IndicatorKind::whiteWave, "whiteWave"},
      {IndicatorKind::retroFox, "retroFox"},
      {IndicatorKind::retroDog, "retroDog"},
      {IndicatorKind::realRevolver, "realRevolver"},
      {IndicatorKind::pianoKeys, "pianoKeys"},
      {IndicatorKind::copperPan, "copperPan"},
  }};
};

}  // namespace tolvane
