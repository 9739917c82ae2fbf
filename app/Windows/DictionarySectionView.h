#pragma once
// The "Dictionary" and "Macros" sections' widgets: the input fields and add
// buttons, one row per term or macro with its remove button, the empty-list
// texts, the dropped-terms notice and the footers. The fields keep what was
// typed while the window is closed. Main thread only.

#include "app/Windows/PreferencesWidgets.h"

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class DictionarySection;
class MacrosSection;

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
