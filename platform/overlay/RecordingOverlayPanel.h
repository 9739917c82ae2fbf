#pragma once
// An overlay panel for tests: it keeps what it was told, shows nothing, and
// counts how often it was ordered front and its blur hint was set.

#include "platform/overlay/OverlayPanel.h"

#include <algorithm>
#include <cmath>

namespace platform {

class RecordingOverlayPanel final : public OverlayPanel {
public:
  Rect currentFrame;
  double currentAlpha = 1;
  bool visible = false;
  DisplayList drawing;
  std::optional<double> blurCornerRadius;
  int orderFrontCount = 0;
  int blurHintsSet = 0;
  std::string accessibleName;

  void setFrame(const Rect& frame) override { currentFrame = clampedPanelFrame(frame); }
  Rect frame() const override { return currentFrame; }
  void setAlpha(double alpha) override { currentAlpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0); }
  double alpha() const override { return currentAlpha; }
  void orderFront() override {
    visible = true;
    ++orderFrontCount;
  }
  void orderOut() override { visible = false; }
  bool isVisible() const override { return visible; }
  void display(DisplayList list) override { drawing = std::move(list); }
  void setBackdropBlur(std::optional<double> cornerRadius) override {
    blurCornerRadius = cornerRadius;
    ++blurHintsSet;
  }
  void setAccessibleName(const std::string& name) override { accessibleName = name; }
};

}  // namespace platform
