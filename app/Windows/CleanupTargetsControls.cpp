/*
 * Edits the clean-up targets held in the settings. Each change copies the whole CleanupTargets
 * value, alters the copy, assigns it back and saves, so observers of the setting see one
 * assignment. addApp turns the file the chooser returns into a DesktopApplicationEntry, or leaves
 * a message in pickerError_ when that file names no application.
 */
#include "app/Windows/CleanupTargetsControls.h"

#include "app/Core/AppSettings.h"
#include "app/Windows/DesktopApplicationEntry.h"
#include "app/Windows/FileChooser.h"

namespace tolvane {

CleanupTargetsControls::CleanupTargetsControls(AppSettings& settings, FileChooser& chooser)
    : settings_(settings), chooser_(chooser) {}

CleanupTargets::Scope CleanupTargetsControls::scope() const { return settings_.cleanupTargets->scope; }

void CleanupTargetsControls::setScope(CleanupTargets::Scope scope) {
  CleanupTargets targets = settings_.cleanupTargets.get();
  targets.scope = scope;
  settings_.cleanupTargets = targets;
  settings_.save();
}

bool CleanupTargetsControls::showsList() const { return scope() == CleanupTargets::Scope::onlyListed; }

std::vector<CleanupTargetsControls::AppRow> CleanupTargetsControls::apps() const {
  std::vector<AppRow> rows;
  // The stored apps are kept while the scope is not "Only these apps", but none are listed, so
  // they come back when the scope does.
  if (!showsList()) return rows;
  for (const CleanupTargets::App& app : settings_.cleanupTargets->apps) {
    rows.push_back({app.bundleID, app.name, "Remove " + app.name});
  }
  return rows;
}

bool CleanupTargetsControls::showsEmptyCaption() const {
  return showsList() && settings_.cleanupTargets->apps.empty();
}

void CleanupTargetsControls::remove(const std::string& identity) {
  CleanupTargets targets = settings_.cleanupTargets.get();
  targets.remove(identity);
  settings_.cleanupTargets = targets;
  settings_.save();
}

void CleanupTargetsControls::addApp() {
  // The old message goes first, so it also disappears when the chooser is then cancelled.
  pickerError_.reset();
  const std::optional<std::filesystem::path> chosen = chooser_.chooseApplication();
  // A cancelled chooser or an empty path adds nothing and leaves no message.
  if (!chosen || chosen->empty()) return;
  const std::optional<DesktopApplicationEntry> entry = DesktopApplicationEntry::read(*chosen);
  if (!entry) {
    // Choosing "notes.txt", for example, gives "notes.txt has no bundle identifier, so it can't be
    // matched."
    pickerError_ = chosen->filename().string() + notAnAppSuffix;
    return;
  }
  CleanupTargets targets = settings_.cleanupTargets.get();
  targets.add({entry->identity, entry->name});
  settings_.cleanupTargets = targets;
  settings_.save();
}

}  // namespace tolvane
