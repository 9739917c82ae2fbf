/*
 * Drives CleanupTargetsControls against a scripted coordinator's settings record and a scripted
 * file chooser. Each addApp takes the chooser's next queued answer, either a desktop entry written
 * by entry or nullopt for a cancel, and reads it; reloaded() shows what was saved. The tests cover
 * the scope switch hiding but keeping the list, repeated adds, removal by identifier, and a picker
 * error that lasts until the next Add App.
 */
#include "app/Windows/CleanupTargetsControls.h"

#include "tests/app/Windows/ScriptedFileChooser.h"
#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tolvane::test {
namespace {

class CleanupTargetsControlsTest : public testing::Test {
protected:
  // The temporary ofstream is flushed and closed at the end of its statement, so the file is
  // complete before the controls read it.
  std::filesystem::path entry(const std::string& name, const std::string& text) {
    const std::filesystem::path file = entries / name;
    std::ofstream(file) << text;
    return file;
  }

  ScriptedPreferencesCoordinator app;
  TemporaryFolder entries;
  ScriptedFileChooser chooser;
  // Declared after app and chooser, which it is given, so both exist when it is built.
  CleanupTargetsControls controls{app.record, chooser};
};

TEST_F(CleanupTargetsControlsTest, OnlyListedShowsTheListAndTheListSurvivesScopeChanges) {
  EXPECT_FALSE(controls.showsList());
  EXPECT_FALSE(controls.showsEmptyCaption());
  controls.setScope(CleanupTargets::Scope::onlyListed);
  EXPECT_TRUE(controls.showsList());
  EXPECT_TRUE(controls.showsEmptyCaption());
  EXPECT_EQ(app.reloaded()->cleanupTargets->scope, CleanupTargets::Scope::onlyListed);

  // This entry has no StartupWMClass, so its identity comes from the file name: "thunderbird".
  chooser.applications.push_back(entry("thunderbird.desktop", "[Desktop Entry]\nType=Application\nName=Thunderbird\n"));
  controls.addApp();
  controls.setScope(CleanupTargets::Scope::allApps);
  EXPECT_TRUE(controls.apps().empty()) << "hidden with all apps";
  controls.setScope(CleanupTargets::Scope::onlyListed);
  EXPECT_EQ(controls.apps(), (std::vector<CleanupTargetsControls::AppRow>{
                                 {"thunderbird", "Thunderbird", "Remove Thunderbird"}}));
  EXPECT_FALSE(controls.showsEmptyCaption());
}

TEST_F(CleanupTargetsControlsTest, AddingTwiceListsOnceAndRemovingSaves) {
  controls.setScope(CleanupTargets::Scope::onlyListed);
  const auto firefox = entry("org.mozilla.firefox.desktop",
                             "[Desktop Entry]\nType=Application\nName=Firefox\nStartupWMClass=firefox\n");
  const auto writer = entry("libreoffice-writer.desktop",
                            "[Desktop Entry]\nType=Application\nName=LibreOffice Writer\n");
  // The third answer repeats Firefox; the list keeps one entry per identifier, in the order they
  // were first added.
  chooser.applications = {firefox, writer, firefox};
  controls.addApp();
  controls.addApp();
  controls.addApp();
  EXPECT_EQ(app.reloaded()->cleanupTargets->apps,
            (std::vector<CleanupTargets::App>{{"firefox", "Firefox"}, {"libreoffice-writer", "LibreOffice Writer"}}));
  controls.remove("firefox");
  EXPECT_EQ(app.reloaded()->cleanupTargets->apps,
            (std::vector<CleanupTargets::App>{{"libreoffice-writer", "LibreOffice Writer"}}));
}

TEST_F(CleanupTargetsControlsTest, AChoiceThatIsNoApplicationShowsRedUntilTheNextChoice) {
  controls.setScope(CleanupTargets::Scope::onlyListed);
  // A Link entry is rejected; the second answer, nullopt, cancels the next Add App.
  chooser.applications = {entry("Tool.desktop", "[Desktop Entry]\nType=Link\nURL=x\n"), std::nullopt};
  controls.addApp();
  EXPECT_EQ(controls.pickerError(), "Tool.desktop has no bundle identifier, so it can't be matched.");
  EXPECT_TRUE(app.record.cleanupTargets->apps.empty());
  controls.setScope(CleanupTargets::Scope::allApps);
  EXPECT_TRUE(controls.pickerError().has_value()) << "only the next Add App… clears it";
  controls.addApp();  // cancelled
  EXPECT_EQ(controls.pickerError(), std::nullopt);
  // Both addApp calls reached the chooser, the cancelled one included.
  EXPECT_EQ(chooser.applicationCalls, 2);
}

}  // namespace
}  // namespace tolvane::test
