#pragma once
// The "Microphone Input" section's widgets: the device picker (entries from
// the list read last), "Refresh Devices", and the output mute toggle with
// its caption. Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>

class QCheckBox;

namespace tolvane {

class EngineSection;

class MicrophoneSectionView final : public PreferencesSectionFrame {
public:
  MicrophoneSectionView(EngineSection& model, std::function<void()> changed);
  void refresh();

private:
  EngineSection& model_;
  std::function<void()> changed_;
  QComboBox* devicePicker_;
  QCheckBox* mute_;
};

// A borderless "minus.circle.fill" button with a tooltip.
QPushButton* removeButton(const std::string& help);

}  // namespace tolvane
