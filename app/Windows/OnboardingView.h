#pragma once
// The permissions window's content and window: the header, one
// PermissionRow per permission and one of the two footers, white on
// TolvaneTheme::background, exactly 460 points wide and as tall as its
// content. It follows the PermissionsManager's flags and the hold binding,
// laid out again on every change; "Done" runs `onFinish` and is bound to
// Return. Main thread only; the manager and the settings outlive the view.

#include "app/Windows/OnboardingViewModel.h"
#include "platform/core/Published.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace tolvane {

class AppSettings;
class PermissionsManager;

class OnboardingView final : public QWidget {
public:
  OnboardingView(PermissionsManager& permissions, AppSettings& settings, std::string fnKeyName,
                 std::function<void()> onFinish, QWidget* parent = nullptr);

  const OnboardingContent& content() const { return content_; }
  // Lays the window out from the current flags at once.
  void relayout();

protected:
  void paintEvent(QPaintEvent* event) override;
  // Return (or Enter) is "Done" while everything is granted.
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* header();
  QWidget* footer();

  PermissionsManager& permissions_;
  AppSettings& settings_;
  std::string fnKeyName_;
  std::function<void()> onFinish_;
  OnboardingContent content_;
  QVBoxLayout* layout_ = nullptr;
  QTimer relayoutSoon_;
  std::vector<platform::Subscription> subscriptions_;
};

}  // namespace tolvane
