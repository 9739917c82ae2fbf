#pragma once
// An overlay panel for controller tests whose record (a RecordingOverlayPanel)
// outlives it, so a test can still read what happened to a panel the
// controller has already dropped.

#include "platform/overlay/RecordingOverlayPanel.h"

#include <memory>

namespace tolvane::test {

class TrackedOverlayPanel final : public platform::OverlayPanel {
public:
  explicit TrackedOverlayPanel(std::shared_ptr<platform::RecordingOverlayPanel> record) : record_(std::move(record)) {}
  void setFrame(const platform::Rect& frame) override { record_->setFrame(frame); }
  platform::Rect frame() const override { return record_->frame(); }
  void setAlpha(double alpha) override { record_->setAlpha(alpha); }
  double alpha() const override { return record_->alpha(); }
  void orderFront() override { record_->orderFront(); }
  void orderOut() override { record_->orderOut(); }
  bool isVisible() const override { return record_->isVisible(); }
  void display(platform::DisplayList drawing) override { record_->display(std::move(drawing)); }
  void setBackdropBlur(std::optional<double> radius) override { record_->setBackdropBlur(radius); }
  void setAccessibleName(const std::string& name) override { record_->setAccessibleName(name); }

private:
  std::shared_ptr<platform::RecordingOverlayPanel> record_;
};

}  // namespace tolvane::test
