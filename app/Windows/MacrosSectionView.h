#pragma once
// The "Macros" section's widgets: the trigger and expansion fields with "Add
// Macro", one row per macro (its trigger in quotation marks over its
// expansion cut to one line) with its remove button, the empty-list text and
// the footer. The fields keep what was typed while the window is closed.
// Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class MacrosSection;

class MacrosSectionView final : public PreferencesSectionFrame {
public:
  MacrosSectionView(MacrosSection& model, std::function<void()> changed);
  void refresh();

private:
  void commit();

  MacrosSection& model_;
  std::function<void()> changed_;
  QLineEdit* trigger_;
  QLineEdit* expansion_;
  QPushButton* add_;
  QVBoxLayout* macroRows_;
  std::vector<std::string> shownRows_;
  QLabel* emptyText_;
};

}  // namespace tolvane
