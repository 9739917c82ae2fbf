#pragma once
// One row of the permissions window: a state icon, the permission's title
// and detail, and either "Granted" or an "Enable" button. White on the
// window's dark background. Main thread only.

#include "app/Windows/OnboardingViewModel.h"

#include <QWidget>

#include <functional>

namespace tolvane {

class PermissionRow final : public QWidget {
public:
  PermissionRow(const PermissionRowContent& content, std::function<void()> action, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvane
