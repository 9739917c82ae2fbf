#pragma once
// The "Engine" section's widgets: the acceleration and clean-up toggles, the
// active model, and the clean-up targets (scope, apps, "Add App…", captions)
// while clean-up is on. Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class CleanupTargetsControls;
class EngineSection;

class EngineSectionView final : public PreferencesSectionFrame {
public:
  EngineSectionView(EngineSection& model, CleanupTargetsControls& targets, std::function<void()> changed);
  void refresh();

private:
  EngineSection& model_;
  CleanupTargetsControls& targets_;
  std::function<void()> changed_;
  QCheckBox* gpu_;
  QLabel* activeModel_;
  QCheckBox* cleanup_;
  QWidget* targetsBlock_;
  QComboBox* scopePicker_;
  QWidget* listBlock_;
  QVBoxLayout* appRows_;
  std::vector<std::string> shownApps_;
  QLabel* emptyCaption_;
  QLabel* pickerError_;
};

}  // namespace tolvane
