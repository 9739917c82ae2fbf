#pragma once
// The glass every floating surface wears: a faint dark tint, what lies behind
// blurred, and a thin light rim brightest along the top, all clipped to a
// rounded rectangle.
//
// What "blurred" becomes depends on the desktop (platform::Backdrop):
// - blur: the compositor blurs behind the window (its panel sets the blur
//   hint). A blur keeps the light of what lies behind, so the glass brings
//   the density of the material it stands for: the stand-in, as dense as the
//   text drawn on it needs to read over any desktop (GlassDensity.h), with
//   the blurred desktop showing through the rest;
// - translucent: a compositor without blur; a denser tint stands in for the
//   blur under the same rim, so the glass reads as deliberate rather than
//   broken;
// - opaque: no compositor; the glass is drawn opaque.
// The stand-in follows the appearance of what is drawn on it, as the material
// it replaces does: void for a dark one, mist for a light one, so label text
// (light in a dark appearance, dark in a light one) always stands on a fill
// of the opposite lightness. Content drawn light whatever the appearance asks
// for the dark stand-in.
// Where nothing blurs, the stand-in is dense whatever the opacity, which
// stands for the blur's strength, the compositor's: text, fields and buttons
// on the glass must read the same over any desktop, so only a trace of what
// lies behind shows through. Main thread only.

#include "TolvaneKit/Dizuruvi/Dizuruvi.h"
#include "TolvaneKit/Glass/GlassDensity.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/DisplayList.h"

#include <QWidget>

namespace tolvane::kit {

class GlassEdgeHighlightView;

namespace TolvaneGlass {

// The material the glass stands for (the full-screen interface material).
inline constexpr int material = 15;
inline constexpr platform::Color bodyTint = platform::Color::rgb(0.04, 0.05, 0.08, 0.05);
// The denser tint's opacity where a compositor blends without blurring.
inline constexpr double standInOpacity = 0.94;

// What lies under the content: the stand-in for the blur (dark or light as
// `dark` says; at `blurredDensity` where the compositor blurs), then the
// tint, both filling the rounded rectangle of `size`.
platform::DisplayList backdropDrawing(platform::Size size, double cornerRadius, platform::Backdrop backdrop,
                                      bool dark, double blurredDensity);

// The stand-in's opacity of a backing where the compositor blurs: the least
// at which the labels and links of the glass's palette hold their contrast
// over any desktop.
double backingDensity();

}  // namespace TolvaneGlass

// The container `TolvaneGlass::backing` builds: it draws the backdrop, keeps
// `content` and the rim filling it exactly at every size, and clips the
// content to its rounded corners. The windows it backs draw light text in
// both appearances, so its stand-in is the dark one, and it hands its content
// the glass's own palette (TolvaneGlass::palette) rather than the desktop's.
class GlassBacking final : public QWidget {
public:
  GlassBacking(QWidget* content, double cornerRadius, double opacity, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }
  GlassEdgeHighlightView* rim() const { return rim_; }
  double cornerRadius() const { return cornerRadius_; }
  double opacity() const { return opacity_; }
  platform::Backdrop backdrop() const { return backdrop_; }
  // What the desktop offers now (Appearance::backdrop); redraws.
  void setBackdrop(platform::Backdrop backdrop);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* content_;
  GlassEdgeHighlightView* rim_;
  double cornerRadius_;
  double opacity_;
  platform::Backdrop backdrop_ = platform::Backdrop::blur;
};

namespace TolvaneGlass {

// Wraps `content` in a new glass container, which takes ownership of it; the
// caller owns the container (typically a panel's content).
GlassBacking* backing(QWidget* content, double cornerRadius = Dizuruvi::cornerRadius, double opacity = 0.85);

}  // namespace TolvaneGlass

}  // namespace tolvane::kit
