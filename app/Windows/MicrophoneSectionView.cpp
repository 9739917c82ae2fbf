/*
 * Builds the Microphone Input section and keeps it in step with the engine model. Each control
 * writes its change into the model and then calls changed_, while refresh copies the model's
 * device list, selection and mute flag back into the widgets. The constructor ends with refresh so
 * the controls start filled.
 */
#include "app/Windows/MicrophoneSectionView.h"

#include "app/Windows/EngineSection.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolvane {

MicrophoneSectionView::MicrophoneSectionView(EngineSection& model, std::function<void()> changed)
    : PreferencesSectionFrame(EngineSection::microphoneHeader), model_(model), changed_(std::move(changed)) {
  devicePicker_ = new QComboBox;
  devicePicker_->setObjectName("devicePicker");
  devicePicker_->setMaximumWidth(260);
  // activated fires only on a user's choice, not when refresh sets the index, so refreshing writes
  // nothing back. The index is checked against a freshly read list, and changed_ runs even if the
  // index falls outside it.
  connect(devicePicker_, &QComboBox::activated, this, [this](int index) {
    const auto entries = model_.deviceEntries();
    if (index >= 0 && static_cast<std::size_t>(index) < entries.size()) {
      model_.selectDevice(entries[static_cast<std::size_t>(index)].tag);
    }
    changed_();
  });
  rows()->addWidget(formRow(EngineSection::deviceLabel, devicePicker_));
  auto* refreshDevices = new QPushButton(EngineSection::refreshTitle);
  refreshDevices->setObjectName("refreshDevices");
  connect(refreshDevices, &QPushButton::clicked, this, [this] {
    model_.refreshDevices();
    changed_();
  });
  rows()->addWidget(refreshDevices, 0, Qt::AlignLeft);
  mute_ = new QCheckBox(EngineSection::muteTitle);
  mute_->setObjectName("mute");
  connect(mute_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setAutoMuteSystemAudio(on);
    changed_();
  });
  rows()->addWidget(mute_);
  rows()->addWidget(captionLabel(EngineSection::muteCaption, PreferencesColours::secondary()));
  refresh();
}

void MicrophoneSectionView::refresh() {
  std::vector<std::string> titles;
  for (const auto& entry : model_.deviceEntries()) titles.push_back(entry.title);
  setPickerEntries(devicePicker_, titles);
  const std::optional<std::size_t> selected = model_.selectedDevice();
  // When no device is selected, the index passed is -1.
  setPickerIndex(devicePicker_, selected ? static_cast<int>(*selected) : -1);
  setBoxChecked(mute_, model_.autoMuteSystemAudio());
}

}  // namespace tolvane
