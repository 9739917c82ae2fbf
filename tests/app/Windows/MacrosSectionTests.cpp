/*
 * Drives the macros section over a scripted coordinator whose record holds the settings, then
 * rereads the saved list through a reload to check what was stored. The fixture's helper fills
 * both new-macro fields before each commit, and every commit empties them again whether or not a
 * macro was added.
 */
#include "app/Windows/MacrosSection.h"

#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

class MacrosSectionTest : public testing::Test {
protected:
  void type(const std::string& trigger, const std::string& expansion) {
    section.setNewTrigger(trigger);
    section.setNewExpansion(expansion);
  }

  ScriptedPreferencesCoordinator app;
  MacrosSection section{app.record};
};

TEST_F(MacrosSectionTest, CommitNeedsBothTextsAndClearsBothFieldsEveryTime) {
  EXPECT_TRUE(section.showsEmptyText());
  type("", "me@example.org");
  EXPECT_FALSE(section.addEnabled());
  // An empty trigger stores nothing, yet the commit still clears both fields.
  section.commitNewMacro();  // Return in the expansion field
  EXPECT_TRUE(app.record.voiceMacros->empty());
  EXPECT_EQ(section.newTrigger(), "");
  EXPECT_EQ(section.newExpansion(), "");

  // The tabs, spaces and newline around both texts are trimmed before storing, as stored[0] shows.
  type("  insert my email ", "\tme@example.org\n");
  EXPECT_TRUE(section.addEnabled());
  section.commitNewMacro();
  type("insert my email", "other@example.org");
  section.commitNewMacro();
  const auto stored = app.reloaded()->voiceMacros.get();
  // Committing the same trigger again is accepted, so two entries are saved.
  ASSERT_EQ(stored.size(), 2u) << "no duplicate check";
  EXPECT_EQ(stored[0].trigger, "insert my email");
  EXPECT_EQ(stored[0].expansion, "me@example.org");
  EXPECT_EQ(section.rows()[0].title, "“insert my email”");
  EXPECT_EQ(section.rows()[0].expansion, "me@example.org");
  EXPECT_FALSE(section.showsEmptyText());

  // Both stored macros share a trigger but differ in expansion, and removing the second leaves the
  // first intact.
  section.remove(stored[1]);
  EXPECT_EQ(app.reloaded()->voiceMacros.get(), std::vector<VoiceMacro>{stored[0]}) << "only that row goes";
}

}  // namespace
}  // namespace tolvane::test
