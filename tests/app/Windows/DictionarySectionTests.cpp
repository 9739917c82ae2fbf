/*
 * Exercises DictionarySection over a scripted coordinator. Terms entered through setNewTerm and
 * add are saved to the record's dictionary and read back with reloaded(). The coordinator's
 * dropped-term list marks rows and drives a notice.
 */
#include "app/Windows/DictionarySection.h"

#include "tests/app/Windows/ScriptedPreferencesCoordinator.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

class DictionarySectionTest : public testing::Test {
protected:
  // Types a term and presses Return.
  void type(const std::string& text) {
    section.setNewTerm(text);
    section.add();
  }

  ScriptedPreferencesCoordinator app;
  DictionarySection section{app.record, app};
};

TEST_F(DictionarySectionTest, AddTrimsIgnoresCaseDuplicatesAndAlwaysClearsTheField) {
  EXPECT_TRUE(section.showsEmptyText());
  section.setNewTerm("  \n ");
  EXPECT_FALSE(section.addEnabled());
  // A whitespace-only field disables Add, yet add still runs and clears the field without saving
  // anything.
  section.add();  // Return in a blank field
  EXPECT_TRUE(app.record.dictionary->empty());
  EXPECT_EQ(section.newTerm(), "");

  // "  Tolvane\t" is stored trimmed as "Tolvane"; "TOLVANE" then matches it when case is ignored
  // and is not added.
  type("  Tolvane\t");
  type("TOLVANE");
  EXPECT_EQ(section.newTerm(), "") << "cleared also when nothing was added";
  type("Dizuruvi");
  EXPECT_EQ(app.reloaded()->dictionary.get(), (std::vector<std::string>{"Tolvane", "Dizuruvi"}));
  EXPECT_FALSE(section.showsEmptyText());
  EXPECT_EQ(section.rows()[0], (DictionarySection::Row{"Tolvane", false, "Remove Tolvane"}));
}

TEST_F(DictionarySectionTest, RemovingTakesEveryExactSpellingOnly) {
  app.record.dictionary = std::vector<std::string>{"tessaro", "Tessaro", "tessaro"};
  // Removal matches exact case: both "tessaro" entries go and "Tessaro" stays.
  section.remove("tessaro");
  EXPECT_EQ(app.reloaded()->dictionary.get(), (std::vector<std::string>{"Tessaro"}));
}

TEST_F(DictionarySectionTest, DroppedTermsAreMarkedAndCounted) {
  app.record.dictionary = std::vector<std::string>{"Alpha", "Beta", "Gamma"};
  EXPECT_EQ(section.droppedNotice(), std::nullopt);

  app.setDropped({"Beta"});
  EXPECT_EQ(section.droppedNotice(),
            "1 term did not fit the speech model's prompt limit on the last dictation and had no effect. Remove some "
            "to make room.");
  // The count is the size of the dropped list, 3, though only the Beta and Gamma rows are marked.
  app.setDropped({"Beta", "Gamma", "gamma"});
  EXPECT_EQ(section.droppedNotice()->rfind("3 terms did not fit", 0), 0u);
  std::vector<bool> marked;
  for (const auto& row : section.rows()) marked.push_back(row.notSent);
  EXPECT_EQ(marked, (std::vector<bool>{false, true, true}));

  section.remove("Beta");
  // Removing a dropped term leaves the notice in place.
  EXPECT_TRUE(section.droppedNotice().has_value()) << "the notice waits for the next dictation";
}

}  // namespace
}  // namespace tolvane::test
