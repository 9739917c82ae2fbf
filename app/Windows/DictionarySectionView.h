#pragma once
// The "Dictionary" section's widgets: the add field and button, one row per
// term ("not sent" in orange when the last dictation dropped it) with its
// remove button, the empty-list text, the dropped-terms notice and the
// footer. The field keeps what was typed while the window is closed.
// Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class DictionarySection;

class DictionarySectionView final : public PreferencesSectionFrame {
public:
  DictionarySectionView(DictionarySection& model, std::function<void()> changed);
  void refresh();

private:
  void add();

  DictionarySection& model_;
  std::function<void()> changed_;
  QLineEdit* field_;
  QPushButton* add_;
  QVBoxLayout* termRows_;
  std::vector<std::string> shownRows_;
  QLabel* emptyText_;
  QLabel* droppedNotice_;
};

}  // namespace tolvane
