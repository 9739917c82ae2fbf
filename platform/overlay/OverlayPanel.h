#pragma once
// A floating panel for overlays: no frame, never takes the keyboard focus,
// lets every click through to the windows beneath, stays above other windows
// on every desktop, and is left out of task bars and pagers. It shows a
// display list (its own points, top-left origin) over a transparent
// background, optionally asking the compositor to blur what lies behind.
// Main thread only; no operation fails.

#include "platform/graphics/DisplayList.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace platform {

class OverlayPanel {
public:
  virtual ~OverlayPanel() = default;

  // The frame in global y-up points (platform::Screens). A frame that is
  // not finite or smaller than one point is clamped (clampedPanelFrame).
  virtual void setFrame(const Rect& frame) = 0;
  virtual Rect frame() const = 0;

  // The whole panel's opacity, clamped to 0…1.
  virtual void setAlpha(double alpha) = 0;
  virtual double alpha() const = 0;

  // Shows the panel above other windows without activating anything.
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;

  // What the panel shows from its next paint on.
  virtual void display(DisplayList drawing) = 0;
  // As display(), where the new drawing differs from the one shown only
  // inside `changed` (the panel's own points): a back end may repaint just
  // that part. By default the whole panel is repainted.
  virtual void displayChanging(DisplayList drawing, const Rect& changed);

  // Asks the compositor to blur behind the panel's rounded rectangle of
  // `cornerRadius`, or stops asking (nothing). Setting the same again sets
  // the hint afresh.
  virtual void setBackdropBlur(std::optional<double> cornerRadius) = 0;

  // What assistive technology reads for the whole panel (UTF-8).
  virtual void setAccessibleName(const std::string& name) = 0;
};

// A frame the window system can take: an origin that is not finite becomes
// 0, a size that is not finite or under one point becomes one point.
Rect clampedPanelFrame(const Rect& frame);

}  // namespace platform
