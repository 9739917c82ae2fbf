/*
 * Wraps panel content in the kit's glass at the header's corner radius and opacity, with the
 * appearance's backdrop.
 */
#include "app/Windows/MenuBarGlass.h"

#include "TolvaneKit/Windows/WindowBackdrop.h"

namespace tolvane {

kit::GlassBacking* MenuBarGlass::make(QWidget* content, platform::Appearance& appearance) {
  kit::GlassBacking* glass = kit::TolvaneGlass::backing(content, cornerRadius, opacity);
  glass->setBackdrop(kit::windowBackdrop(appearance));
  return glass;
}

}  // namespace tolvane
