#pragma once
// What one throw is drawn from. The controller fills it at each launch,
// retarget, impact and recall; the view only reads it. Points are stage
// points: from the bottom-left corner of the stage screen's frame, y upward.
// Times are seconds on the main loop's clock.

#include "app/Overlays/ThrowFlight.h"
#include "app/Overlays/ThrowProjectile.h"
#include "platform/graphics/Geometry.h"

#include <optional>

namespace tolvane {

struct ThrowModel {
  platform::Point origin;
  platform::Point impactPoint;
  double launchedAt = 0;
  std::optional<ThrowFlight::Retarget> retarget;
  std::optional<double> impactedAt;
  std::optional<double> recalledAt;
  bool reduceMotion = false;
  ThrowProjectile projectile = ThrowProjectile::orb();
};

}  // namespace tolvane
