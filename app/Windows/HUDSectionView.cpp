/*
 * Builds the HUD section's controls and binds each one to the HUDSection model or to the
 * ThrowDemo. Every user action writes one value to its model and then calls changed_. refresh()
 * reads both models back into the widgets, and the constructor ends with it so the controls start
 * out matching the stored state. The enum pickers list their cases in allCases order, so a combo
 * index maps straight to a case and back. Pickers react to activated, which Qt emits only for a
 * user's choice, so refresh's own index changes are not written back.
 */
#include "app/Windows/HUDSectionView.h"

#include "app/Windows/HUDSection.h"
#include "app/Windows/ThrowDemo.h"
#include "app/Windows/WindowWidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tolvane {

namespace {

// Fills a picker with the display name of each case, in allCases<E>() order; selectCase and caseAt
// both rely on the combo rows keeping that order.
template <RawValueEnum E>
QComboBox* enumPicker(const char* name) {
  auto* picker = new QComboBox;
  picker->setObjectName(name);
  std::vector<std::string> titles;
  for (const E value : allCases<E>()) titles.emplace_back(displayName(value));
  setPickerEntries(picker, titles);
  return picker;
}

// Linear search for the case's position; a value not among the cases leaves the picker's current
// index untouched.
template <RawValueEnum E>
void selectCase(QComboBox* picker, E value) {
  const auto cases = allCases<E>();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    if (cases[index] == value) setPickerIndex(picker, static_cast<int>(index));
  }
}

// No range check: the index must be one of the rows enumPicker added, which is what activated
// supplies for these pickers.
template <RawValueEnum E>
E caseAt(int index) {
  return allCases<E>()[static_cast<std::size_t>(index)];
}

}  // namespace

HUDSectionView::HUDSectionView(HUDSection& model, ThrowDemo& throwDemo, std::function<void()> changed)
    : PreferencesSectionFrame(HUDSection::header), model_(model), throwDemo_(throwDemo), changed_(std::move(changed)) {
  indicatorPicker_ = new QComboBox;
  indicatorPicker_->setObjectName("indicatorPicker");
  connect(indicatorPicker_, &QComboBox::activated, this, [this](int index) {
    // The entry list is fetched again rather than kept, so the index is checked against the list
    // as it is now; an entry without a selection changes nothing in the model.
    const std::vector<HUDSection::Entry> entries = model_.indicatorEntries();
    if (index >= 0 && static_cast<std::size_t>(index) < entries.size()) {
      if (const auto& selection = entries[static_cast<std::size_t>(index)].selection) {
        model_.selectIndicator(*selection);
      }
    }
    refresh();  // an import or the divider snaps the picker back to the stored choice
    changed_();
  });
  rows()->addWidget(formRow(HUDSection::indicatorLabel, indicatorPicker_));
  caption_ = captionLabel("", PreferencesColours::secondary());
  caption_->setObjectName("indicatorCaption");
  rows()->addWidget(caption_);
  remove_ = new QPushButton;
  remove_->setObjectName("removeIndicator");
  connect(remove_, &QPushButton::clicked, this, [this] {
    // Deletes only when the model names a removable indicator; changed_ still runs when nothing
    // was deleted.
    if (auto indicator = model_.removableIndicator()) model_.deleteCustomIndicator(*indicator);
    changed_();
  });
  rows()->addWidget(remove_, 0, Qt::AlignLeft);

  textSizePicker_ = enumPicker<TranscriptTextSize>("textSizePicker");
  // Each picker below writes the chosen case to the model and reports through changed_, without
  // refreshing this view itself.
  connect(textSizePicker_, &QComboBox::activated, this, [this](int index) {
    model_.setTranscriptTextSize(caseAt<TranscriptTextSize>(index));
    changed_();
  });
  textSizeRow_ = formRow(HUDSection::textSizeLabel, textSizePicker_);
  rows()->addWidget(textSizeRow_);
  glow_ = new QCheckBox(HUDSection::glowTitle);
  glow_->setObjectName("glow");
  connect(glow_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setTranscriptGlow(on);
    changed_();
  });
  rows()->addWidget(glow_);
  sizePicker_ = enumPicker<HUDSize>("sizePicker");
  connect(sizePicker_, &QComboBox::activated, this, [this](int index) {
    model_.setHUDSize(caseAt<HUDSize>(index));
    changed_();
  });
  sizeRow_ = formRow(HUDSection::sizeLabel, sizePicker_);
  rows()->addWidget(sizeRow_);
  placementPicker_ = enumPicker<HUDPlacement>("placementPicker");
  connect(placementPicker_, &QComboBox::activated, this, [this](int index) {
    model_.setPlacement(caseAt<HUDPlacement>(index));
    changed_();
  });
  rows()->addWidget(formRow(HUDSection::placementLabel, placementPicker_));
  cornerPicker_ = enumPicker<HUDCorner>("cornerPicker");
  connect(cornerPicker_, &QComboBox::activated, this, [this](int index) {
    model_.setCorner(caseAt<HUDCorner>(index));
    changed_();
  });
  cornerRow_ = formRow(HUDSection::cornerLabel, cornerPicker_);
  rows()->addWidget(cornerRow_);

  throwToggle_ = new QCheckBox(ThrowDemo::toggleTitle);
  throwToggle_->setObjectName("throwToggle");
  // The throw toggle and the demo button act on the ThrowDemo rather than the HUD model, but
  // report through the same changed_.
  connect(throwToggle_, &QCheckBox::toggled, this, [this](bool on) {
    throwDemo_.setThrowAnimation(on);
    changed_();
  });
  rows()->addWidget(throwToggle_);
  rows()->addWidget(captionLabel(ThrowDemo::toggleCaption, PreferencesColours::secondary()));
  tryThrow_ = new QPushButton;
  tryThrow_->setObjectName("tryThrow");
  connect(tryThrow_, &QPushButton::clicked, this, [this] {
    throwDemo_.start();
    changed_();
  });
  rows()->addWidget(tryThrow_, 0, Qt::AlignLeft);
  tryCaption_ = captionLabel(ThrowDemo::buttonCaption, PreferencesColours::secondary());
  rows()->addWidget(tryCaption_);
  refresh();
}

