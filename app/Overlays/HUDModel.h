#pragma once
// What the heads-up display shows. The controller is its only writer; every
// change is announced through `changes` so the view redraws. Main thread only.

#include "app/Core/CustomIndicator.h"
#include "app/Core/HUDSize.h"
#include "app/Core/IndicatorKind.h"
#include "platform/core/UUID.h"
#include "app/Overlays/HUDMode.h"
#include "platform/core/Published.h"

#include <optional>
#include <vector>

namespace tolvane {

class CustomIndicatorStore;

class HUDModel {
public:
  using Mode = HUDMode;

  platform::ChangeNotifier changes;
  platform::Published<Mode> mode{Mode::listening, &changes};
  platform::Published<bool> slow{false, &changes};
  platform::Published<double> audioLevel{0.0, &changes};  // the smoothed level, 0…1
  platform::Published<IndicatorKind> indicatorKind{IndicatorKind::whiteWave, &changes};
  platform::Published<std::vector<CustomIndicator>> customIndicators{{}, &changes};
  platform::Published<std::optional<platform::UUID>> activeCustomIndicatorID{std::nullopt, &changes};
  platform::Published<HUDSize> hudSize{HUDSize::standard, &changes};
  // In a screen corner the pill has no rim, clip or glow.
  platform::Published<bool> chromeless{false, &changes};

  // The chosen imported indicator when it is listed and its frames exist.
  std::optional<CustomIndicator> resolvedCustomIndicator(CustomIndicatorStore& store) const;
};

}  // namespace tolvane
