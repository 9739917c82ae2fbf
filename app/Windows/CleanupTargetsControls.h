#pragma once
// The clean-up targets at the end of the "Engine" section, without their
// drawing: in which applications the clean-up pass runs (all, or only the
// listed ones), the list with its remove buttons, "Add App…" through the
// file chooser over desktop entries, and the red message of the last choice
// that named no application. Main thread only.

#include "app/Refinement/CleanupTargets.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class AppSettings;
class FileChooser;

class CleanupTargetsControls {
public:
  static constexpr const char* scopeLabel = "Run it in";
  static constexpr const char* emptyCaption =
      "No apps chosen, so cleanup is not running anywhere. Add the apps whose text a person reads — mail, notes, "
      "documents.";
  static constexpr const char* addTitle = "Add App…";
  static constexpr const char* chooserPrompt = "Add";
  static constexpr const char* chooserMessage = "Choose an app that cleanup should run in.";
  static constexpr const char* elsewhereCaption = "Everywhere else, what you said is inserted exactly as spoken.";
  static constexpr const char* notAnAppSuffix = " has no bundle identifier, so it can't be matched.";

  struct AppRow {
    std::string identity;
    std::string name;
    std::string removeHelp;  // "Remove " + the name
    bool operator==(const AppRow&) const = default;
  };

  CleanupTargetsControls(AppSettings& settings, FileChooser& chooser);

  CleanupTargets::Scope scope() const;
  void setScope(CleanupTargets::Scope scope);

  // Rows 2a to 5 exist only with "Only these apps".
  bool showsList() const;
  std::vector<AppRow> apps() const;
  bool showsEmptyCaption() const;
  std::optional<std::string> pickerError() const { return pickerError_; }

  void remove(const std::string& identity);
  // Clears the message, runs the chooser and adds what it names.
  void addApp();

private:
  AppSettings& settings_;
  FileChooser& chooser_;
  std::optional<std::string> pickerError_;
};

}  // namespace tolvane
