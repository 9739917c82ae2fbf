#pragma once
// Where the preferences ask the user to pick a file or folder: the
// application chooser of the clean-up targets and the indicator import. The
// Qt dialogs serve it; tests serve it with a double. Main thread only; each
// call runs modally and returns the chosen path, or nothing when cancelled.

#include <filesystem>
#include <optional>

namespace tolvane {

class FileChooser {
public:
  virtual ~FileChooser() = default;

  // An application's desktop entry, starting in /usr/share/applications.
  virtual std::optional<std::filesystem::path> chooseApplication() = 0;
  // A folder of PNG frames or one GIF file.
  virtual std::optional<std::filesystem::path> chooseIndicator() = 0;
};

}  // namespace tolvane
