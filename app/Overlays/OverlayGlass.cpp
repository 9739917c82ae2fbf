#include "app/Overlays/OverlayGlass.h"

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "TolvaneKit/Glass/TolvaneGlass.h"
#include "app/Overlays/ErrorToastStyle.h"
#include "app/Overlays/ErrorToastView.h"
#include "app/Overlays/TranscriptPanelView.h"
#include "app/Overlays/TranscriptStyle.h"

namespace tolvane {

std::vector<kit::TolvaneGlass::GlassInk> OverlayGlass::inks(bool dark) {
  const platform::Color label = platform::labelColor(dark);
  auto ink = [&label](double opacity) { return kit::Dizuruvi::ink.withOpacity(opacity).resolved(label); };
  // The correction pulse's blue is not among them: a flash of less than a
  // second over words already read, which not even the opaque light glass
  // holds at 4.5:1.
  return {
      {ink(TranscriptPanelView::textInk), 4.5},
      {ink(ErrorToastView::messageInk), 4.5},
      {ink(TranscriptPanelView::finalizingInk), 3},
      {ink(TranscriptPanelView::faintestInk), 3},
      {TranscriptStyle::added(dark), 4.5},
      {TranscriptStyle::changed(dark), 4.5},
      {ErrorToastStyle::alert(dark), 3},  // the warning glyph: a symbol
  };
}

double OverlayGlass::blurredDensity(bool dark) {
  static const double darkDensity = kit::TolvaneGlass::leastDensity(inks(true), kit::Dizuruvi::void_);
  static const double lightDensity = kit::TolvaneGlass::leastDensity(inks(false), kit::Dizuruvi::mist);
  return dark ? darkDensity : lightDensity;
}

platform::DisplayList OverlayGlass::backdrop(platform::Size size, double cornerRadius, platform::Backdrop backdrop,
                                             bool dark) {
  return kit::TolvaneGlass::backdropDrawing(size, cornerRadius, backdrop, dark, blurredDensity(dark));
}

}  // namespace tolvane
