/*
 * Hands the current active ID and imported list to the store, which picks the usable imported
 * indicator.
 */
#include "app/Overlays/HUDModel.h"

#include "app/Overlays/CustomIndicatorStore.h"

namespace tolvane {

std::optional<CustomIndicator> HUDModel::resolvedCustomIndicator(CustomIndicatorStore& store) const {
  return store.resolvedActiveIndicator(activeCustomIndicatorID.get(), customIndicators.get());
}

}  // namespace tolvane