void HUDSectionView::refresh() {
  // The indicator list is rebuilt from the model on each call, since imports and deletions change
  // it between calls.
  const std::vector<HUDSection::Entry> entries = model_.indicatorEntries();
  std::vector<std::string> titles;
  for (const HUDSection::Entry& entry : entries) titles.push_back(entry.title);
  setPickerEntries(indicatorPicker_, titles);
  const IndicatorSelection current = model_.currentIndicatorSelection();
  // Selects the entry equal to the stored selection; when none matches, the picker keeps whatever
  // index setPickerEntries left.
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (entries[index].selection == current) setPickerIndex(indicatorPicker_, static_cast<int>(index));
  }
  setLabelText(caption_, model_.caption());
  const std::optional<std::string> removeTitle = model_.removeTitle();
  // The remove button appears only when the model offers a removable indicator; its text is
  // emptied otherwise.
  remove_->setVisible(removeTitle.has_value());
  remove_->setText(QString::fromStdString(removeTitle.value_or("")));

  const bool transcript = model_.showsTranscriptRows();
  // The text size and glow rows are shown exactly when the HUD size row is hidden, following
  // showsTranscriptRows().
  textSizeRow_->setVisible(transcript);
  glow_->setVisible(transcript);
  sizeRow_->setVisible(!transcript);
  cornerRow_->setVisible(model_.showsCornerRow());
  const HUDSection::Values values = model_.values();
  selectCase(textSizePicker_, values.textSize);
  setBoxChecked(glow_, values.glow);
  selectCase(sizePicker_, values.size);
  selectCase(placementPicker_, values.placement);
  selectCase(cornerPicker_, values.corner);

  setBoxChecked(throwToggle_, throwDemo_.throwAnimation());
  // The demo button and its caption share one visibility flag; the button's enabled state and
  // title are read separately.
  tryThrow_->setVisible(throwDemo_.showsButton());
  tryThrow_->setEnabled(throwDemo_.buttonEnabled());
  tryThrow_->setText(QString::fromStdString(throwDemo_.buttonTitle()));
  tryCaption_->setVisible(throwDemo_.showsButton());
}

}  // namespace tolvane
