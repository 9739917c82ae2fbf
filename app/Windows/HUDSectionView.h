#pragma once
// The "HUD" section's widgets over its view model and the throw demo: the
// indicator picker (an import snaps it back to the stored choice), its
// caption, the remove button, the size, text, placement and corner rows, and
// the throw toggle with its captions and demo button. Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace tolvane {

class HUDSection;
class ThrowDemo;

class HUDSectionView final : public PreferencesSectionFrame {
public:
  HUDSectionView(HUDSection& model, ThrowDemo& throwDemo, std::function<void()> changed);
  void refresh();

private:
  HUDSection& model_;
  ThrowDemo& throwDemo_;
  std::function<void()> changed_;
  QComboBox* indicatorPicker_;
  QLabel* caption_;
  QPushButton* remove_;
  QWidget* textSizeRow_;
  QComboBox* textSizePicker_;
  QCheckBox* glow_;
  QWidget* sizeRow_;
  QComboBox* sizePicker_;
  QComboBox* placementPicker_;
  QWidget* cornerRow_;
  QComboBox* cornerPicker_;
  QCheckBox* throwToggle_;
  QPushButton* tryThrow_;
  QLabel* tryCaption_;
};

}  // namespace tolvane
