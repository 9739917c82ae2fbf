#pragma once
// The "Trigger" section's widgets: one row pair per shortcut (its name in
// bold monospace, "Change" or the red recording button, the hint or the
// recording text), the orange warning for a bare-modifier toggle, and the
// failure-notice button with its caption. Main thread only.

#include "app/Windows/PreferencesWidgets.h"
#include "app/Windows/ShortcutRecorder.h"

#include <functional>

class QPushButton;

namespace tolvane {

class TriggerSection;

class TriggerSectionView final : public PreferencesSectionFrame {
public:
  TriggerSectionView(TriggerSection& model, std::function<void()> changed);
  void refresh();

private:
  struct RowWidgets {
    QLabel* label;
    QLabel* shortcut;
    QPushButton* button;
    QLabel* caption;
  };
  RowWidgets addRow(ShortcutRecorder::Target target);
  void refreshRow(const RowWidgets& widgets, ShortcutRecorder::Target target);

  TriggerSection& model_;
  std::function<void()> changed_;
  RowWidgets hold_{};
  RowWidgets toggle_{};
  QLabel* warning_;
  QLabel* desktopWarning_;
  QPushButton* preview_;
};

}  // namespace tolvane
