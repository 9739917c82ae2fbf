#pragma once
// The "Model" section's widgets over its view model: the speech-model
// picker, the card about the chosen model, the language picker with its
// note, and the status row. refresh() brings every widget up to date.
// Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>

class QProgressBar;
class QPushButton;

namespace tolvane {

class ModelSection;

class ModelSectionView final : public PreferencesSectionFrame {
public:
  // `changed` runs after every action, so the form refreshes.
  ModelSectionView(ModelSection& model, std::function<void()> changed);
  void refresh();

private:
  ModelSection& model_;
  std::function<void()> changed_;
  QComboBox* modelPicker_;
  QLabel* latency_;
  QLabel* coverage_;
  QWidget* scriptWarning_;
  QWidget* dictionaryNote_;
  QLabel* dictionaryNoteText_;
  QComboBox* languagePicker_;
  QLabel* languageNote_;
  QProgressBar* progress_;
  QLabel* statusCaption_;
  QPushButton* download_;
};

}  // namespace tolvane
