#pragma once
// The preferences' file chooser as Qt dialogs, run modally over the window:
// desktop entries of applications (prompt "Add"), and a folder of PNG frames
// or an animated GIF (prompt "Import"; a folder is chosen by selecting it and
// pressing "Import"). Main thread only.

#include "app/Windows/FileChooser.h"

class QWidget;

namespace tolvane {

class QtFileChooser final : public FileChooser {
public:
  static constexpr const char* applicationsFolder = "/usr/share/applications";

  // Dialogs open over `parent` once it is set.
  void setParent(QWidget* parent) { parent_ = parent; }

  std::optional<std::filesystem::path> chooseApplication() override;
  std::optional<std::filesystem::path> chooseIndicator() override;

private:
  QWidget* parent_ = nullptr;
};

}  // namespace tolvane
